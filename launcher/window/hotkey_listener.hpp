#pragma once
// The global hotkeys' listener: a thread of its own registers Ctrl+Shift+M (id 1) and
// Ctrl+Shift+S (id 2) without a window and queues each press for the GUI thread's poll. Its
// window stops it, and joins the thread, as it goes: a listener left starting or waiting inside
// the platform layer would still reach the layer while the program's static objects, the
// layer's among them, are destroyed after main returns.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace launcher {

class hotkey_listener {
public:
    // Starts the thread; it writes its "unavailable" and "stopped" lines to the log file. The
    // thread runs first before anything else (tests hold it there).
    explicit hotkey_listener(std::filesystem::path log_file, std::function<void()> first = {});
    ~hotkey_listener();  // stops it
    hotkey_listener(const hotkey_listener&) = delete;
    hotkey_listener& operator=(const hotkey_listener&) = delete;

    // The oldest press not yet taken.
    std::optional<int> take();
    // Ends the thread's wait and joins it; a thread that has not yet run is left to end by
    // itself without reaching the layer. False when a thread inside the layer has not ended
    // within the patience: it is then left to end by itself, holding only what it owns, and
    // makes no further call into the layer. Once it has called the layer, the thread ends only
    // with the layer's wait taking the quit, so the layer lets go of the thread's hotkeys.
    bool stop(std::chrono::milliseconds patience = std::chrono::seconds(3));
    // Whether a stop has begun (a stop posts nothing while the thread registers, so a test sees
    // it here).
    bool stopping() const;
    // Whether the thread has ended (after a stop that returned false, it ends by itself).
    bool thread_ended() const;

    struct shared;  // between the thread and its owner

private:
    std::shared_ptr<shared> state_;
    std::thread thread_;
};

}  // namespace launcher
