// A window's monitor on a real X desktop with two monitors side by side.
#include <gtest/gtest.h>

#include "e2e_fixture.hpp"
#include "x_monitors.hpp"
#include "x_probe.hpp"

namespace x11_test {
namespace {

using namespace platform;

// The primary on the right: the layer puts it at the origin and the left one at x -1280.
TEST_F(with_window_manager, AWindowsMonitorIsTheOneHoldingMostOfItsFrame) {
    x_probe probe(session.display());
    add_monitor(probe.display(), "LEFT", 0, false, true);
    add_monitor(probe.display(), "RIGHT", 1280, true, false);
    ASSERT_TRUE(eventually([] { return monitors().size() == 2 && monitors()[0].width == 1280; }));

    auto on_right = session.open_window({.title = "right", .x = 1500, .y = 100, .width = 400, .height = 300});
    auto mostly_left = session.open_window({.title = "left", .x = 1000, .y = 100, .width = 400, .height = 300});
    const HWND right = window_of(on_right.pid()), left = window_of(mostly_left.pid());
    ASSERT_NE(right, 0u);
    ASSERT_NE(left, 0u);
    EXPECT_TRUE(eventually([&] { return MonitorFromWindow(right, MONITOR_DEFAULTTONULL) == 1u; }));
    EXPECT_TRUE(eventually([&] { return MonitorFromWindow(left, MONITOR_DEFAULTTONEAREST) == 2u; }));
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(left, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcMonitor, (RECT{-1280, 0, 0, 1440}));

    // Moved across, it follows.
    ASSERT_TRUE(SetWindowPos(left, 0, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(eventually([&] { return MonitorFromWindow(left, MONITOR_DEFAULTTONULL) == 1u; }));

    // A window that is gone has no monitor, whatever the flag.
    on_right.process().stop();
    EXPECT_TRUE(eventually([&] { return MonitorFromWindow(right, MONITOR_DEFAULTTOPRIMARY) == 0u; }));
}

}  // namespace
}  // namespace x11_test
