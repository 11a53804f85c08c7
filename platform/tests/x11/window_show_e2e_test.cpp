// Showing, minimising and the extended styles on a real X desktop: what the manager and the
// server end up holding, and what GetWindowLongW reads back.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "e2e_fixture.hpp"
#include "x_probe.hpp"

namespace x11_test {
namespace {

using namespace platform;

// The ICCCM values of the first item in WM_STATE; 0 there means withdrawn.
constexpr long iconic = 3, normal = 1;

// The property's type is an atom of the same name as the property, so that atom is passed as the
// type to read. A window without the property gives 0, which matches neither iconic nor normal.
long wm_state(x_probe& probe, Window w) {
    const auto state = probe.long_property(w, "WM_STATE", XInternAtom(probe.display(), "WM_STATE", False));
    return state.empty() ? 0 : state[0];
}

// An empty input shape lets clicks through to whatever lies below. The count starts at -1 so that
// a call which fills in nothing is not taken for an empty shape; a window never shaped reports its
// own rectangle, a count of 1.
bool input_shape_empty(x_probe& probe, Window w) {
    int count = -1, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(probe.display(), w, ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    return count == 0;
}

// True only when the hints exist, the input field is marked as set and it says no. Missing hints
// or an unset flag count as accepting the focus. The hints are Xlib's allocation and are freed
// after the last read.
bool refuses_input(x_probe& probe, Window w) {
    XWMHints* h = XGetWMHints(probe.display(), w);
    const bool refuses = h && (h->flags & InputHint) && !h->input;
    if (h) XFree(h);
    return refuses;
}

// A top-level window of the probe's own, never mapped yet.
Window unmapped_window(x_probe& probe) {
    // Unlike the session's windows this one belongs to the probe's connection and goes when that
    // closes. The sync makes sure the server has created it before its id is used over another
    // connection.
    const Window w = XCreateSimpleWindow(probe.display(), DefaultRootWindow(probe.display()), 200, 150, 120, 80, 0, 0, 0);
    XSync(probe.display(), False);
    return w;
}

TEST_F(with_window_manager, ShowWindowMinimisesRestoresAndHides) {
    auto game = session.open_window({});
    const HWND w = taken_in(game.pid());
    ASSERT_NE(w, 0u);
    auto other = session.open_window({.title = "other", .x = 500});
    const HWND o = taken_in(other.pid());
    ASSERT_NE(o, 0u);
    x_probe probe(session.display());

    // ShowWindow returns whether the window was visible before the call, not whether it worked.
    // That is why the results below are true from shown or minimised and false from hidden.
    EXPECT_TRUE(ShowWindow(w, SW_SHOWMINNOACTIVE));
    EXPECT_TRUE(eventually([&] { return wm_state(probe, w) == iconic; }));
    EXPECT_TRUE(IsWindowVisible(w));  // a minimised window still counts as shown
    // The other window was opened last and has the focus; minimising without activation must leave
    // it there.
    EXPECT_EQ(GetForegroundWindow(), o);

    EXPECT_TRUE(ShowWindow(w, SW_RESTORE));
    EXPECT_TRUE(eventually([&] { return wm_state(probe, w) == normal && GetForegroundWindow() == w; }));

    EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
    EXPECT_TRUE(eventually([&] { return wm_state(probe, w) == iconic; }));
    // Hiding a minimised window must end its visible state too, although minimised alone counts as
    // shown.
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_TRUE(eventually([&] { return !IsWindowVisible(w); }));
    // A hidden window restored comes back shown and focused.
    EXPECT_FALSE(ShowWindow(w, SW_RESTORE));
    EXPECT_TRUE(eventually([&] { return wm_state(probe, w) == normal && GetForegroundWindow() == w; }));
    // Minimised straight from hidden: mapped into the iconic state.
    ASSERT_TRUE(ShowWindow(w, SW_HIDE));
    ASSERT_TRUE(eventually([&] { return !IsWindowVisible(w); }));
    EXPECT_FALSE(ShowWindow(w, SW_SHOWMINNOACTIVE));
    EXPECT_TRUE(eventually([&] { return wm_state(probe, w) == iconic; }));

    game.process().stop();
    ASSERT_TRUE(eventually([&] { return !IsWindow(w); }));
    EXPECT_FALSE(ShowWindow(w, SW_RESTORE));
}

TEST_F(with_window_manager, ExtendedStyleBitsBecomeTheWindowsStateAndReadBack) {
    auto card = session.open_window({.title = "card"});
    const HWND w = taken_in(card.pid());
    ASSERT_NE(w, 0u);
    x_probe probe(session.display());
    const LONG start = GetWindowLongW(w, GWL_EXSTYLE);
    EXPECT_EQ(start, 0);

    // Each bit has its own trace on X: topmost gives the above state, tool window the two skip
    // states, transparent the empty input shape, and no-activate the input hint. The layered bit
    // is checked only by reading it back.
    const LONG passive = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_LAYERED;
    EXPECT_EQ(SetWindowLongW(w, GWL_EXSTYLE, passive), start);
    EXPECT_TRUE(eventually([&] {
        return probe.has_state(w, "_NET_WM_STATE_ABOVE") && probe.has_state(w, "_NET_WM_STATE_SKIP_TASKBAR") &&
               probe.has_state(w, "_NET_WM_STATE_SKIP_PAGER");
    }));
    // The shape and the hint are read without polling, since they are the window's own settings;
    // the states above wait for the manager.
    EXPECT_TRUE(input_shape_empty(probe, w));
    EXPECT_TRUE(refuses_input(probe, w));
    EXPECT_TRUE(eventually([&] { return GetWindowLongW(w, GWL_EXSTYLE) == passive; }));

    // The main window's change: a taskbar button again, clickable, no longer on top.
    const LONG app = (passive & ~(WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE)) | WS_EX_APPWINDOW;
    // The tool-window bit is still set in this value, yet the skip states must go: the app-window
    // bit outweighs it. The value returned is the style before the change.
    EXPECT_EQ(SetWindowLongW(w, GWL_EXSTYLE, app), passive);
    EXPECT_TRUE(eventually([&] {
        return !probe.has_state(w, "_NET_WM_STATE_ABOVE") && !probe.has_state(w, "_NET_WM_STATE_SKIP_TASKBAR") &&
               !probe.has_state(w, "_NET_WM_STATE_SKIP_PAGER");
    }));
    EXPECT_FALSE(input_shape_empty(probe, w));
    EXPECT_FALSE(refuses_input(probe, w));
    // The tool-window bit must read back although both skip states are gone, so those states alone
    // cannot be its source.
    EXPECT_TRUE(eventually([&] { return GetWindowLongW(w, GWL_EXSTYLE) == app; }));

    EXPECT_EQ(GetWindowLongW(w, -16), 0);  // only the extended style has a meaning here
    EXPECT_EQ(SetWindowLongW(w, -16, 1), 0);
    EXPECT_FALSE(SetWindowDisplayAffinity(w, WDA_EXCLUDEFROMCAPTURE));  // no capture exclusion on X

    card.process().stop();
    ASSERT_TRUE(eventually([&] { return !IsWindow(w); }));
    // A window without styles also reads as 0, so this result alone does not tell a dead window
    // from a plain one.
    EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE), 0);
    EXPECT_EQ(SetWindowLongW(w, GWL_EXSTYLE, passive), 0);
}

TEST_F(with_window_manager, ShowWindowFlagOfSetWindowPosMapsAStyledHiddenWindow) {
    x_probe probe(session.display());
    const Window w = unmapped_window(probe);
    // Styled while still withdrawn, as a card is before its first show.
    const LONG passive = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    EXPECT_EQ(SetWindowLongW(w, GWL_EXSTYLE, passive), 0);
    // Nothing is polled here: the window was never mapped, so the manager has no part in it yet
    // and the styles must read back at once. Mapping it below shows that the manager takes them
    // over.
    EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE), passive);
    ASSERT_TRUE(SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(w) && wm_state(probe, w) == normal; }));
    EXPECT_TRUE(eventually([&] { return probe.has_state(w, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(probe.has_state(w, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_NE(GetForegroundWindow(), w);  // it refuses the focus
}

TEST_F(without_window_manager, WithoutAManagerMinimisingUnmapsAndStylesAreWrittenDirectly) {
    auto game = session.open_window({});
    const HWND w = window_of(game.pid());
    ASSERT_NE(w, 0u);
    x_probe probe(session.display());
    // The result of the first ShowWindow depends on the window being mapped already, so this wait
    // has to come first.
    ASSERT_TRUE(eventually([&] { return IsWindowVisible(w) != 0; }));

    EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
    // No manager keeps an iconic state, so minimising simply unmaps. The restore after it
    // therefore returns false, where under a manager it returns true.
    EXPECT_TRUE(eventually([&] { return !IsWindowVisible(w); }));
    EXPECT_FALSE(ShowWindow(w, SW_RESTORE));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(w) && GetForegroundWindow() == w; }));

    const LONG passive = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT;
    EXPECT_EQ(SetWindowLongW(w, GWL_EXSTYLE, passive), 0);
    // With no manager to pass the request to, the states must be on the window as soon as the call
    // returns.
    EXPECT_TRUE(probe.has_state(w, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(probe.has_state(w, "_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE), passive);

    const Window hidden = unmapped_window(probe);
    // The place, size and order arguments are all switched off by flags, so mapping a window that
    // was never shown is what is tested.
    ASSERT_TRUE(SetWindowPos(hidden, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(hidden) != 0; }));
}

}  // namespace
}  // namespace x11_test
