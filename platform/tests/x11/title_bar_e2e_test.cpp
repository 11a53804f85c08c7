// The launcher's title-bar calls on a real X desktop: the top-level window of a toolkit window,
// the dark caption, and placing a window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>

#include "e2e_fixture.hpp"
#include "x_probe.hpp"

namespace x11_test {
namespace {

using namespace platform;

// The restacking calls pass zeros for position and size; these two flags make SetWindowPos ignore
// them, so such a call changes the order and, unless told not to, the activation.
constexpr UINT keep_place = SWP_NOMOVE | SWP_NOSIZE;
constexpr UINT keep_all = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;  // the launcher's

// Returns by value so a polling lambda can take a fresh reading each time and compare it whole.
// The call's own result is dropped, so the comparison with an expected rectangle has to catch a
// failed read.
RECT rect_of(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// The given windows in the order EnumWindows lists them, topmost first.
std::vector<HWND> stacking(std::initializer_list<HWND> ours) {
    std::vector<HWND> out;
    // The callback returns TRUE_ for every window, so the listing runs to its end. Other windows
    // on the desktop are skipped, which lets callers compare the result exactly; one of ours that
    // is not listed leaves the result shorter and fails that comparison.
    EnumWindows(
        [&](HWND h, LPARAM) {
            if (std::find(ours.begin(), ours.end(), h) != ours.end()) out.push_back(h);
            return TRUE_;
        },
        0);
    return out;
}

TEST_F(with_window_manager, TheRootOfAToolkitWindowIsItsManagedClient) {
    auto main_window = session.open_window({.title = "TORVANEKBOT"});
    const HWND top = window_of(main_window.pid());
    ASSERT_NE(top, 0u);
    x_probe probe(session.display());
    // Two levels of children under the client, as a toolkit nests them: top, then inner, then
    // innermost. Asking from the deepest one proves that the climb does not stop at the first
    // parent.
    const HWND inner = probe.make_child(top), innermost = probe.make_child(inner);
    const HWND root = DefaultRootWindow(probe.display());

    for (const HWND w : {innermost, inner, top}) EXPECT_EQ(GetAncestor(w, GA_ROOT), top) << w;  // not the frame
    EXPECT_EQ(GetAncestor(innermost, GA_PARENT), inner);
    // The manager's frame lies between this window and the root in the X tree, yet the answer
    // skips it and names the root.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), root);
    EXPECT_EQ(GetAncestor(innermost, GA_ROOTOWNER), top);

    // The dialog is owned by top but is not its child. GA_ROOT follows parents only and stops at
    // the dialog, while GA_ROOTOWNER goes on through the owner link and reaches top.
    auto dialog = session.open_window({.title = "dialog", .x = 500, .owner = top});
    const HWND owned = window_of(dialog.pid());
    ASSERT_NE(owned, 0u);
    const HWND in_dialog = probe.make_child(owned);
    EXPECT_EQ(GetAncestor(in_dialog, GA_ROOT), owned);
    EXPECT_EQ(GetAncestor(in_dialog, GA_ROOTOWNER), top);

    // The desktop's root is not inside any top-level window, so it has no answer; neither has 7,
    // which is not one of the GA_ values.
    EXPECT_EQ(GetAncestor(root, GA_ROOT), 0u);
    EXPECT_EQ(GetAncestor(top, 7), 0u);
    main_window.process().stop();
    // Stopping the process and the server dropping its window are separate events, so the handle
    // must be seen to die before the calls on a dead window are checked.
    ASSERT_TRUE(eventually([&] { return !IsWindow(top); }));
    EXPECT_EQ(GetAncestor(top, GA_ROOT), 0u);
    EXPECT_EQ(GetAncestor(owned, GA_ROOTOWNER), owned);  // its owner is gone
}

// Here no manager marks a window as its client, so the climb has to end at the window directly
// below the root. A top-level window asked about itself gives itself.
TEST_F(without_window_manager, WithoutAManagerTheRootIsTheRootsChild) {
    auto main_window = session.open_window({.title = "TORVANEKBOT"});
    const HWND top = window_of(main_window.pid());
    ASSERT_NE(top, 0u);
    x_probe probe(session.display());
    const HWND inner = probe.make_child(probe.make_child(top));
    EXPECT_EQ(GetAncestor(inner, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(top, GA_ROOT), top);
}

TEST_F(with_window_manager, TheDarkCaptionIsAskedForThroughTheThemeVariant) {
    auto main_window = session.open_window({.title = "TORVANEKBOT"});
    const HWND top = window_of(main_window.pid());
    ASSERT_NE(top, 0u);
    x_probe probe(session.display());
    const HWND inner = probe.make_child(top);
    // Reads the property anew on each call. The result is an optional, so a missing property
    // equals neither "dark" nor "light".
    const auto variant = [&] { return probe.text_property(top, "_GTK_THEME_VARIANT"); };

    const BOOL on = 1, off = 0;
    EXPECT_EQ(DwmSetWindowAttribute(top, DWMWA_USE_IMMERSIVE_DARK_MODE, &on, sizeof on), S_OK);
    EXPECT_EQ(variant(), "dark");
    // Asked through a child, the change must land on the top-level window. The property there
    // turns from dark to light, and the child itself gets none.
    EXPECT_EQ(DwmSetWindowAttribute(inner, DWMWA_USE_IMMERSIVE_DARK_MODE, &off, sizeof off), S_OK);  // for its top-level
    EXPECT_EQ(variant(), "light");
    EXPECT_FALSE(probe.text_property(inner, "_GTK_THEME_VARIANT").has_value());

    // The older dark-mode number and the caption and text colours have no X hint.
    const DWORD colour = 0x0C0A0A;
    for (const DWORD attribute : {19u, 35u, 36u}) {
        EXPECT_EQ(DwmSetWindowAttribute(top, attribute, &colour, sizeof colour), E_NOTIMPL) << attribute;
    }
    // A BOOL takes four bytes, so a size of one is refused before the value counts. The byte is
    // nonzero and would mean dark, so the variant still being light shows that nothing was
    // written.
    const unsigned char one_byte = 1;
    EXPECT_EQ(DwmSetWindowAttribute(top, DWMWA_USE_IMMERSIVE_DARK_MODE, &one_byte, 1), E_INVALIDARG);
    EXPECT_EQ(variant(), "light");

    main_window.process().stop();
    ASSERT_TRUE(eventually([&] { return !IsWindow(top); }));
    EXPECT_EQ(DwmSetWindowAttribute(top, DWMWA_USE_IMMERSIVE_DARK_MODE, &on, sizeof on), E_HANDLE);
}

TEST_F(with_window_manager, SetWindowPosPlacesTheOuterRectangle) {
    auto game = session.open_window({.x = 100, .y = 100, .width = 320, .height = 200});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    x_probe probe(session.display());
    // The manager may still be framing the new window. Waiting until both readings agree keeps a
    // late frame from shifting the rectangle during the first step.
    ASSERT_TRUE(eventually([&] { return rect_of(hwnd) == probe.outer_rect(hwnd); }));

    const struct {
        int x, y, cx, cy;
        UINT flags;
        // Left, top, right and bottom of the whole frame. Step one gives 300 + 500 = 800 and 250 +
        // 400 = 650; step two keeps the corner and gives 300 + 400 = 700 and 250 + 300 = 550; step
        // three keeps the size and gives 50 + 400 = 450 and 60 + 300 = 360.
        RECT after;
    } steps[] = {
        {300, 250, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE, {300, 250, 800, 650}},
        {0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE, {300, 250, 700, 550}},
        {50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, {50, 60, 450, 360}},
    };
    // The rows depend on their order: each one keeps whatever its flags leave out from the row
    // before.
    for (const auto& s : steps) {
        ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOP, s.x, s.y, s.cx, s.cy, s.flags));
        EXPECT_TRUE(eventually([&] { return rect_of(hwnd) == s.after; })) << rect_of(hwnd).left << "," << rect_of(hwnd).top
                                                                          << " " << rect_of(hwnd).right << ","
                                                                          << rect_of(hwnd).bottom;
        // The probe measures the frame by its own route, so an error shared by SetWindowPos and
        // GetWindowRect would still show.
        EXPECT_EQ(probe.outer_rect(hwnd), s.after);
    }

    // The launcher's frame refresh after styling the caption.
    EXPECT_TRUE(SetWindowPos(hwnd, 0, 0, 0, 0, 0, keep_all));
    // The flags hold back place, size, order and activation, so the zeros passed must leave the
    // last step's rectangle as it was.
    EXPECT_EQ(rect_of(hwnd), (RECT{50, 60, 450, 360}));

    game.process().stop();
    ASSERT_TRUE(eventually([&] { return !IsWindow(hwnd); }));
    EXPECT_FALSE(SetWindowPos(hwnd, 0, 0, 0, 0, 0, keep_all));
}

TEST_F(with_window_manager, SetWindowPosRestacksAsAskedAndActivatesUnlessToldNot) {
    auto first = session.open_window({.title = "a", .x = 100});
    // Each window is looked up before the next one opens, so they stack in the order of opening
    // and the steps can start from c, b, a.
    const HWND a = taken_in(first.pid());
    auto second = session.open_window({.title = "b", .x = 200});
    const HWND b = taken_in(second.pid());
    auto third = session.open_window({.title = "c", .x = 300});
    const HWND c = taken_in(third.pid());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    ASSERT_TRUE(eventually([&] { return stacking({a, b, c}) == std::vector<HWND>{c, b, a}; }));
    x_probe probe(session.display());

    // Orders are listed topmost first, and each row starts from the one before: c, b, a becomes a,
    // c, b when a is raised, c, b, a when it is lowered, b, a, c with c put behind a, and c, b, a
    // again.
    const struct {
        HWND window, insert_after;
        std::vector<HWND> order;
    } steps[] = {
        {a, HWND_TOP, {a, c, b}},
        {a, HWND_BOTTOM, {c, b, a}},
        {c, a, {b, a, c}},  // behind a
        {c, HWND_TOP, {c, b, a}},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(SetWindowPos(s.window, s.insert_after, 0, 0, 0, 0, keep_place | SWP_NOACTIVATE));
        EXPECT_TRUE(eventually([&] { return stacking({a, b, c}) == s.order; }))
            << s.window << " after " << s.insert_after;
    }
    // SWP_NOZORDER wins over HWND_TOP, so b stays in the middle.
    ASSERT_TRUE(SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, keep_place | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(stacking({a, b, c}), (std::vector<HWND>{c, b, a}));

    // A topmost window stays above one raised after it, until it is topmost no more.
    ASSERT_TRUE(SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, keep_place | SWP_NOACTIVATE));
    EXPECT_TRUE(eventually([&] { return probe.has_state(a, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(eventually([&] { return stacking({a, b, c}).front() == a; }));
    ASSERT_TRUE(SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, keep_place | SWP_NOACTIVATE));
    // Raising b takes it over c but not over the topmost a, hence a, b, c.
    EXPECT_TRUE(eventually([&] { return stacking({a, b, c}) == std::vector<HWND>{a, b, c}; }));
    ASSERT_TRUE(SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, keep_place | SWP_NOACTIVATE));
    EXPECT_TRUE(eventually([&] { return !probe.has_state(a, "_NET_WM_STATE_ABOVE"); }));

    // The only call in this test without SWP_NOACTIVATE: the lowest window is raised and must also
    // take the focus.
    ASSERT_TRUE(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, keep_place));
    EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == c; }));
}

TEST_F(without_window_manager, SetWindowPosPlacesAndRestacksWithoutAManager) {
    auto first = session.open_window({.title = "a", .x = 100});
    auto second = session.open_window({.title = "b", .x = 200});
    const HWND a = window_of(first.pid()), b = window_of(second.pid());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);

    ASSERT_TRUE(SetWindowPos(a, 0, 400, 300, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
    // Read at once, without polling: no manager has to carry out the request first. With no frame
    // either, the rectangle is the plain sum, 400 + 200 = 600 and 300 + 100 = 400.
    EXPECT_EQ(rect_of(a), (RECT{400, 300, 600, 400}));
    ASSERT_TRUE(SetWindowPos(a, 0, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(rect_of(a), (RECT{400, 300, 650, 450}));

    ASSERT_TRUE(SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, keep_place | SWP_NOACTIVATE));
    EXPECT_EQ(stacking({a, b}), (std::vector<HWND>{a, b}));
    // The second argument is the window to go behind, so a lands just below b.
    ASSERT_TRUE(SetWindowPos(a, b, 0, 0, 0, 0, keep_place | SWP_NOACTIVATE));
    EXPECT_EQ(stacking({a, b}), (std::vector<HWND>{b, a}));
    ASSERT_TRUE(SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, keep_place | SWP_NOACTIVATE));
    EXPECT_EQ(stacking({a, b}), (std::vector<HWND>{a, b}));

    ASSERT_TRUE(SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, keep_place));
    EXPECT_EQ(GetForegroundWindow(), b);
    EXPECT_EQ(stacking({a, b}), (std::vector<HWND>{b, a}));
}

}  // namespace
}  // namespace x11_test
