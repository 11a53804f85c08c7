#include "x11/monitors.hpp"

#include <X11/extensions/Xrandr.h>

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

}  // namespace platform::x11
