#pragma once
// Windows input as X input. Posted and sent window messages become key, button and motion
// events delivered to the target window (XSendEvent: the window gets them whether or not it
// has the focus, marked as sent by a client); keybd_event, SendInput and mouse_event go through
// XTest as if the real keyboard and mouse had produced them.
#include <X11/Xlib.h>

#include <chrono>

#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "x11/connection.hpp"
#include "x11/keymap.hpp"

namespace platform::x11 {

class input {
public:
    // False when the message is not one we translate or the window is gone.
    bool deliver_message(connection& c, Window target, UINT msg, WPARAM wparam, LPARAM lparam);
    // The same, waiting at most limit for the server to handle it; false also when it has not.
    bool deliver_message_within(connection& c, Window target, UINT msg, WPARAM wparam, LPARAM lparam,
                                std::chrono::milliseconds limit);
    void inject_key(connection& c, BYTE vk, DWORD flags);
    // primary: the primary monitor in X screen coordinates, which absolute moves span.
    bool inject_mouse(connection& c, const MOUSEINPUT& mi, const monitor& primary);
    // Undoes what this input changed on the server's keyboard map.
    void restore(connection& c) { keys_.restore(c); }

private:
    // Makes the requests that deliver the message, without waiting for the server.
    bool queue_message(connection& c, Window target, UINT msg, WPARAM wparam, LPARAM lparam);
    bool send_key(connection& c, Window target, bool press, const key_stroke& key, unsigned state);
    bool send_button(connection& c, Window target, int type, unsigned button, int x, int y);
    bool send_motion(connection& c, Window target, int x, int y);
    bool send_close(connection& c, Window target);
    bool has_xtest(connection& c);

    keyboard_map keys_;
    unsigned posted_modifiers_ = 0;  // Ctrl/Shift/Alt held down by posted key messages
    unsigned posted_buttons_ = 0;    // buttons held down by posted button messages
    int xtest_ = -1;                 // unknown, no, yes
};

}  // namespace platform::x11
