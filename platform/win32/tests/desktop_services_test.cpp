// Title bars, brightness, links, standard streams, the clock and DPI awareness of the Windows
// backend.
#include "win32_fixture.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

using namespace win32_test;
namespace fs = std::filesystem;

class DesktopServices : public win32_test_case {};

TEST_F(DesktopServices, TitleBarCallsReturn) {
    test_window window(RECT{40, 60, 440, 360});
    const auto frame = platform::GetAncestor(layer(window.child()), 2);  // GA_ROOT
    ASSERT_EQ(frame, layer(window.hwnd()));
    // The launcher's attributes: dark caption, its older number, caption and text colours.
    const std::uint32_t values[] = {1, 1, 0x00202020, 0x00FFFFFF};
    const platform::DWORD attributes[] = {20, 19, 35, 36};
    for (int i = 0; i < 4; ++i) {
        const platform::HRESULT result = platform::DwmSetWindowAttribute(frame, attributes[i], &values[i], 4);
        SCOPED_TRACE(attributes[i]);
        // S_OK where the attribute is known, an error code where not; either way the call returns.
        EXPECT_TRUE(result == 0 || result < 0);
    }
    EXPECT_TRUE(platform::SetWindowPos(frame, 0, 0, 0, 0, 0, 0x37));  // NOSIZE NOMOVE NOZORDER NOACTIVATE FRAMECHANGED
    platform::RECT r;
    ASSERT_TRUE(platform::GetWindowRect(frame, &r));
    EXPECT_EQ(r, (platform::RECT{40, 60, 440, 360}));
}

TEST_F(DesktopServices, BrightnessFailsCleanlyWithoutDdcMonitors) {
    try {
        const auto handles = platform::enum_physical_monitor_handles();
        for (const auto h : handles) {
            platform::DWORD minimum = 0, current = 0, maximum = 0;
            // Wine has no DDC/CI: the read fails and nothing is written.
            EXPECT_FALSE(platform::GetMonitorBrightness(h, &minimum, &current, &maximum));
            platform::DestroyPhysicalMonitor(h);
        }
    } catch (const platform::monitor_configuration_error& e) {
        EXPECT_NE(std::string(e.what()).find("dxva2"), std::string::npos);
    }
}

// A link scheme of the test's own, handled by the helper, in the private prefix's registry
// (Wine's classes root does not take the per-user classes in).
struct link_scheme {
    explicit link_scheme(const fs::path& out) {
        const std::wstring command = L"\"" + helper_program().wstring() + L"\" uri \"" + out.wstring() + L"\" \"%1\"";
        RegSetKeyValueW(HKEY_CLASSES_ROOT, L"qvlinktest", L"URL Protocol", REG_SZ, L"", sizeof(wchar_t));
        RegSetKeyValueW(HKEY_CLASSES_ROOT, L"qvlinktest\\shell\\open\\command", nullptr, REG_SZ,
                        command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
    ~link_scheme() { RegDeleteTreeW(HKEY_CLASSES_ROOT, L"qvlinktest"); }
};

TEST_F(DesktopServices, ALinkOpensWithTheSchemesHandler) {
    const fs::path out = folder / "uri.txt";
    const link_scheme scheme(out);
    ASSERT_TRUE(platform::open_uri("qvlinktest://invite/abc"));
    ASSERT_TRUE(wait_for_file(out));
    EXPECT_EQ(read_file(out), "qvlinktest://invite/abc");
}

TEST_F(DesktopServices, AChildWithoutStandardHandlesWritesToNul) {
    const fs::path out = folder / "file.txt";
    std::wstring line = L"\"" + helper_program().wstring() + L"\" streams \"" + out.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;  // every standard handle null
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 15000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(read_file(out), "file");  // the stream writes went to NUL, not into the file
}

TEST_F(DesktopServices, TheClockIsMonotonicAndASleepTakesItsTime) {
    const double wall = platform::time_now();
    EXPECT_NEAR(wall, static_cast<double>(std::time(nullptr)), 2.0);
    double previous = platform::monotonic();
    for (int i = 0; i < 1000; ++i) {
        const double now = platform::monotonic();
        ASSERT_GE(now, previous);
        previous = now;
    }
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    const double start = platform::monotonic();
    platform::sleep(0.05);
    const double slept = platform::monotonic() - start;
    QueryPerformanceCounter(&after);
    EXPECT_GE(slept, 0.05);
    EXPECT_GE(static_cast<double>(after.QuadPart - before.QuadPart) / static_cast<double>(frequency.QuadPart), 0.0499);
    EXPECT_EQ(platform::format_local_time(0, "%Y"), "1970");
}

TEST_F(DesktopServices, AVeryLongSleepDoesNotReturnAtOnce) {
    // 2^53 s and more than any clock counts: converted whole to nanoseconds they overflowed.
    for (const double seconds : {9007199254740992.0, 1e12, 1e307}) {
        auto returned = std::make_shared<std::atomic<bool>>(false);
        std::thread([seconds, returned] {
            platform::sleep(seconds);
            *returned = true;
        }).detach();  // sleeps until the test program ends
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(*returned) << seconds;
    }
}

TEST_F(DesktopServices, OnlyTheLayersCallMakesTheProcessDpiAware) {
    // DPI awareness is for the whole process and cannot be undone: the helper tells it.
    const auto pid = platform::start_detached(helper_program_utf8(), {"dpi"});
    ASSERT_TRUE(pid);
    process_watch child(*pid);
    ASSERT_TRUE(child.ended_within(15000));
    EXPECT_EQ(child.exit_code(), 0u) << "97: installing changed the awareness, 98/99: the call failed";
}

// --- physical pixels ---

TEST_F(DesktopServices, APhysicalPixelsScopeMakesTheThreadPerMonitorAwareAndPutsItBack) {
    const DPI_AWARENESS before = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    {
        const platform::physical_pixels_scope physical;
        EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
        {
            const platform::physical_pixels_scope nested;
            EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
                      DPI_AWARENESS_PER_MONITOR_AWARE);
        }
        EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
    }
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), before);
}

}  // namespace
