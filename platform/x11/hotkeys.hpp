#pragma once
// Global hotkeys on X: each registering thread has a connection of its own, on which its
// combinations are grabbed on the root window (also with Caps Lock and Num Lock on, which X
// counts as modifiers). Its message loop reads that connection: a press of a grabbed
// combination is WM_HOTKEY with the hotkey's id. A combination another client has grabbed is
// refused, as Windows refuses one another program registered.
#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/hotkeys.hpp"
#include "x11/connection.hpp"

namespace platform::x11 {

class hotkey_listener {
public:
    explicit hotkey_listener(const std::string& display_name);
    bool grab(int id, UINT modifiers, UINT vk);
    // Blocks for the next press: 1 with WM_HOTKEY, -1 once the connection is lost.
    int next(MSG& msg);
    // The wait in next() ends with 0 within its poll period.
    void stop() { stopped_ = true; }

private:
    struct grab_record {
        int id;
        KeyCode code;
        unsigned mask;
        bool no_repeat;
    };
    connection c_;
    std::vector<grab_record> grabs_;
    std::set<KeyCode> held_;  // pressed and not yet released
    std::atomic<bool> stopped_{false};
};

}  // namespace platform::x11
