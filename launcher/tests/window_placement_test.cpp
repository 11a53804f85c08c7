/*
 * Checks how windows are sized and placed, first as arithmetic on plain numbers and then on real
 * widgets over the fake desktop. The plain cases pass a work area and a window's geometry to the
 * fitting and centring functions and compare the numbers returned. The widget tests repeat some of
 * the same sums, so a failure in them alone points to the reading or applying of the geometry.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

#include "launcher_fixture.hpp"
#include "utilities/window_placement.hpp"

namespace {

using launcher::fit_to_work_area;
using launcher::window_fit_input;

// The defaults describe a window without a caption and without a minimum size. x and y are the
// outer frame's, w and h the client's.
window_fit_input window_on(platform::RECT work, int w, int h, int x, int y, int titlebar = 0, int min_w = 0, int min_h = 0) {
    window_fit_input in;
    in.work = work;
    in.client_w = w;
    in.client_h = h;
    in.outer_x = x;
    in.outer_y = y;
    in.titlebar = titlebar;
    in.min_w = min_w;
    in.min_h = min_h;
    return in;
}

TEST(WindowPlacement, FittingCases) {
    struct row {
        const char* what;
        window_fit_input in;
        int w, h, x, y, min_w, min_h;
    };
    const platform::RECT hd{0, 0, 1920, 1040};
    // A window too large for the work area is cut to 20 px less than it: 1280 gives 1260. The
    // caption counts in the height: 1040 - 20 - 31 = 989, and the lowest top is then 1040 - 989 -
    // 31 = 20. A negative caption counts as zero, hence 1020 and not 1025. A minimum above the new
    // size comes down with it, one below it stays.
    const row rows[] = {
        {"fits: unchanged", window_on(hd, 1360, 870, 100, 50), 1360, 870, 100, 50, 0, 0},
        {"sticks out right: moved flush", window_on(hd, 1360, 870, 1500, 50), 1360, 870, 560, 50, 0, 0},
        {"too wide: narrowed, minimum lowered", window_on({0, 0, 1280, 984}, 1360, 870, 0, 0, 0, 1280, 600),
         1260, 870, 0, 0, 1260, 600},
        {"decorated: caption counted", window_on(hd, 1360, 1200, 0, 500, 31), 1360, 989, 0, 20, 0, 0},
        {"above and left: moved in", window_on(hd, 800, 600, -50, -30), 800, 600, 0, 0, 0, 0},
        {"monitor on the left", window_on({-1920, 0, 0, 1040}, 1360, 870, -1800, 0), 1360, 870, -1800, 0, 0, 0},
        {"client above the frame", window_on(hd, 1360, 1100, 0, 0, -5), 1360, 1020, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        const auto fit = fit_to_work_area(r.in);
        EXPECT_EQ(fit.new_w, r.w) << r.what;
        EXPECT_EQ(fit.new_h, r.h) << r.what;
        EXPECT_EQ(fit.new_x, r.x) << r.what;
        EXPECT_EQ(fit.new_y, r.y) << r.what;
        EXPECT_EQ(fit.min_w, r.min_w) << r.what;
        EXPECT_EQ(fit.min_h, r.min_h) << r.what;
    }
    // The decorated window's outer top stays at or above bottom - client height - caption.
    const auto tall = fit_to_work_area(window_on(hd, 1360, 1200, 0, 900, 31));
    EXPECT_LE(tall.new_y, 1040 - tall.new_h - 31);
}

TEST(WindowPlacement, CentringOverTheParent) {
    const auto at = launcher::centred_position(100, 50, 1360, 870, 400, 300);
    // 100 + (1360 - 400) / 2 = 580, and for y 50 + (870 - 300) / 2 = 335.
    EXPECT_EQ(at.x, 580);
    EXPECT_EQ(at.y, 335);
    EXPECT_EQ(launcher::centred_position(0, 0, 501, 400, 400, 400).x, 50);  // a difference of 101
    EXPECT_EQ(launcher::centred_position(0, 0, 100, 100, 400, 300).x, 0);   // never negative
    EXPECT_EQ(launcher::centred_position(-1920, 0, 1000, 800, 400, 300).x, 0);
}

class WindowPlacementOnScreen : public launcher_test::installation {};

TEST_F(WindowPlacementOnScreen, TheMainWindowIsFittedToItsMonitorsWorkArea) {
    desk->set_monitors({{0, 0, 1280, 1024}});
    desk->set_work_areas({platform::RECT{0, 0, 1280, 984}});
    QWidget window;
    // Wider than the width the fit will choose. Qt does not size a widget below its minimum, so
    // the clamp has to lower this to 1260 for the new width to hold.
    window.setMinimumSize(1280, 600);
    window.resize(1360, 870);
    window.move(300, 40);
    window.show();
    launcher::clamp_window_to_current_monitor(&window);
    EXPECT_EQ(window.width(), 1260);
    EXPECT_EQ(window.minimumWidth(), 1260);
    EXPECT_EQ(window.minimumHeight(), 600);
    EXPECT_EQ(window.frameGeometry().x(), 20);  // 1280 - 1260: flush with the right edge

    desk->set_monitors({});  // no monitor: nothing changes
    // Would reach 2260 at most a moment ago's 1280 wide desktop; with no monitor known it stays
    // there.
    window.move(900, 40);
    launcher::clamp_window_to_current_monitor(&window);
    EXPECT_EQ(window.frameGeometry().x(), 900);
}

TEST_F(WindowPlacementOnScreen, ADialogIsCentredOverItsParent) {
    QWidget parent;
    parent.setGeometry(100, 50, 1360, 870);
    parent.show();
    QDialog dialog(&parent);
    // A fixed size is known before the dialog is ever shown, so it can be centred while still
    // hidden.
    dialog.setFixedSize(400, 300);
    launcher::center_over(&dialog, &parent);
    EXPECT_EQ(dialog.pos(), QPoint(580, 335));
}

}  // namespace
