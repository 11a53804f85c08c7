// ShowWindow, the extended style, SWP_SHOWWINDOW and capture exclusion through the layer,
// read back with the system's own calls.
// The layer's numbers, taken before <windows.h> hides their names behind its macros.
#include "platform/platform.hpp"

namespace layer_values {
constexpr int show[] = {platform::SW_HIDE,  platform::SW_SHOWNORMAL,    platform::SW_SHOWMINIMIZED,
                        platform::SW_SHOWNOACTIVATE, platform::SW_SHOW, platform::SW_MINIMIZE,
                        platform::SW_SHOWMINNOACTIVE, platform::SW_SHOWNA, platform::SW_RESTORE};
constexpr long ex[] = {platform::GWL_EXSTYLE,      platform::WS_EX_DLGMODALFRAME, platform::WS_EX_TOPMOST,
                       platform::WS_EX_TRANSPARENT, platform::WS_EX_TOOLWINDOW,   platform::WS_EX_APPWINDOW,
                       platform::WS_EX_LAYERED,     platform::WS_EX_NOACTIVATE};
constexpr unsigned long other[] = {platform::WDA_NONE, platform::WDA_MONITOR, platform::WDA_EXCLUDEFROMCAPTURE,
                                   platform::SWP_SHOWWINDOW};
}  // namespace layer_values

#include "win32_fixture.hpp"

static_assert(layer_values::show[0] == SW_HIDE && layer_values::show[1] == SW_SHOWNORMAL &&
              layer_values::show[2] == SW_SHOWMINIMIZED && layer_values::show[3] == SW_SHOWNOACTIVATE &&
              layer_values::show[4] == SW_SHOW && layer_values::show[5] == SW_MINIMIZE &&
              layer_values::show[6] == SW_SHOWMINNOACTIVE && layer_values::show[7] == SW_SHOWNA &&
              layer_values::show[8] == SW_RESTORE);
static_assert(layer_values::ex[0] == GWL_EXSTYLE && layer_values::ex[1] == WS_EX_DLGMODALFRAME &&
              layer_values::ex[2] == WS_EX_TOPMOST && layer_values::ex[3] == WS_EX_TRANSPARENT &&
              layer_values::ex[4] == WS_EX_TOOLWINDOW && layer_values::ex[5] == WS_EX_APPWINDOW &&
              layer_values::ex[6] == WS_EX_LAYERED && layer_values::ex[7] == WS_EX_NOACTIVATE);
static_assert(layer_values::other[0] == WDA_NONE && layer_values::other[1] == WDA_MONITOR &&
              layer_values::other[2] == WDA_EXCLUDEFROMCAPTURE && layer_values::other[3] == SWP_SHOWWINDOW);

namespace {

using namespace win32_test;

class WindowShow : public win32_test_case {};

constexpr int ex_style_index = -20;  // GWL_EXSTYLE

TEST_F(WindowShow, ShowCommandsMinimiseRestoreAndHide) {
    test_window window(RECT{40, 60, 440, 360});
    const platform::HWND h = layer(window.hwnd());
    const HWND n = window.hwnd();

    EXPECT_TRUE(platform::ShowWindow(h, SW_SHOWMINNOACTIVE));
    EXPECT_TRUE(eventually([&] { return IsIconic(n) != FALSE; }));
    EXPECT_TRUE(platform::ShowWindow(h, SW_RESTORE));
    EXPECT_TRUE(eventually([&] { return IsIconic(n) == FALSE && IsWindowVisible(n) != FALSE; }));
    EXPECT_TRUE(platform::ShowWindow(h, SW_MINIMIZE));
    EXPECT_TRUE(eventually([&] { return IsIconic(n) != FALSE; }));
    EXPECT_TRUE(platform::ShowWindow(h, SW_RESTORE));
    EXPECT_TRUE(eventually([&] { return IsIconic(n) == FALSE; }));

    EXPECT_TRUE(platform::ShowWindow(h, SW_HIDE));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(n) == FALSE; }));
    // SWP_SHOWWINDOW shows it again, on top, without moving it.
    EXPECT_TRUE(platform::SetWindowPos(h, static_cast<platform::HWND>(-1), 0, 0, 0, 0, 0x53));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(n) != FALSE; }));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(n, &r));
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 60);
    EXPECT_NE(GetWindowLongW(n, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_FALSE(platform::ShowWindow(0, SW_RESTORE));
}

TEST_F(WindowShow, ExtendedStyleIsReadAndReplaced) {
    test_window window(RECT{40, 60, 440, 360});
    const platform::HWND h = layer(window.hwnd());
    const HWND n = window.hwnd();

    const platform::LONG before = platform::GetWindowLongW(h, ex_style_index);
    EXPECT_EQ(before, GetWindowLongW(n, GWL_EXSTYLE));
    const platform::LONG passive = before | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;
    EXPECT_EQ(platform::SetWindowLongW(h, ex_style_index, passive), before);
    EXPECT_EQ(GetWindowLongW(n, GWL_EXSTYLE) & passive, passive);
    EXPECT_EQ(platform::GetWindowLongW(h, ex_style_index), GetWindowLongW(n, GWL_EXSTYLE));

    const platform::LONG app = (passive & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW;
    EXPECT_EQ(platform::SetWindowLongW(h, ex_style_index, app) & passive, passive);
    EXPECT_EQ(GetWindowLongW(n, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), WS_EX_APPWINDOW);
    EXPECT_EQ(platform::GetWindowLongW(0, ex_style_index), 0);
}

TEST_F(WindowShow, CaptureExclusionReachesTheSystem) {
    test_window window(RECT{40, 60, 440, 360});
    const platform::HWND h = layer(window.hwnd());
    SetLastError(0);
    EXPECT_FALSE(platform::SetWindowDisplayAffinity(0, WDA_EXCLUDEFROMCAPTURE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    if (platform::SetWindowDisplayAffinity(h, WDA_EXCLUDEFROMCAPTURE)) {
        DWORD affinity = 0;
        ASSERT_TRUE(GetWindowDisplayAffinity(window.hwnd(), &affinity));
        EXPECT_EQ(affinity, static_cast<DWORD>(WDA_EXCLUDEFROMCAPTURE));
        EXPECT_TRUE(platform::SetWindowDisplayAffinity(h, WDA_NONE));
    } else {
        // Wine's user32 takes the handle but cannot keep a window out of capture: it refuses
        // a live window with ERROR_NOT_ENOUGH_MEMORY.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
}

}  // namespace
