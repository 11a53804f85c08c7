#pragma once
// The real pointer and keyboard of the test's X server, and a wait that keeps the toolkit's
// events flowing. Include it last: the X headers' macros share names with the toolkit's.
#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QPoint>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace launcher_e2e {

inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        QApplication::processEvents();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

inline void click(Display* display, const QPoint& at) {
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
}

inline void key(Display* display, KeySym sym, bool with_control = false) {
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (with_control) XTestFakeKeyEvent(display, control, True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), False, 0);
    if (with_control) XTestFakeKeyEvent(display, control, False, 0);
    XSync(display, False);
}

// The window manager's WM_STATE of a top-level: 1 normal, 3 iconic, 0 none.
inline long wm_state(Display* display, Window window) {
    const Atom state = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = 0;
    if (XGetWindowProperty(display, window, state, 0, 2, False, state, &type, &format, &count, &after, &data) == Success &&
        data && count > 0) {
        value = reinterpret_cast<long*>(data)[0];
    }
    if (data) XFree(data);
    return value;
}

}  // namespace launcher_e2e
