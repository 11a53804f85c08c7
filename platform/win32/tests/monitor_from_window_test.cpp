// A window's monitor through the layer, numbered as monitors() lists them.
#include "win32_fixture.hpp"

#include <memory>

namespace {

using namespace win32_test;

class MonitorOfAWindow : public win32_test_case {};

TEST_F(MonitorOfAWindow, IsTheLayersNumberAlsoWhileMinimisedAndNoneForAGoneWindow) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    auto window = std::make_unique<test_window>(RECT{100, 100, 500, 400});
    const platform::HWND hwnd = layer(window->hwnd());
    EXPECT_EQ(platform::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL), 1u);  // not a Windows handle
    platform::MONITORINFO info;
    ASSERT_TRUE(platform::GetMonitorInfoW(platform::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcMonitor, (platform::RECT{0, 0, width, height}));

    // Minimised, it still belongs to the monitor it will come back on.
    ShowWindow(window->hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(eventually([&] { return IsIconic(window->hwnd()) != FALSE; }));
    EXPECT_EQ(platform::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL), 1u);

    window.reset();
    EXPECT_EQ(platform::MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), 0u);
    EXPECT_EQ(platform::MonitorFromWindow(0, MONITOR_DEFAULTTONEAREST), 0u);
}

}  // namespace
