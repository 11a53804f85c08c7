#include "pages/capture_shot.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/clock.hpp"
#include "platform/screen.hpp"
#include "platform/window.hpp"

namespace launcher {

namespace {

// Seconds. The window system takes the hidden windows off the screen within the first limit;
// the game (or the compositor, a fade-out included) then redraws what they covered.
constexpr double UNMAP_LIMIT = 1.0;
constexpr double REDRAW_TIME = 0.35;
constexpr double STEP = 0.02;

// Waits until done holds or the time is up. No event of ours is handled meanwhile: a timer, a
// queued call or a hotkey poll would show a toast, the compact card or a dialog inside the
// picture. The hiding has already reached the window system, and the redraw is other programs'.
void wait_for_the_desktop(double seconds, const std::function<bool()>& done) {
    const double end = platform::monotonic() + seconds;
    while (!(done && done()) && platform::monotonic() < end) platform::sleep(STEP);
}

// Shows the windows again in their order, also when the grab throws.
struct shown_again {
    std::vector<QPointer<QWidget>> windows;
    ~shown_again() {
        for (const auto& w : windows)
            if (w) w->show();
    }
};

}  // namespace

QImage grab_without_own_windows(const std::function<QImage()>& grab) {
    shown_again hidden;
    std::vector<platform::HWND> natives;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized()) continue;
        natives.push_back(static_cast<platform::HWND>(w->winId()));
        hidden.windows.emplace_back(w);
    }
    if (hidden.windows.empty()) return grab();
    for (const auto& w : hidden.windows) w->hide();
    wait_for_the_desktop(UNMAP_LIMIT, [&natives] {
        return std::none_of(natives.begin(), natives.end(), [](platform::HWND h) { return platform::IsWindowVisible(h) != 0; });
    });
    wait_for_the_desktop(REDRAW_TIME, {});
    return grab();
}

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
