#include "x11/monitors.hpp"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <optional>

#include "x11/windows.hpp"

namespace platform::x11 {

std::vector<monitor> screen_monitors(connection& c) {
    std::vector<monitor> out;
    if (!c.alive()) return out;
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(c.display(), &event_base, &error_base)) {
        int count = 0;
        XRRMonitorInfo* list = XRRGetMonitors(c.display(), c.root(), True, &count);
        for (int i = 0; list != nullptr && i < count; ++i) {
            const monitor m{list[i].x, list[i].y, list[i].width, list[i].height};
            if (list[i].primary) {
                out.insert(out.begin(), m);
            } else {
                out.push_back(m);
            }
        }
        if (list) XRRFreeMonitors(list);
    }
    if (out.empty()) {
        Window root_return = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry(c.display(), c.root(), &root_return, &x, &y, &width, &height, &border, &depth)) {
            out.push_back({0, 0, static_cast<int>(width), static_cast<int>(height)});
        }
    }
    return out;
}

origin desktop_origin(connection& c) {
    const auto all = screen_monitors(c);
    if (all.empty()) return {};
    return {all.front().left, all.front().top};
}

std::vector<monitor> desktop_monitors(connection& c) {
    auto all = screen_monitors(c);
    if (all.empty()) return all;
    const int ox = all.front().left, oy = all.front().top;
    for (auto& m : all) {
        m.left -= ox;
        m.top -= oy;
    }
    return all;
}

namespace {

// The work area of the current desktop in X screen coordinates, when a running manager sets one.
std::optional<RECT> screen_work_area(connection& c) {
    if (!window_manager_running(c)) return std::nullopt;  // a property left behind by a manager that exited
    const auto areas = long_property(c, c.root(), c.atom().net_workarea, XA_CARDINAL);
    if (!areas || areas->size() < 4) return std::nullopt;
    std::size_t desktop = 0;
    if (const auto current = long_property(c, c.root(), c.atom().net_current_desktop, XA_CARDINAL);
        current && !current->empty() && current->front() >= 0) {
        desktop = static_cast<std::size_t>(current->front());
    }
    if (desktop * 4 + 4 > areas->size()) desktop = 0;
    const long* a = areas->data() + desktop * 4;
    if (a[2] <= 0 || a[3] <= 0) return std::nullopt;
    return RECT{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
                static_cast<LONG>(a[1] + a[3])};
}

}  // namespace

std::vector<RECT> desktop_work_areas(connection& c) {
    const auto all = screen_monitors(c);
    std::vector<RECT> out;
    if (all.empty()) return out;
    const auto work = screen_work_area(c);
    const int ox = all.front().left, oy = all.front().top;
    for (const auto& m : all) {
        RECT r{m.left, m.top, m.left + m.width, m.top + m.height};
        if (work) {
            const RECT cut{std::max(r.left, work->left), std::max(r.top, work->top), std::min(r.right, work->right),
                           std::min(r.bottom, work->bottom)};
            if (cut.left < cut.right && cut.top < cut.bottom) r = cut;  // a monitor the area misses keeps its whole
        }
        out.push_back(RECT{r.left - ox, r.top - oy, r.right - ox, r.bottom - oy});
    }
    return out;
}

}  // namespace platform::x11
