#pragma once
// The CLIPBOARD selection. X keeps no clipboard of its own: the text lives in the program that
// set it, which must answer every request for it. This owner answers from a thread with its own
// connection for as long as the backend lives; once the process ends the text is gone unless a
// clipboard manager took a copy. Texts are served in one piece (no INCR transfers), so a text
// larger than the server's largest request is refused by set.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "x11/connection.hpp"

namespace platform::x11 {

class clipboard_owner {
public:
    explicit clipboard_owner(const std::string& display_name);
    ~clipboard_owner();
    clipboard_owner(const clipboard_owner&) = delete;
    clipboard_owner& operator=(const clipboard_owner&) = delete;

    bool set(const std::string& utf8);
    // The clipboard's text (from us or from whoever owns it); empty when there is none.
    std::optional<std::string> get();
    // Leaves the selection without an owner, whoever held it, so nobody serves a text.
    bool empty();

private:
    void serve();
    void handle(const XEvent& e);
    void answer(const XSelectionRequestEvent& request);
    // Handles events until one matches or the deadline passes; the match is left in found.
    bool wait_for(const std::function<bool(const XEvent&)>& match, XEvent& found, std::chrono::milliseconds limit);
    std::optional<std::string> read_converted(Atom type);
    Time server_time();  // needs mutex_
    void wake();

    connection conn_;
    Window window_ = 0;
    std::mutex mutex_;  // guards the connection and the text
    std::string text_;
    bool owned_ = false;
    Time owned_since_ = CurrentTime;
    int wake_fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace platform::x11
