// Monitor work areas: what the manager leaves to windows once task bars have their strips.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include "e2e_fixture.hpp"
#include "x_monitors.hpp"
#include "x_probe.hpp"

namespace x11_test {
namespace {

using namespace platform;

const RECT whole_screen{0, 0, 2560, 1440};

MONITORINFO info_of(const RECT& r) {
    MONITORINFO info;
    const HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
    EXPECT_NE(monitor, 0u);
    EXPECT_TRUE(GetMonitorInfoW(monitor, &info));
    return info;
}

RECT work_of(const RECT& r) { return info_of(r).rcWork; }

TEST_F(with_window_manager, TheWorkAreaIsTheMonitorLessTheTaskBar) {
    const RECT inside{10, 10, 20, 20};
    const MONITORINFO before = info_of(inside);
    EXPECT_EQ(before.rcMonitor, whole_screen);
    EXPECT_EQ(before.rcWork, whole_screen);
    EXPECT_EQ(before.dwFlags, MONITORINFOF_PRIMARY);

    auto panel = session.open_window({.title = "panel", .x = 0, .y = 1400, .width = 2560, .height = 40, .panel_bottom = 40});
    EXPECT_TRUE(eventually([&] { return work_of(inside) == RECT{0, 0, 2560, 1400}; })) << work_of(inside).bottom;
    EXPECT_EQ(info_of(inside).rcMonitor, whole_screen);

    panel.process().stop();  // the strip is given back
    EXPECT_TRUE(eventually([&] { return work_of(inside) == whole_screen; })) << work_of(inside).bottom;
}

// Two monitors, the primary on the right with the task bar under it. The manager publishes one
// rectangle for the whole screen, so the left monitor loses the same rows.
TEST_F(with_window_manager, EachMonitorGetsItsPartOfTheWorkArea) {
    x_probe probe(session.display());
    add_monitor(probe.display(), "LEFT", 0, false, true);
    add_monitor(probe.display(), "RIGHT", 1280, true, false);
    ASSERT_TRUE(eventually([] { return monitors().size() == 2 && monitors()[0].width == 1280; })) << monitors().size();
    auto panel = session.open_window(
        {.title = "panel", .x = 1280, .y = 1400, .width = 1280, .height = 40, .panel_bottom = 40});

    const RECT on_primary{100, 100, 200, 200}, on_left{-1000, 100, -900, 200};
    ASSERT_TRUE(eventually([&] { return work_of(on_primary) == RECT{0, 0, 1280, 1400}; })) << work_of(on_primary).bottom;
    EXPECT_EQ(info_of(on_primary).rcMonitor, (RECT{0, 0, 1280, 1440}));
    EXPECT_EQ(info_of(on_primary).dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(info_of(on_left).rcMonitor, (RECT{-1280, 0, 0, 1440}));
    EXPECT_EQ(work_of(on_left), (RECT{-1280, 0, 0, 1400}));
    EXPECT_EQ(info_of(on_left).dwFlags, 0u);
}

TEST_F(without_window_manager, WithoutAManagerTheWorkAreaIsTheWholeMonitor) {
    // What a manager that has gone left behind counts for nothing.
    x_probe probe(session.display());
    probe.set_long_property(DefaultRootWindow(probe.display()), "_NET_WORKAREA", XA_CARDINAL, {0, 0, 2560, 1000});
    const MONITORINFO info = info_of({10, 10, 20, 20});
    EXPECT_EQ(info.rcMonitor, whole_screen);
    EXPECT_EQ(info.rcWork, whole_screen);
}

}  // namespace
}  // namespace x11_test
