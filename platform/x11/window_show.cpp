#include "x11/window_show.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

#include "platform/window_show.hpp"
#include "x11/window_style.hpp"
#include "x11/windows.hpp"

namespace platform::x11 {
namespace {

Atom atom(connection& c, const char* name) { return XInternAtom(c.display(), name, False); }

// Where the style as last set is kept.
constexpr const char* style_property = "_QUORVEL_EX_STYLE";

bool in_list(const std::optional<std::vector<long>>& list, Atom a) {
    return list && std::find(list->begin(), list->end(), static_cast<long>(a)) != list->end();
}

bool skips_taskbar(LONG style) { return (style & WS_EX_TOOLWINDOW) != 0 && (style & WS_EX_APPWINDOW) == 0; }

// _NET_WM_STATE: a managed window asks its manager, a withdrawn one (or one without a manager)
// has the property written.
void change_state(connection& c, Window w, bool add, Atom first, Atom second = None) {
    const Atom net_wm_state = c.atom().net_wm_state;
    if (window_manager_running(c) && window_visible(c, w)) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = net_wm_state;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = add ? 1 : 0;
        ev.xclient.data.l[1] = static_cast<long>(first);
        ev.xclient.data.l[2] = static_cast<long>(second);
        ev.xclient.data.l[3] = 2;  // from a pager
        XSendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        return;
    }
    std::vector<long> states = long_property(c, w, net_wm_state, XA_ATOM).value_or(std::vector<long>{});
    for (const Atom a : {first, second}) {
        if (a == None) continue;
        std::erase(states, static_cast<long>(a));
        if (add) states.push_back(static_cast<long>(a));
    }
    XChangeProperty(c.display(), w, net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

bool input_shape_empty(connection& c, Window w) {
    int event_base = 0, error_base = 0;
    if (!XShapeQueryExtension(c.display(), &event_base, &error_base)) return false;
    int count = -1, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(c.display(), w, ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    return count == 0;
}

void set_input_shape_empty(connection& c, Window w, bool empty) {
    int event_base = 0, error_base = 0;
    if (!XShapeQueryExtension(c.display(), &event_base, &error_base)) return;
    if (empty) {
        XShapeCombineRectangles(c.display(), w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    } else {
        XShapeCombineMask(c.display(), w, ShapeInput, 0, 0, None, ShapeSet);  // back to the whole window
    }
}

bool refuses_input(connection& c, Window w) {
    XWMHints* h = XGetWMHints(c.display(), w);
    const bool refuses = h && (h->flags & InputHint) && !h->input;
    if (h) XFree(h);
    return refuses;
}

void set_refuses_input(connection& c, Window w, bool refuses) {
    XWMHints hints{};
    if (XWMHints* h = XGetWMHints(c.display(), w)) {
        hints = *h;
        XFree(h);
    }
    hints.flags |= InputHint;
    hints.input = refuses ? False : True;
    XSetWMHints(c.display(), w, &hints);
    if (!refuses) return;
    // With WM_TAKE_FOCUS a manager still offers the focus and the client may take it.
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(c.display(), w, &protocols, &count)) return;
    const Atom take_focus = atom(c, "WM_TAKE_FOCUS");
    std::vector<Atom> kept;
    for (int i = 0; i < count; ++i) {
        if (protocols[i] != take_focus) kept.push_back(protocols[i]);
    }
    XFree(protocols);
    if (static_cast<int>(kept.size()) != count) XSetWMProtocols(c.display(), w, kept.data(), static_cast<int>(kept.size()));
}

}  // namespace

bool show_window(connection& c, Window w, int command) {
    if (!c.alive()) return false;
    w = top_level_of(c, w);
    if (w == 0 || !window_exists(c, w)) return false;
    const bool was_visible = window_visible(c, w);
    const bool manager = window_manager_running(c);
    error_trap trap(c);
    Display* d = c.display();
    switch (command) {
        case SW_HIDE: XWithdrawWindow(d, w, DefaultScreen(d)); break;
        case SW_SHOWNORMAL:
        case SW_SHOW:
        case SW_RESTORE:
            // Mapping an iconic window brings it back; the activation raises and focuses it.
            XMapWindow(d, w);
            request_activation(c, w);
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA: XMapWindow(d, w); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            if (!manager) {
                XUnmapWindow(d, w);  // nothing would keep an icon of it
            } else if (!was_visible) {
                // A withdrawn window is mapped straight into the iconic state.
                XWMHints hints{};
                if (XWMHints* h = XGetWMHints(d, w)) {
                    hints = *h;
                    XFree(h);
                }
                hints.flags |= StateHint;
                hints.initial_state = IconicState;
                XSetWMHints(d, w, &hints);
                XMapWindow(d, w);
            } else {
                XIconifyWindow(d, w, DefaultScreen(d));
            }
            break;
        default: return was_visible;
    }
    XFlush(d);
    (void)trap.ok();
    return was_visible;
}

LONG ex_style(connection& c, Window w) {
    if (!c.alive() || !window_exists(c, w)) return 0;
    const auto kept = long_property(c, w, atom(c, style_property), XA_CARDINAL);
    const LONG stored = kept && !kept->empty() ? static_cast<LONG>((*kept)[0]) : 0;
    LONG style = stored & ~(WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    const auto states = long_property(c, w, c.atom().net_wm_state, XA_ATOM);
    if (in_list(states, c.atom().net_wm_state_above)) style |= WS_EX_TOPMOST;
    if (input_shape_empty(c, w)) style |= WS_EX_TRANSPARENT;
    if (refuses_input(c, w)) style |= WS_EX_NOACTIVATE;
    // An app window keeps its taskbar entry, so there the tool-window bit is only the one set.
    if ((stored & WS_EX_APPWINDOW) == 0) {
        style &= ~WS_EX_TOOLWINDOW;
        if (in_list(states, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"))) style |= WS_EX_TOOLWINDOW;
    }
    return style;
}

LONG set_ex_style(connection& c, Window w, LONG style) {
    if (!c.alive() || !window_exists(c, w)) return 0;
    const LONG previous = ex_style(c, w);
    const LONG changed = previous ^ style;
    error_trap trap(c);
    // Only what changed is asked for: a manager carries requests out late, and a style read
    // before it did must not undo them.
    if (changed & WS_EX_TOPMOST) change_state(c, w, (style & WS_EX_TOPMOST) != 0, c.atom().net_wm_state_above);
    if (skips_taskbar(previous) != skips_taskbar(style)) {
        change_state(c, w, skips_taskbar(style), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                     atom(c, "_NET_WM_STATE_SKIP_PAGER"));
    }
    if (changed & WS_EX_TRANSPARENT) set_input_shape_empty(c, w, (style & WS_EX_TRANSPARENT) != 0);
    if (changed & WS_EX_NOACTIVATE) set_refuses_input(c, w, (style & WS_EX_NOACTIVATE) != 0);
    const long kept = static_cast<long>(static_cast<unsigned long>(static_cast<std::uint32_t>(style)));
    XChangeProperty(c.display(), w, atom(c, style_property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&kept), 1);
    return trap.ok() ? previous : 0;
}

void shape_input_once_shown(connection& c, Window w) {
    // The shape first: only a click-through window waits, and most windows are not one.
    if (!c.alive() || !window_exists(c, w) || !input_shape_empty(c, w) || !window_manager_running(c)) return;
    bool stale = false;
    const bool shown = manager_done_within_a_while(c, [&] {
        XWindowAttributes a{};
        stale = !XGetWindowAttributes(c.display(), w, &a);
        return stale || a.map_state == IsViewable;
    });
    if (!shown || stale) return;
    error_trap trap(c);
    set_input_shape_empty(c, w, true);
    XFlush(c.display());
    (void)trap.ok();
}

bool window_iconic(connection& c, Window w) {
    if (!c.alive()) return false;
    w = top_level_of(c, w);
    if (w == 0) return false;
    const auto state = long_property(c, w, c.atom().wm_state, c.atom().wm_state);
    return state && !state->empty() && state->front() == IconicState;
}

}  // namespace platform::x11
