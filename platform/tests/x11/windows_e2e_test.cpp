// Finding the game window on a real X desktop, as the engine's lookup does it.
#include <gtest/gtest.h>

#include "e2e_fixture.hpp"
#include "x_probe.hpp"

namespace x11_test {
namespace {

using platform::HWND;
using platform::RECT;

TEST_F(with_window_manager, FindsTheGameWindowByTitleWithItsFramedRectangleAndProcess) {
    auto game = session.open_window({.x = 200, .y = 150, .width = 320, .height = 200});
    const HWND found = window_of(game.pid());
    ASSERT_NE(found, 0u);
    // No title is given when opening, so the fixture's default has to be the one the lookup
    // searches for.
    EXPECT_EQ(first_game_window(), found);
    EXPECT_EQ(platform::window_title_utf8(found), "ARK: Survival Ascended");

    platform::DWORD pid = 0;
    EXPECT_NE(platform::GetWindowThreadProcessId(found, &pid), 0u);
    EXPECT_EQ(pid, static_cast<platform::DWORD>(game.pid()));

    // The rectangle is the frame the manager drew around it, as on Windows.
    x_probe probe(session.display());
    RECT rect{};
    // The frame can arrive after the window is first found. Polling until both readings agree
    // avoids measuring the bare client.
    ASSERT_TRUE(eventually([&] {
        return platform::GetWindowRect(found, &rect) && rect == probe.outer_rect(static_cast<Window>(found));
    }));
    // The client's corner in root coordinates; the frame must enclose the 320 by 200 picture that
    // starts there.
    int cx = 0, cy = 0;
    probe.client_origin(static_cast<Window>(found), cx, cy);
    EXPECT_LE(rect.left, cx);
    EXPECT_LT(rect.top, cy);  // a title bar above the picture
    EXPECT_GE(rect.right, cx + 320);
    EXPECT_GE(rect.bottom, cy + 200);
    // The left and right checks above also accept borders of zero width; this one demands some
    // border on at least one side.
    EXPECT_GT(rect.right - rect.left, 320);
}

TEST_F(with_window_manager, TheTopmostOfTwoMatchingWindowsWins) {
    auto first = session.open_window({.title = "ARK: Survival Ascended", .x = 100, .y = 100});
    const HWND a = taken_in(first.pid());
    // The lower-case title with more text after it must still match, so the lookup ignores letter
    // case and does not ask for the whole title. The non-ASCII tail must come back byte for byte.
    auto second = session.open_window({.title = "ark: survival ascended \xE2\x80\x94 \xD9\x86\xD8\xB3\xD8\xAE\xD8\xA9",
                                       .x = 600, .y = 100});
    const HWND b = taken_in(second.pid());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(platform::window_title_utf8(b), "ark: survival ascended \xE2\x80\x94 \xD9\x86\xD8\xB3\xD8\xAE\xD8\xA9");

    // Going back to a after b shows that the choice follows the current stacking and not the order
    // in which the windows were opened. The focus is read at once, while the stacking is polled.
    for (const HWND top : {a, b, a}) {
        ASSERT_TRUE(platform::SetForegroundWindow(top));
        EXPECT_EQ(platform::GetForegroundWindow(), top);
        EXPECT_TRUE(eventually([&] { return first_game_window() == top; }));
    }
}

TEST_F(with_window_manager, AMinimisedGameWindowIsStillFoundAndMeasured) {
    auto game = session.open_window({.x = 300, .y = 200, .width = 400, .height = 300, .iconic = true});
    const HWND found = window_of(game.pid());
    ASSERT_NE(found, 0u);
    EXPECT_TRUE(eventually([&] { return first_game_window() == found; }));
    EXPECT_TRUE(platform::IsWindowVisible(found));
    RECT rect{};
    // The client's size is the lower bound, since a frame can only add to it. Being minimised must
    // not shrink the reported rectangle to an icon.
    ASSERT_TRUE(platform::GetWindowRect(found, &rect));
    EXPECT_GE(rect.right - rect.left, 400);
    EXPECT_GE(rect.bottom - rect.top, 300);

    // Bringing it back works from there.
    EXPECT_TRUE(platform::SetForegroundWindow(found));
}

TEST_F(with_window_manager, AWindowWithoutItsProcessPropertyIsTracedThroughTheServer) {
    auto game = session.open_window({.with_pid = false});
    const HWND found = window_of(game.pid());  // found by the pid the server knows
    ASSERT_NE(found, 0u);
    // The lookup by title must not depend on the process property either.
    EXPECT_EQ(first_game_window(), found);
}

TEST_F(with_window_manager, AClosedWindowIsNoLongerAWindow) {
    auto game = session.open_window({});
    const HWND found = window_of(game.pid());
    ASSERT_NE(found, 0u);
    EXPECT_TRUE(platform::IsWindow(found));
    game.process().stop();
    EXPECT_TRUE(eventually([&] { return !platform::IsWindow(found); }));
    RECT rect{};
    // From here each call gets the id of a window that is gone and must report failure or an empty
    // result. Xlib's default error handler ends the process on a bad window id, so coming through
    // these calls at all is part of the check.
    EXPECT_FALSE(platform::GetWindowRect(found, &rect));
    EXPECT_FALSE(platform::IsWindowVisible(found));
    EXPECT_EQ(platform::window_title_utf8(found), "");
    EXPECT_FALSE(platform::SetForegroundWindow(found));
    EXPECT_FALSE(platform::PostMessageW(found, platform::WM_KEYDOWN, 'E', 0));
    EXPECT_EQ(first_game_window(), 0u);
}

TEST_F(without_window_manager, WindowsAreTheRootsChildrenWithoutFrames) {
    auto game = session.open_window({.x = 200, .y = 150, .width = 320, .height = 200});
    auto other = session.open_window({.title = "ARK: Survival Ascended", .x = 700, .y = 150});
    const HWND found = window_of(game.pid()), second = window_of(other.pid());
    ASSERT_NE(found, 0u);
    ASSERT_NE(second, 0u);
    RECT rect{};
    ASSERT_TRUE(platform::GetWindowRect(found, &rect));
    // No frame is added, so the corners follow from the request: 200 + 320 = 520 and 150 + 200 =
    // 350.
    EXPECT_EQ(rect, (RECT{200, 150, 520, 350}));
    EXPECT_TRUE(platform::IsWindowVisible(found));
    EXPECT_EQ(platform::window_title_utf8(found), "ARK: Survival Ascended");

    for (const HWND top : {found, second}) {
        ASSERT_TRUE(platform::SetForegroundWindow(top));
        EXPECT_EQ(platform::GetForegroundWindow(), top);
        // Not polled, unlike the same check under a manager: the raise must show in the stacking
        // as soon as the call returns.
        EXPECT_EQ(first_game_window(), top);
    }
}

// --- physical pixels ---

TEST_F(with_window_manager, APhysicalPixelsScopeMeasuresTheSameRectangle) {
    auto game = session.open_window({.x = 120, .y = 90, .width = 300, .height = 180});
    const HWND found = window_of(game.pid());
    ASSERT_NE(found, 0u);
    x_probe probe(session.display());
    RECT outside{};
    // Without this wait the frame could appear between the two measurements and make them differ
    // for a reason unrelated to the scope.
    ASSERT_TRUE(eventually([&] {
        return platform::GetWindowRect(found, &outside) && outside == probe.outer_rect(static_cast<Window>(found));
    }));
    RECT inside{};
    {
        // The scope lasts to the closing brace, so both the measuring and the small capture at the
        // frame's corner happen inside it.
        const platform::physical_pixels_scope physical;
        ASSERT_TRUE(platform::GetWindowRect(found, &inside));
        EXPECT_NO_THROW(platform::capture_region(inside.left, inside.top, 10, 10));
    }
    // The scope must not rescale anything here: coordinates taken outside and inside it are
    // interchangeable.
    EXPECT_EQ(inside, outside);
}

}  // namespace
}  // namespace x11_test
