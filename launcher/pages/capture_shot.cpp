#include "pages/capture_shot.hpp"

#include <algorithm>
#include <cstring>

#include "platform/screen.hpp"

namespace launcher {

QImage window_screenshot(const std::array<platform::LONG, 4>& rect) {
    const auto [left, top, right, bottom] = rect;
    const long width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0) throw platform::capture_error("the game window has no area");
    QImage shot(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    shot.fill(Qt::black);
    const auto primary = platform::monitor_at(1);
    if (!primary) return shot;
    const long x0 = std::max<long>(left, primary->left), y0 = std::max<long>(top, primary->top);
    const long x1 = std::min<long>(right, primary->left + primary->width);
    const long y1 = std::min<long>(bottom, primary->top + primary->height);
    if (x1 <= x0 || y1 <= y0) return shot;
    const platform::image grab =
        platform::capture_region(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    for (int y = 0; y < grab.height; ++y) {
        uchar* row = shot.scanLine(static_cast<int>(y0 - top) + y) + (x0 - left) * 3;
        for (int x = 0; x < grab.width; ++x) {
            const std::uint8_t* bgra = grab.pixel(x, y);
            row[x * 3] = bgra[2];
            row[x * 3 + 1] = bgra[1];
            row[x * 3 + 2] = bgra[0];
        }
    }
    return shot;
}

}  // namespace launcher
