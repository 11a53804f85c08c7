// Windows and input through the layer, against a window whose procedure records every message.
#include "win32_fixture.hpp"

#include <chrono>
#include <cstdlib>

namespace {

using namespace win32_test;
using std::chrono::milliseconds;

class WindowsAndInput : public win32_test_case {};

TEST_F(WindowsAndInput, TheGameWindowItsRectangleThreadProcessAndAncestor) {
    test_window window(RECT{40, 60, 440, 360});
    ASSERT_NE(window.hwnd(), nullptr);

    std::vector<platform::HWND> titled;
    platform::EnumWindows(
        [&](platform::HWND h, platform::LPARAM) {
            if (platform::window_title_utf8(h) == "ARK: Survival Ascended") titled.push_back(h);
            return platform::TRUE_;
        },
        0);
    ASSERT_EQ(titled, std::vector<platform::HWND>{layer(window.hwnd())});
    EXPECT_TRUE(platform::IsWindow(layer(window.hwnd())));
    EXPECT_TRUE(platform::IsWindowVisible(layer(window.hwnd())));

    platform::RECT r;
    ASSERT_TRUE(platform::GetWindowRect(layer(window.hwnd()), &r));
    EXPECT_EQ(r, (platform::RECT{40, 60, 440, 360}));

    platform::DWORD pid = 0;
    EXPECT_EQ(platform::GetWindowThreadProcessId(layer(window.hwnd()), &pid), window.thread_id());
    EXPECT_EQ(pid, GetCurrentProcessId());
    EXPECT_EQ(platform::GetWindowThreadProcessId(layer(window.hwnd()), nullptr), window.thread_id());

    EXPECT_EQ(platform::GetAncestor(layer(window.child()), GA_PARENT), layer(window.hwnd()));
    EXPECT_EQ(platform::GetAncestor(layer(window.child()), 2), layer(window.hwnd()));  // GA_ROOT
}

TEST_F(WindowsAndInput, PostedMessagesArriveWithTheirParameters) {
    test_window window(RECT{40, 60, 440, 360});
    const auto h = layer(window.hwnd());
    struct posted {
        UINT msg;
        WPARAM wparam;
        LPARAM lparam;
    };
    const posted cases[] = {
        {WM_KEYDOWN, 0x41, 0},
        {WM_KEYUP, 0x41, 0},
        {WM_CHAR, 0x0628, 0},  // an Arabic letter: the code point travels whole
        {WM_LBUTTONDOWN, 0, (720 << 16) | 1280},
        {WM_LBUTTONUP, 0, (720 << 16) | 1280},
        {WM_RBUTTONDOWN, 0, 0},
    };
    for (const auto& c : cases) EXPECT_TRUE(platform::PostMessageW(h, c.msg, c.wparam, c.lparam));
    for (const auto& c : cases) {
        EXPECT_TRUE(window.wait_for([&](const message& m) {
            return m.msg == c.msg && m.wparam == c.wparam && m.lparam == c.lparam;
        })) << "message 0x" << std::hex << c.msg;
    }
}

TEST_F(WindowsAndInput, SendReturnsAfterTheProcedureAndABoundedSendGivesUpOnABlockedThread) {
    test_window window(RECT{40, 60, 440, 360});
    const auto h = layer(window.hwnd());
    EXPECT_EQ(platform::SendMessageW(h, answer, 7, 0), 42);
    // The procedure has run by the time the send returns.
    bool seen = false;
    for (const auto& m : window.messages()) seen = seen || (m.msg == answer && m.wparam == 7);
    EXPECT_TRUE(seen);

    platform::DWORD_PTR result = 99;
    EXPECT_NE(platform::SendMessageTimeoutW(h, answer, 3, 0, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(result, 18u);

    ASSERT_TRUE(PostMessageW(window.hwnd(), block_thread, 0, 0));
    ASSERT_TRUE(window.wait_for([](const message& m) { return m.msg == block_thread; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::SendMessageTimeoutW(h, answer, 5, 0, SMTO_NORMAL, 400, &result), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(350));
    EXPECT_LT(waited, milliseconds(8000));
    window.release();
}

TEST_F(WindowsAndInput, TheUsLayoutItsRequestMessageAndTheKeyTables) {
    test_window window(RECT{40, 60, 440, 360});
    const platform::HKL us = platform::LoadKeyboardLayoutW(u"00000409", 0);
    EXPECT_EQ(us & 0xFFFF, 0x0409u);
    EXPECT_TRUE(platform::PostMessageW(layer(window.hwnd()), 0x0050, 0, static_cast<platform::LPARAM>(us)));
    EXPECT_TRUE(window.wait_for([&](const message& m) {
        return m.msg == 0x0050 && m.wparam == 0 && static_cast<platform::HKL>(m.lparam) == us;
    }));
    EXPECT_EQ(platform::GetKeyboardLayout(window.thread_id()) & 0xFFFF, 0x0409u);
    EXPECT_EQ(platform::GetKeyboardLayout(platform::GetCurrentThreadId()) & 0xFFFF, 0x0409u);
    EXPECT_EQ(platform::GetCurrentThreadId(), GetCurrentThreadId());

    EXPECT_EQ(platform::VkKeyScanA('a'), 0x41);
    EXPECT_EQ(platform::VkKeyScanA('A'), 0x141);
    EXPECT_EQ(platform::VkKeyScanA('~'), 0x1C0);
    EXPECT_EQ(platform::MapVirtualKeyW(65, MAPVK_VK_TO_VSC), 30u);
    EXPECT_EQ(platform::MapVirtualKeyW(17, MAPVK_VK_TO_VSC), 29u);
    EXPECT_EQ(platform::MapVirtualKeyW(86, MAPVK_VK_TO_VSC), 47u);
}

// Pointer acceleration off for the test, as the game's raw input sees mouse counts.
struct no_pointer_acceleration {
    no_pointer_acceleration() {
        SystemParametersInfoW(SPI_GETMOUSE, 0, saved, 0);
        int none[3] = {0, 0, 0};
        SystemParametersInfoW(SPI_SETMOUSE, 0, none, 0);
    }
    ~no_pointer_acceleration() { SystemParametersInfoW(SPI_SETMOUSE, 0, saved, 0); }
    int saved[3] = {6, 10, 1};
};

TEST_F(WindowsAndInput, RelativeAndAbsoluteMouseMoves) {
    const no_pointer_acceleration plain_counts;
    ASSERT_TRUE(SetCursorPos(400, 300));
    ASSERT_TRUE(eventually([] {
        POINT p;
        return GetCursorPos(&p) && p.x == 400 && p.y == 300;
    }));
    platform::INPUT move;
    move.type = INPUT_MOUSE;
    move.mi.dx = 25;
    move.mi.dy = -15;
    move.mi.dwFlags = 0x2001;  // MOVE | MOVE_NOCOALESCE
    EXPECT_EQ(platform::SendInput(1, &move, sizeof(platform::INPUT)), 1u);
    POINT p{};
    EXPECT_TRUE(eventually([&] { return GetCursorPos(&p) && p.x == 425 && p.y == 285; }))
        << "cursor at " << p.x << ", " << p.y;

    // The engine's absolute move: x * 65535 / width on the primary monitor.
    const auto primary = platform::monitor_at(1);
    ASSERT_TRUE(primary);
    const int x = 960, y = 540;
    const auto dx = static_cast<platform::DWORD>(x * 65535.0 / primary->width);
    const auto dy = static_cast<platform::DWORD>(y * 65535.0 / primary->height);
    platform::mouse_event(0x8001, dx, dy, 0, 0);
    EXPECT_TRUE(eventually([&] { return GetCursorPos(&p) && std::abs(p.x - x) <= 1 && std::abs(p.y - y) <= 1; }))
        << "cursor at " << p.x << ", " << p.y;
}

TEST_F(WindowsAndInput, KeyEventsReachTheForegroundWindowWithTheirScanCode) {
    test_window window(RECT{40, 60, 440, 360});
    const auto h = layer(window.hwnd());
    ASSERT_TRUE(eventually([&] {
        platform::SetForegroundWindow(h);
        return platform::GetForegroundWindow() == h;
    }));
    platform::keybd_event(0x41, 30, 0, 0);
    platform::keybd_event(0x41, 30, KEYEVENTF_KEYUP, 0);
    auto scan_of = [](LPARAM l) { return (static_cast<unsigned long long>(l) >> 16) & 0xFF; };
    EXPECT_TRUE(window.wait_for([&](const message& m) { return m.msg == WM_KEYDOWN && m.wparam == 0x41 && scan_of(m.lparam) == 30; }));
    EXPECT_TRUE(window.wait_for([&](const message& m) { return m.msg == WM_KEYUP && m.wparam == 0x41 && scan_of(m.lparam) == 30; }));
}

}  // namespace
