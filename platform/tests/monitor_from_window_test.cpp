// A window's monitor in the fake and the desktop-less backends.
#include <gtest/gtest.h>

#include "native/posix_backend.hpp"
#include "platform/fake.hpp"
#include "platform/platform.hpp"

namespace {

using platform::HMONITOR;
using platform::RECT;

// The primary at the origin, a second monitor to its left.
constexpr platform::DWORD none = platform::MONITOR_DEFAULTTONULL;
constexpr platform::DWORD primary = platform::MONITOR_DEFAULTTOPRIMARY;
constexpr platform::DWORD nearest = platform::MONITOR_DEFAULTTONEAREST;

TEST(MonitorFromWindow, PicksByTheWindowsRectangleAsMonitorFromRectDoes) {
    struct row {
        const char* what;
        RECT rect;
        HMONITOR with_none, with_primary, with_nearest;
    };
    const row rows[] = {
        {"inside the primary", {100, 100, 900, 700}, 1, 1, 1},
        {"inside the left one", {-1800, 50, -200, 800}, 2, 2, 2},
        {"mostly on the left one", {-1000, 100, 100, 600}, 2, 2, 2},
        {"mostly on the primary", {-100, 100, 1000, 600}, 1, 1, 1},
        {"an equal split: the earlier monitor", {-500, 100, 500, 600}, 1, 1, 1},
        {"right of everything", {2500, 10, 2600, 50}, 0, 1, 1},
        {"left of everything", {-3000, 10, -2500, 50}, 0, 1, 2},
        {"below the left one", {-1500, 1300, -1200, 1400}, 0, 1, 2},
    };
    for (const auto& r : rows) {
        auto& desk = platform::fake::install();
        desk.set_monitors({{0, 0, 1920, 1080}, {-1920, 0, 1920, 1200}});
        const platform::HWND w = desk.add_window({.title = "w", .rect = r.rect});
        EXPECT_EQ(platform::MonitorFromWindow(w, none), r.with_none) << r.what;
        EXPECT_EQ(platform::MonitorFromWindow(w, primary), r.with_primary) << r.what;
        EXPECT_EQ(platform::MonitorFromWindow(w, nearest), r.with_nearest) << r.what;
        EXPECT_EQ(platform::MonitorFromWindow(w, nearest), platform::MonitorFromRect(&r.rect, nearest)) << r.what;
    }
}

TEST(MonitorFromWindow, FollowsTheWindowAndKnowsNoClosedOrUnknownWindow) {
    auto& desk = platform::fake::install();
    desk.set_monitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    const platform::HWND w = desk.add_window({.title = "w", .rect = {100, 100, 500, 500}});
    EXPECT_EQ(platform::MonitorFromWindow(w, nearest), 1u);
    desk.set_window_rect(w, {2000, 100, 2400, 500});
    EXPECT_EQ(platform::MonitorFromWindow(w, nearest), 2u);
    desk.close_window(w);
    EXPECT_EQ(platform::MonitorFromWindow(w, nearest), 0u);
    EXPECT_EQ(platform::MonitorFromWindow(0x7777, primary), 0u);
    desk.set_monitors({});
    const platform::HWND other = desk.add_window({.title = "o", .rect = {100, 100, 500, 500}});
    EXPECT_EQ(platform::MonitorFromWindow(other, nearest), 0u);  // no monitors at all
}

TEST(MonitorFromWindow, PlacesTheToolkitsWindowsThroughTheTestsLookup) {
    auto& desk = platform::fake::install();
    desk.set_monitors({{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}});
    EXPECT_EQ(platform::MonitorFromWindow(0x4444, nearest), 0u);  // no lookup: on no monitor
    int asked = 0;
    desk.set_toolkit_window_rects([&](platform::HWND h) -> std::optional<RECT> {
        ++asked;
        if (h == 0x4444) return RECT{-1500, 100, -500, 700};
        return std::nullopt;
    });
    EXPECT_EQ(platform::MonitorFromWindow(0x4444, nearest), 2u);
    EXPECT_EQ(platform::MonitorFromWindow(0x5555, nearest), 0u);
    // The desktop's own windows never reach the lookup.
    const platform::HWND own = desk.add_window({.title = "own", .rect = {10, 10, 20, 20}});
    asked = 0;
    EXPECT_EQ(platform::MonitorFromWindow(own, nearest), 1u);
    EXPECT_EQ(asked, 0);
}

TEST(MonitorFromWindow, WithoutADesktopThereIsNoWindowsMonitor) {
    platform::install(std::make_unique<platform::native::posix_backend>());
    EXPECT_EQ(platform::MonitorFromWindow(0x10010, nearest), 0u);
    EXPECT_EQ(platform::MonitorFromWindow(0x10010, primary), 0u);
    platform::fake::install();
}

}  // namespace
