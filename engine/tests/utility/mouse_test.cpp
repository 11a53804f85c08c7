/*
 * Checks clicks, which are posted to the game window, and moves, which are injected for the whole
 * desktop. A click is a press and a release message with the point packed into one number, sent to
 * whatever handle is stored at that moment. A move scales the point by the measured window size to
 * the range 0 to 65535, so it needs the geometry first.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

namespace windows = source::utility::windows;
namespace w_handle = source::utility::w_handle;
using platform::fake::event_kind;

class Mouse : public qv_test::window_and_input_test {};

TEST_F(Mouse, ClicksPostPressAndReleaseWithThePointPacked) {
    const auto game = open_game();
    struct row {
        bool right;
        int x, y;
        platform::LPARAM lparam;
    };
    // y sits above the low 16 bits and x in them: (1280, 720) gives 720 * 65536 + 1280 = 47187200.
    // The largest point needs the LL, since the product does not fit a 32-bit int, and it must
    // stay positive and not turn into -1.
    const row rows[] = {
        {false, 1280, 720, 720 * 65536 + 1280},
        {false, 0, 0, 0},
        {false, 65535, 65535, 65535LL * 65536 + 65535},
        {true, 1807, 516, 516 * 65536 + 1807},
    };
    for (const auto& r : rows) {
        // Drops what opening the window or the row before recorded, so that exactly two events
        // remain.
        desk->clear_events();
        if (r.right) {
            windows::right_click(r.x, r.y);
        } else {
            windows::click(r.x, r.y);
        }
        const auto ev = desk->events();
        ASSERT_EQ(ev.size(), 2u);
        const platform::UINT down = r.right ? 0x0204 : 0x0201;
        const platform::UINT up = r.right ? 0x0205 : 0x0202;
        EXPECT_EQ(ev[0].kind, event_kind::post_message);
        EXPECT_EQ(ev[0].msg, down);
        EXPECT_EQ(ev[1].msg, up);
        for (const auto& e : ev) {
            EXPECT_EQ(e.hwnd, game);
            EXPECT_EQ(e.wparam, 0u);
            EXPECT_EQ(e.lparam, r.lparam) << r.x << "," << r.y;
        }
        EXPECT_DOUBLE_EQ(ev[1].at, ev[0].at);  // no wait between them
    }
    EXPECT_EQ(desk->foreground_window(), 0u);  // nothing is brought to the front
    EXPECT_TRUE(desk->events_of(event_kind::mouse_event).empty());
}

TEST_F(Mouse, ClickGoesToTheHandleOfTheMoment) {
    open_game();
    const auto restarted = desk->add_window({.title = "ARK: Survival Ascended"});
    w_handle::HWND = restarted;
    windows::click(10, 10);
    EXPECT_EQ(desk->events_of(event_kind::post_message).at(0).hwnd, restarted);
}

TEST_F(Mouse, MoveScalesToTheNormalisedRangeByTheWindowSize) {
    struct row {
        int width, height;
        double x, y;
        platform::LONG dx, dy;
    };
    // The result is x * 65535 / width with the fraction dropped: 1280 of 2560 gives 32767.5, hence
    // 32767. The point must not be rounded before scaling: 1935 * 0.75 = 1451.25 gives 49535,
    // while 1451 would give 49526.
    const row rows[] = {
        {2560, 1440, 1280, 720, 32767, 32767},
        {2560, 1440, 2560, 1440, 65535, 65535},
        {2560, 1440, 0, 0, 0, 0},
        {1920, 1080, 960.0, 540.0, 32767, 32767},
        {1920, 1080, 1919, 1079, 65500, 65474},
        {1920, 1080, 1935 * 0.75, 270 * 0.75, 49535, 12287},  // an unrounded 2560x1440 point
        {3440, 1440, 1720, 720, 32767, 32767},
    };
    for (const auto& r : rows) {
        source::utility::screen::testing::set_geometry(r.width, r.height);
        desk->clear_events();
        windows::move_mouse(r.x, r.y);
        const auto moves = desk->events_of(event_kind::mouse_event);
        ASSERT_EQ(moves.size(), 1u);
        // Combines the move flag 0x0001 with the absolute flag 0x8000. Without the latter, Windows
        // would read dx and dy as a relative distance.
        EXPECT_EQ(moves[0].flags, 0x8001u);
        EXPECT_EQ(moves[0].dx, r.dx) << r.x;
        EXPECT_EQ(moves[0].dy, r.dy) << r.y;
        EXPECT_EQ(moves[0].data, 0u);
        EXPECT_EQ(moves[0].extra, 0u);
    }
}

// SetUp resets the geometry and nothing here sets it, so there is no size to divide by.
TEST_F(Mouse, MoveNeedsTheMeasuredGeometry) { EXPECT_THROW(windows::move_mouse(1, 1), std::logic_error); }

}  // namespace
