// The main window's work area and the monitor clamp follow the window's own monitor.
#include <gtest/gtest.h>

#include <memory>

#include <QWidget>

#include "constants/palette.hpp"
#include "launcher_fixture.hpp"
#include "utilities/window_placement.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"

namespace {

// Puts a second monitor to the left of the primary, at negative x, with a work area of another
// height, so a result tells by its numbers which monitor was used.
class WindowMonitor : public launcher_test::installation {
protected:
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        // Monitors are given as x, y, width, height but work areas as left, top, right, bottom:
        // the left monitor has 1920 as its third number, its work area 0.
        desk->set_monitors({{0, 0, 1920, 1080}, {-1920, 0, 1920, 1200}});
        desk->set_work_areas({{0, 0, 1920, 1040}, {-1920, 0, 0, 1160}});
        // In place before the launcher is built and, in TearDown, removed only after it is gone.
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<launcher::TorvanekBot>(root.get());
    }
    void TearDown() override {
        // The launcher was built on root, so it goes before it.
        bot.reset();
        root.reset();
        timers.reset();
        installation::TearDown();
    }
    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<launcher::TorvanekBot> bot;
};

TEST_F(WindowMonitor, TheWorkAreaIsThatOfTheMonitorHoldingMostOfTheWindow) {
    struct row {
        const char* what;
        QRect geometry;
        int x, w, h;
    };
    // At x -900 the window has 900 px on the left and 460 on the primary; at -400 it has 400 and
    // 960.
    const row rows[] = {
        {"on the primary", {100, 80, 1360, 870}, 0, 1920, 1040},
        {"on the left monitor", {-1700, 80, 1360, 870}, -1920, 1920, 1160},
        {"mostly left", {-900, 80, 1360, 870}, -1920, 1920, 1160},
        {"mostly on the primary", {-400, 80, 1360, 870}, 0, 1920, 1040},
    };
    for (const auto& r : rows) {
        root->setGeometry(r.geometry);
        const auto area = bot->_work_area();
        EXPECT_EQ(area.x, r.x) << r.what;
        EXPECT_EQ(area.w, r.w) << r.what;
        EXPECT_EQ(area.h, r.h) << r.what;
    }
}

TEST_F(WindowMonitor, AFailedMonitorQueryFallsBackToThePrimary) {
    // Lies wholly on the left monitor, so the primary's numbers below can only come from the
    // fallback.
    root->setGeometry(-1700, 80, 1360, 870);
    desk->set_toolkit_window_rects(nullptr);  // the desktop knows nothing of the window
    const auto area = bot->_work_area();
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.w, 1920);
    EXPECT_EQ(area.h, 1040);
}

TEST_F(WindowMonitor, TheClampKeepsTheWindowOnItsOwnMonitorAndLeavesAnUnknownOneAlone) {
    root->setMinimumSize(400, 300);
    root->setGeometry(-700, 600, 1000, 800);  // mostly on the left monitor, its bottom past the work area
    launcher::clamp_window_to_current_monitor(root.get());
    // The right edge at 300 is brought to 0, so x = -1000; the bottom at 1400 is brought to 1160,
    // so y = 360. The size fits and stays.
    EXPECT_EQ(root->frameGeometry(), QRect(-1000, 360, 1000, 800));

    // Unlike _work_area(), the clamp does not turn to the primary here.
    desk->set_toolkit_window_rects(nullptr);
    root->setGeometry(-700, 600, 1000, 800);
    launcher::clamp_window_to_current_monitor(root.get());
    EXPECT_EQ(root->frameGeometry(), QRect(-700, 600, 1000, 800));  // no monitor: no change
}

}  // namespace
