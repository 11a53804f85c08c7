// ShowWindow, the extended style, SWP_SHOWWINDOW and capture exclusion through the layer,
// read back with the system's own calls.
#include "win32_fixture.hpp"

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
