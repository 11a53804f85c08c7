#include "x11/hotkeys.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include "x11/keymap.hpp"

namespace platform::x11 {
namespace {

// The modifier bit of the key that gives the symbol (Num Lock sits on Mod2 on most servers).
unsigned modifier_of(Display* d, KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(d, symbol);
    if (code == 0) return 0;
    unsigned mask = 0;
    if (XModifierKeymap* map = XGetModifierMapping(d)) {
        for (int m = 0; m < 8; ++m) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[m * map->max_keypermod + k] == code) mask = 1u << m;
            }
        }
        XFreeModifiermap(map);
    }
    return mask;
}

}  // namespace

hotkey_listener::hotkey_listener(const std::string& display_name) : c_(display_name) {
    // A held key then repeats its press alone, with no release between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(c_.display(), True, &supported);
}

bool hotkey_listener::grab(int id, UINT modifiers, UINT vk) {
    if (!c_.alive()) return false;
    Display* d = c_.display();
    const KeySym symbol = keysym_of_virtual_key(vk);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(d, symbol);
    if (code == 0) return false;
    for (const auto& g : grabs_) {
        if (g.id == id) return false;  // Windows refuses an id registered twice
    }
    unsigned mask = 0;
    if (modifiers & MOD_ALT) mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL) mask |= ControlMask;
    if (modifiers & MOD_SHIFT) mask |= ShiftMask;
    const unsigned num_lock = modifier_of(d, XK_Num_Lock);
    const unsigned locks[] = {0u, LockMask, num_lock, LockMask | num_lock};
    error_trap trap(c_);
    for (const unsigned lock : locks) XGrabKey(d, code, mask | lock, c_.root(), True, GrabModeAsync, GrabModeAsync);
    if (!trap.ok_within(std::chrono::milliseconds(2000))) {
        // Held by another client: give back the variants that were had.
        for (const unsigned lock : locks) XUngrabKey(d, code, mask | lock, c_.root());
        (void)c_.round_trip(std::chrono::milliseconds(2000));
        return false;
    }
    grabs_.push_back({id, code, mask, (modifiers & MOD_NOREPEAT) != 0});
    return true;
}

int hotkey_listener::next(MSG& msg) {
    Display* d = c_.display();
    const unsigned relevant = ShiftMask | ControlMask | Mod1Mask;
    for (;;) {
        if (stopped_) return 0;
        if (!c_.alive()) return -1;
        // Waits on the socket, not in XNextEvent, which a lost server would leave in a dead state.
        if (XPending(d) == 0) {
            pollfd watch{ConnectionNumber(d), POLLIN, 0};
            ::poll(&watch, 1, 250);
            continue;
        }
        if (!c_.alive()) return -1;
        XEvent ev{};
        XNextEvent(d, &ev);
        if (ev.type == KeyRelease) {
            held_.erase(static_cast<KeyCode>(ev.xkey.keycode));
            continue;
        }
        if (ev.type != KeyPress) continue;
        const auto code = static_cast<KeyCode>(ev.xkey.keycode);
        const bool repeat = !held_.insert(code).second;
        for (const auto& g : grabs_) {
            if (g.code != code || (ev.xkey.state & relevant) != g.mask) continue;
            if (repeat && g.no_repeat) break;
            msg = MSG{};
            msg.message = WM_HOTKEY;
            msg.wParam = static_cast<WPARAM>(g.id);
            msg.time = static_cast<DWORD>(ev.xkey.time);
            msg.pt.x = ev.xkey.x_root;
            msg.pt.y = ev.xkey.y_root;
            return 1;
        }
    }
}

}  // namespace platform::x11
