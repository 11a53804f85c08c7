#include "x11/window_style.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>

#include "platform/window_style.hpp"
#include "x11/window_show.hpp"
#include "x11/windows.hpp"

namespace platform::x11 {
namespace {

bool has_wm_state(connection& c, Window w) {
    const auto state = long_property(c, w, c.atom().wm_state, c.atom().wm_state);
    return state && !state->empty();
}

std::optional<Window> parent_in_tree(connection& c, Window w) {
    if (!c.alive()) return std::nullopt;
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(c.display(), w, &root_return, &parent, &children, &count)) return std::nullopt;  // BadWindow
    if (children) XFree(children);
    return parent;
}

bool manager_supports(connection& c, Atom hint) {
    const auto supported = long_property(c, c.root(), c.atom().net_supported, XA_ATOM);
    return supported && std::find(supported->begin(), supported->end(), static_cast<long>(hint)) != supported->end();
}

// A request to the manager about a client window, as a pager makes it (managers honour those
// without their focus-stealing rules).
void ask_manager(connection& c, Window w, Atom what, long a, long b = 0, long d = 0, long e = 0, long f = 0) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = what;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = a;
    ev.xclient.data.l[1] = b;
    ev.xclient.data.l[2] = d;
    ev.xclient.data.l[3] = e;
    ev.xclient.data.l[4] = f;
    XSendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

constexpr long from_pager = 2;
constexpr long state_remove = 0;
constexpr long state_add = 1;

struct extents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

extents frame_of(connection& c, Window w) {
    const auto e = long_property(c, w, c.atom().net_frame_extents, XA_CARDINAL);
    if (!e || e->size() != 4) return {};
    return {(*e)[0], (*e)[1], (*e)[2], (*e)[3]};
}

int at_least_one(long v) { return static_cast<int>(std::max(1L, v)); }

// Through the manager: the frame's outer corner goes to (x, y), the client gets what the frame leaves.
void place_managed(connection& c, Window w, HWND insert_after, int x, int y, int cx, int cy, UINT flags,
                   Window sibling) {
    const bool move = (flags & SWP_NOMOVE) == 0, size = (flags & SWP_NOSIZE) == 0;
    if (move || size) {
        const extents f = frame_of(c, w);
        const int width = at_least_one(cx - f.left - f.right), height = at_least_one(cy - f.top - f.bottom);
        if (manager_supports(c, c.atom().net_moveresize_window)) {
            const long which = (move ? (1L << 8 | 1L << 9) : 0) | (size ? (1L << 10 | 1L << 11) : 0);
            ask_manager(c, w, c.atom().net_moveresize_window, NorthWestGravity | which | from_pager << 12, x, y, width,
                        height);
        } else {
            // A configure request, which a manager reads with the window's gravity (north-west by default).
            XWindowChanges ch{};
            ch.x = x;
            ch.y = y;
            ch.width = width;
            ch.height = height;
            XConfigureWindow(c.display(), w, (move ? CWX | CWY : 0) | (size ? CWWidth | CWHeight : 0), &ch);
        }
    }
    if (flags & SWP_NOZORDER) return;
    const bool restack = manager_supports(c, c.atom().net_restack_window);
    const auto stack = [&](Window behind_of, int detail) {
        if (restack) {
            ask_manager(c, w, c.atom().net_restack_window, from_pager, static_cast<long>(behind_of), detail);
        } else {
            XWindowChanges ch{};
            ch.stack_mode = detail;
            XConfigureWindow(c.display(), w, CWStackMode, &ch);  // a sibling means the frames, which are not ours
        }
    };
    if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        const bool above = insert_after == HWND_TOPMOST;
        ask_manager(c, w, c.atom().net_wm_state, above ? state_add : state_remove,
                    static_cast<long>(c.atom().net_wm_state_above), 0, from_pager);
        if (above) stack(None, Above);
    } else if (insert_after == HWND_TOP) {
        stack(None, Above);
    } else if (insert_after == HWND_BOTTOM) {
        stack(None, Below);
    } else {
        stack(sibling, Below);
    }
}

// Straight to the server: x, y is the outer corner of the border, which lies outside the size.
void place_unmanaged(connection& c, Window w, HWND insert_after, int x, int y, int cx, int cy, UINT flags,
                     Window sibling, int border) {
    XWindowChanges ch{};
    unsigned mask = 0;
    if ((flags & SWP_NOMOVE) == 0) {
        ch.x = x;
        ch.y = y;
        mask |= CWX | CWY;
    }
    if ((flags & SWP_NOSIZE) == 0) {
        ch.width = at_least_one(cx - 2L * border);
        ch.height = at_least_one(cy - 2L * border);
        mask |= CWWidth | CWHeight;
    }
    // Without a manager nothing keeps a window on top: topmost is only the top for now.
    if ((flags & SWP_NOZORDER) == 0 && insert_after != HWND_NOTOPMOST) {
        mask |= CWStackMode;
        ch.stack_mode = (insert_after == HWND_TOP || insert_after == HWND_TOPMOST) ? Above : Below;
        if (insert_after != HWND_TOP && insert_after != HWND_TOPMOST && insert_after != HWND_BOTTOM) {
            ch.sibling = sibling;
            mask |= CWSibling;
        }
    }
    if (mask) XConfigureWindow(c.display(), w, mask, &ch);
}

}  // namespace

Window top_level_of(connection& c, Window w) {
    if (w == 0 || w == c.root()) return 0;
    for (Window at = w;;) {
        if (has_wm_state(c, at)) return at;
        const auto parent = parent_in_tree(c, at);
        if (!parent) return 0;
        if (*parent == c.root() || *parent == 0) return at;
        at = *parent;
    }
}

Window parent_of(connection& c, Window w) {
    const Window top = top_level_of(c, w);
    if (top == 0) return 0;
    if (top == w) return c.root();  // the frame between them is the manager's
    return parent_in_tree(c, w).value_or(0);
}

Window root_owner_of(connection& c, Window w) {
    Window at = top_level_of(c, w);
    // Owners form a chain; a loop of them (a client's mistake) ends where it comes round.
    for (int step = 0; at != 0 && step < 64; ++step) {
        Window owner = 0;
        if (!c.alive() || !XGetTransientForHint(c.display(), at, &owner) || owner == 0 || owner == c.root()) break;
        const Window next = top_level_of(c, owner);
        if (next == 0 || next == at) break;
        at = next;
    }
    return at;
}

bool set_theme_variant(connection& c, Window w, bool dark) {
    if (!window_exists(c, w)) return false;
    const std::string variant = dark ? "dark" : "light";
    error_trap trap(c);
    XChangeProperty(c.display(), w, c.atom().gtk_theme_variant, c.atom().utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(variant.data()), static_cast<int>(variant.size()));
    return trap.ok();
}

bool place_window(connection& c, Window w, HWND insert_after, int x, int y, int cx, int cy, UINT flags,
                  origin desktop) {
    if (!c.alive() || w == 0) return false;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(c.display(), w, &a)) return false;  // stale
    Window sibling = None;
    const bool behind_another = (flags & SWP_NOZORDER) == 0 && insert_after != HWND_TOP && insert_after != HWND_BOTTOM &&
                                insert_after != HWND_TOPMOST && insert_after != HWND_NOTOPMOST;
    if (behind_another) {
        sibling = top_level_of(c, static_cast<Window>(insert_after));
        if (sibling == 0) return false;
    }
    const bool managed = window_manager_running(c) && window_visible(c, w);
    x += desktop.x;
    y += desktop.y;
    error_trap trap(c);
    if (managed) {
        place_managed(c, w, insert_after, x, y, cx, cy, flags, sibling);
    } else {
        place_unmanaged(c, w, insert_after, x, y, cx, cy, flags, sibling, a.border_width);
    }
    if ((flags & SWP_NOACTIVATE) == 0 && a.map_state == IsViewable) request_activation(c, w);
    if ((flags & SWP_SHOWWINDOW) && a.map_state == IsUnmapped) XMapWindow(c.display(), w);
    // SWP_FRAMECHANGED needs nothing more: a manager redraws its frame when a property it reads changes.
    const bool ok = trap.ok();
    if (ok && (flags & SWP_SHOWWINDOW)) shape_input_once_shown(c, w);
    return ok;
}

}  // namespace platform::x11
