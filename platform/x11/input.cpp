#include "x11/input.hpp"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

namespace platform::x11 {
namespace {

unsigned modifier_of(KeySym s) {
    switch (s) {
        case XK_Control_L:
        case XK_Control_R: return ControlMask;
        case XK_Shift_L:
        case XK_Shift_R: return ShiftMask;
        case XK_Alt_L:
        case XK_Alt_R: return Mod1Mask;
        default: return 0;
    }
}

unsigned button_mask(unsigned button) {
    switch (button) {
        case 1: return Button1Mask;
        case 2: return Button2Mask;
        case 3: return Button3Mask;
        default: return 0;
    }
}

// The point of a button message: x in the low word, y in the high word, both signed.
int low_word(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
int high_word(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

}  // namespace

bool input::send_key(connection& c, Window target, bool press, const key_stroke& key, unsigned state) {
    XEvent e{};
    XKeyEvent& k = e.xkey;
    k.type = press ? KeyPress : KeyRelease;
    k.display = c.display();
    k.window = target;
    k.root = c.root();
    k.subwindow = None;
    k.time = CurrentTime;
    k.x = k.y = k.x_root = k.y_root = 1;
    k.state = state | (key.shift ? ShiftMask : 0u);
    k.keycode = key.code;
    k.same_screen = True;
    return XSendEvent(c.display(), target, False, press ? KeyPressMask : KeyReleaseMask, &e) != 0;
}

bool input::send_button(connection& c, Window target, int type, unsigned button, int x, int y) {
    XEvent e{};
    XButtonEvent& b = e.xbutton;
    b.type = type;
    b.display = c.display();
    b.window = target;
    b.root = c.root();
    b.subwindow = None;
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    Window child = 0;
    XTranslateCoordinates(c.display(), target, c.root(), x, y, &b.x_root, &b.y_root, &child);
    b.state = posted_modifiers_ | posted_buttons_;
    b.button = button;
    b.same_screen = True;
    return XSendEvent(c.display(), target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e) != 0;
}

bool input::send_motion(connection& c, Window target, int x, int y) {
    XEvent e{};
    XMotionEvent& m = e.xmotion;
    m.type = MotionNotify;
    m.display = c.display();
    m.window = target;
    m.root = c.root();
    m.subwindow = None;
    m.time = CurrentTime;
    m.x = x;
    m.y = y;
    Window child = 0;
    XTranslateCoordinates(c.display(), target, c.root(), x, y, &m.x_root, &m.y_root, &child);
    m.state = posted_modifiers_ | posted_buttons_;
    m.is_hint = NotifyNormal;
    m.same_screen = True;
    const long mask = posted_buttons_ ? (PointerMotionMask | ButtonMotionMask) : PointerMotionMask;
    return XSendEvent(c.display(), target, False, mask, &e) != 0;
}

// The window manager's close request, which the client may answer or ignore.
bool input::send_close(connection& c, Window target) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = c.display();
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(c.display(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(c.display(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    return XSendEvent(c.display(), target, False, NoEventMask, &e) != 0;
}

bool input::deliver_message(connection& c, Window target, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (!c.alive() || target == 0) return false;
    error_trap trap(c);
    const bool sent = queue_message(c, target, msg, wparam, lparam);
    return trap.ok() && sent;
}

bool input::deliver_message_within(connection& c, Window target, UINT msg, WPARAM wparam, LPARAM lparam,
                                   std::chrono::milliseconds limit) {
    if (!c.alive() || target == 0) return false;
    error_trap trap(c);
    const bool sent = queue_message(c, target, msg, wparam, lparam);
    return trap.ok_within(limit) && sent;
}

bool input::queue_message(connection& c, Window target, UINT msg, WPARAM wparam, LPARAM lparam) {
    bool sent = false;
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP: {
            const bool press = msg == WM_KEYDOWN;
            const auto vk = static_cast<UINT>(wparam & 0xFF);
            if (const auto button = button_of_virtual_key(vk)) {
                sent = send_button(c, target, press ? ButtonPress : ButtonRelease, *button, 0, 0);
                break;
            }
            const KeySym symbol = keysym_of_virtual_key(vk);
            const auto key = keys_.find(c, symbol);
            if (!key) return false;
            // An event carries the modifiers held before it, as the server would set them.
            sent = send_key(c, target, press, *key, posted_modifiers_);
            const unsigned modifier = modifier_of(symbol);
            posted_modifiers_ = press ? (posted_modifiers_ | modifier) : (posted_modifiers_ & ~modifier);
            break;
        }
        case WM_CHAR: {
            // X has no character event: the character is a press and release of a key that types it.
            const auto key = keys_.find(c, keysym_of_character(static_cast<char32_t>(wparam)));
            if (!key) return false;
            sent = send_key(c, target, true, *key, 0) && send_key(c, target, false, *key, 0);
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
            const unsigned button = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) ? 1 : 3;
            sent = send_button(c, target, press ? ButtonPress : ButtonRelease, button, low_word(lparam), high_word(lparam));
            posted_buttons_ = press ? (posted_buttons_ | button_mask(button)) : (posted_buttons_ & ~button_mask(button));
            break;
        }
        case WM_MOUSEMOVE: sent = send_motion(c, target, low_word(lparam), high_word(lparam)); break;
        case WM_INPUTLANGCHANGEREQUEST: sent = true; break;  // the keyboard answers en-US already
        case WM_CLOSE: sent = send_close(c, target); break;
        default: return false;
    }
    return sent;
}

bool input::has_xtest(connection& c) {
    if (xtest_ < 0) {
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        xtest_ = XTestQueryExtension(c.display(), &event_base, &error_base, &major, &minor) ? 1 : 0;
    }
    return xtest_ == 1;
}

void input::inject_key(connection& c, BYTE vk, DWORD flags) {
    if (!c.alive() || !has_xtest(c)) return;
    const Bool press = (flags & KEYEVENTF_KEYUP) ? False : True;
    error_trap trap(c);
    if (const auto button = button_of_virtual_key(vk)) {
        XTestFakeButtonEvent(c.display(), *button, press, CurrentTime);
    } else if (const auto key = keys_.find(c, keysym_of_virtual_key(vk))) {
        XTestFakeKeyEvent(c.display(), key->code, press, CurrentTime);
    }
    trap.ok();
}

bool input::inject_mouse(connection& c, const MOUSEINPUT& mi, const monitor& primary) {
    if (!c.alive() || !has_xtest(c)) return false;
    error_trap trap(c);
    if (mi.dwFlags & MOUSEEVENTF_MOVE) {
        if (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) {
            // 0..65535 spans the primary monitor, as Windows maps its normalised coordinates.
            const auto span = [](LONG v, int size) {
                const double pixel = std::round(static_cast<double>(std::clamp<LONG>(v, 0, 65535)) * size / 65535.0);
                return std::min(static_cast<int>(pixel), size - 1);
            };
            XTestFakeMotionEvent(c.display(), c.screen(), primary.left + span(mi.dx, primary.width),
                                 primary.top + span(mi.dy, primary.height), CurrentTime);
        } else {
            XTestFakeRelativeMotionEvent(c.display(), mi.dx, mi.dy, CurrentTime);
        }
    }
    const struct {
        DWORD flag;
        unsigned button;
        Bool press;
    } buttons[] = {{MOUSEEVENTF_LEFTDOWN, 1, True},  {MOUSEEVENTF_LEFTUP, 1, False},
                   {MOUSEEVENTF_RIGHTDOWN, 3, True}, {MOUSEEVENTF_RIGHTUP, 3, False}};
    for (const auto& b : buttons) {
        if (mi.dwFlags & b.flag) XTestFakeButtonEvent(c.display(), b.button, b.press, CurrentTime);
    }
    return trap.ok();
}

}  // namespace platform::x11
