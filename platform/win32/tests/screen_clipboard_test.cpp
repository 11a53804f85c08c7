// Monitors, capture and the clipboard of the Windows backend.
#include "win32_fixture.hpp"

#include <fstream>

namespace {

using namespace win32_test;

class ScreenAndClipboard : public win32_test_case {};

TEST_F(ScreenAndClipboard, MonitorOneAndTheUnionAreTheScreenWithTheWorkAreaInside) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const auto all = platform::monitors();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0], (platform::monitor{0, 0, width, height}));
    EXPECT_EQ(platform::monitor_at(1), all[0]);
    EXPECT_EQ(platform::monitor_at(0), (platform::monitor{0, 0, width, height}));

    const platform::RECT middle{100, 100, 200, 200};
    const auto first = platform::MonitorFromRect(&middle, 0);  // MONITOR_DEFAULTTONULL
    EXPECT_EQ(first, 1u);  // the layer's own numbering, not a Windows handle
    platform::MONITORINFO info;
    ASSERT_TRUE(platform::GetMonitorInfoW(first, &info));
    EXPECT_EQ(info.rcMonitor, (platform::RECT{0, 0, width, height}));
    EXPECT_GE(info.rcWork.left, info.rcMonitor.left);
    EXPECT_GE(info.rcWork.top, info.rcMonitor.top);
    EXPECT_LE(info.rcWork.right, info.rcMonitor.right);
    EXPECT_LE(info.rcWork.bottom, info.rcMonitor.bottom);
    EXPECT_LT(info.rcWork.left, info.rcWork.right);
    EXPECT_EQ(info.dwFlags, 1u);  // MONITORINFOF_PRIMARY
}

TEST_F(ScreenAndClipboard, CaptureIsExactWithOpaqueAlphaAndRefusesTheOutside) {
    const RECT where{300, 200, 364, 248};
    test_window window(where);
    const int w = where.right - where.left, h = where.bottom - where.top;
    auto matches = [&](const platform::image& shot) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const COLORREF c = test_window::quadrant_colour(x, y, w, h);
                const auto* p = shot.pixel(x, y);
                if (p[0] != GetBValue(c) || p[1] != GetGValue(c) || p[2] != GetRValue(c) || p[3] != 255) return false;
            }
        }
        return true;
    };
    platform::image shot;
    // The window's surface reaches the screen a moment after it is painted.
    EXPECT_TRUE(eventually([&] {
        shot = platform::capture_region(where.left, where.top, w, h);
        return shot.width == w && shot.height == h && matches(shot);
    }));

    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NO_THROW(platform::capture_region(width - 10, height - 10, 10, 10));
    EXPECT_THROW(platform::capture_region(width - 10, 0, 20, 10), platform::capture_error);
    EXPECT_THROW(platform::capture_region(-5, 0, 10, 10), platform::capture_error);
    EXPECT_THROW(platform::capture_region(0, height, 10, 10), platform::capture_error);
}

TEST_F(ScreenAndClipboard, ClipboardRoundTripEmptyAndNoText) {
    ASSERT_TRUE(platform::set_clipboard_text("12.5 -300 4e2 90.0 -15.25"));
    EXPECT_EQ(platform::get_clipboard_text(), "12.5 -300 4e2 90.0 -15.25");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

    ASSERT_TRUE(platform::empty_clipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(platform::get_clipboard_text(), std::nullopt);  // no text is a failure
}

TEST_F(ScreenAndClipboard, AClipboardHeldOpenElsewhereFailsAtOnce) {
    ASSERT_TRUE(platform::set_clipboard_text("before"));
    const auto ready = folder / "ready", release = folder / "release";
    const auto holder = platform::start_detached(helper_program_utf8(),
                                                 {"hold-clipboard", ready.string(), release.string()});
    ASSERT_TRUE(holder);
    process_watch watch(*holder);
    ASSERT_TRUE(wait_for_file(ready));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::set_clipboard_text("during"));
    EXPECT_EQ(platform::get_clipboard_text(), std::nullopt);
    EXPECT_FALSE(platform::empty_clipboard());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // no retry loop
    std::ofstream(release) << "go";
    ASSERT_TRUE(watch.ended_within(15000));
    EXPECT_EQ(watch.exit_code(), 0u);
    EXPECT_EQ(platform::get_clipboard_text(), "before");
}

}  // namespace
