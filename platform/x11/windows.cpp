#include "x11/windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform::x11 {
namespace {

constexpr long normal_state = 1;
constexpr long iconic_state = 3;

std::optional<XWindowAttributes> attributes(connection& c, Window w) {
    if (w == 0 || !c.alive()) return std::nullopt;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(c.display(), w, &a)) return std::nullopt;  // synchronous: BadWindow gives 0
    return a;
}

std::optional<long> wm_state(connection& c, Window w) {
    const auto state = long_property(c, w, c.atom().wm_state, c.atom().wm_state);
    if (!state || state->empty()) return std::nullopt;
    return state->front();
}

}  // namespace

bool window_manager_running(connection& c) {
    // The check window names itself; a property left behind by a manager that has exited does not.
    const auto check = long_property(c, c.root(), c.atom().net_supporting_wm_check, XA_WINDOW);
    if (!check || check->empty()) return false;
    const auto self = long_property(c, static_cast<Window>(check->front()), c.atom().net_supporting_wm_check, XA_WINDOW);
    return self && !self->empty() && self->front() == check->front();
}

std::vector<Window> top_level_windows(connection& c) {
    std::vector<Window> out;
    if (!c.alive()) return out;
    if (window_manager_running(c)) {
        if (auto stacking = long_property(c, c.root(), c.atom().net_client_list_stacking, XA_WINDOW)) {
            for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) out.push_back(static_cast<Window>(*it));
            return out;
        }
    }
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(c.display(), c.root(), &root_return, &parent, &children, &count)) return out;
    for (unsigned i = count; i-- > 0;) {  // the tree lists the bottom window first
        const auto a = attributes(c, children[i]);
        if (a && !a->override_redirect && a->c_class == InputOutput) out.push_back(children[i]);
    }
    if (children) XFree(children);
    return out;
}

bool window_exists(connection& c, Window w) { return attributes(c, w).has_value(); }

bool window_visible(connection& c, Window w) {
    const auto a = attributes(c, w);
    if (!a) return false;
    if (window_manager_running(c)) {
        const auto state = wm_state(c, w);
        return state && (*state == normal_state || *state == iconic_state);
    }
    return a->map_state == IsViewable;
}

std::string window_title(connection& c, Window w) {
    if (auto utf8 = byte_property(c, w, c.atom().net_wm_name, c.atom().utf8_string)) return *utf8;
    if (!c.alive()) return {};
    XTextProperty text{};
    if (!XGetWMName(c.display(), w, &text) || text.value == nullptr) return {};
    std::string title;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(c.display(), &text, &list, &count) >= Success && list != nullptr) {
        for (int i = 0; i < count; ++i) title += list[i];
        XFreeStringList(list);
    } else {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    }
    XFree(text.value);
    return title;
}

std::optional<RECT> window_rect(connection& c, Window w, origin desktop) {
    const auto a = attributes(c, w);
    if (!a) return std::nullopt;
    if (!window_manager_running(c)) {
        // A child of the root is placed by its outer corner; its border lies outside width and height.
        Window child = 0;
        int x = 0, y = 0;
        if (!XTranslateCoordinates(c.display(), w, c.root(), 0, 0, &x, &y, &child)) return std::nullopt;
        x -= a->border_width;
        y -= a->border_width;
        const int full_w = a->width + 2 * a->border_width, full_h = a->height + 2 * a->border_width;
        return RECT{x - desktop.x, y - desktop.y, x + full_w - desktop.x, y + full_h - desktop.y};
    }
    Window child = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(c.display(), w, c.root(), 0, 0, &x, &y, &child)) return std::nullopt;
    long left = 0, right = 0, top = 0, bottom = 0;
    if (auto extents = long_property(c, w, c.atom().net_frame_extents, XA_CARDINAL); extents && extents->size() == 4) {
        left = (*extents)[0];
        right = (*extents)[1];
        top = (*extents)[2];
        bottom = (*extents)[3];
    }
    return RECT{static_cast<LONG>(x - left - desktop.x), static_cast<LONG>(y - top - desktop.y),
                static_cast<LONG>(x + a->width + right - desktop.x),
                static_cast<LONG>(y + a->height + bottom - desktop.y)};
}

std::optional<unsigned long> window_pid(connection& c, Window w) {
    if (auto pid = long_property(c, w, c.atom().net_wm_pid, XA_CARDINAL); pid && !pid->empty() && pid->front() > 0) {
        return static_cast<unsigned long>(pid->front());
    }
    // Without the property, the server knows which client made the window (local clients only).
    int event_base = 0, error_base = 0;
    if (!c.alive() || !XResQueryExtension(c.display(), &event_base, &error_base)) return std::nullopt;
    XResClientIdSpec spec{w, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    std::optional<unsigned long> out;
    error_trap trap(c);
    if (XResQueryClientIds(c.display(), 1, &spec, &count, &values) == Success && trap.ok()) {
        for (long i = 0; i < count && !out; ++i) {
            const pid_t pid = XResGetClientPid(&values[i]);
            if (pid > 0) out = static_cast<unsigned long>(pid);
        }
    }
    if (values) XResClientIdsDestroy(count, values);
    return out;
}

Window active_window(connection& c) {
    if (!c.alive()) return 0;
    if (window_manager_running(c)) {
        const auto active = long_property(c, c.root(), c.atom().net_active_window, XA_WINDOW);
        return active && !active->empty() ? static_cast<Window>(active->front()) : 0;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c.display(), &focus, &revert);
    if (focus == None || focus == PointerRoot) return 0;
    // The focus may sit in a child; the top-level window is the root's child above it.
    for (Window w = focus;;) {
        Window root_return = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(c.display(), w, &root_return, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == c.root() || parent == 0) return w;
        w = parent;
    }
}

void request_activation(connection& c, Window w) {
    if (window_manager_running(c)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = c.atom().net_active_window;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // from a pager: managers honour it without focus-stealing rules
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XRaiseWindow(c.display(), w);
        XSetInputFocus(c.display(), w, RevertToParent, CurrentTime);
    }
}

bool activate_window(connection& c, Window w) {
    if (!window_exists(c, w)) return false;
    error_trap trap(c);
    request_activation(c, w);
    if (!trap.ok()) return false;
    return manager_done_within_a_while(c, [&] { return active_window(c) == w; });
}

bool manager_done_within_a_while(connection& c, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline || !c.alive()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace platform::x11
