// The engine's start, the hotkeys' message loop and the minimised test of the Windows backend.
#include "win32_fixture.hpp"
#include "test_window.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace win32_test;

class EngineSpawn : public win32_test_case {};
class Hotkeys : public win32_test_case {};

// Reads until read() returns zero or less, so it returns only once the output has ended. Chunks of
// up to 256 bytes are joined: 600 bytes waiting could arrive as 256, 256 and 88.
std::string drain(platform::piped_child& child) {
    std::string out;
    char buffer[256];
    long n = 0;
    while ((n = child.read(buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// Gives 0 when the job cannot be made or its limit cannot be set, so a caller has one value to
// check before starting a child in it.
platform::HANDLE kill_on_close_job() {
    const platform::HANDLE job = platform::CreateJobObjectW();
    platform::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = 0x2000;
    if (job == 0 || !platform::SetInformationJobObject(job, 9, &limits, sizeof limits)) return 0;
    return job;
}

TEST_F(EngineSpawn, BothStreamsOnOnePipeNulInputAndTheJobFromTheStart) {
    const platform::HANDLE job = kill_on_close_job();
    ASSERT_NE(job, 0u);
    const auto started = platform::spawn_piped(job, helper_program_utf8(), {"piped"}, folder.string());
    ASSERT_TRUE(started.child) << started.error;
    EXPECT_TRUE(started.child->joined());
    EXPECT_EQ(drain(*started.child), "out\r\nerr\r\ninput empty, in a job\r\n");
    std::optional<int> code;
    // The output can end shortly before the process does, so the exit code is polled, 500 times 10
    // ms or about five seconds at the longest. The condition tests whether a code is present, not
    // its value: an exit code of 0 would stop the loop too.
    for (int i = 0; i < 500 && !(code = started.child->exit_code()); ++i) Sleep(10);
    EXPECT_EQ(code, 5);
    // Closed only after the exit code is read, because closing the last handle ends whatever still
    // runs in the job.
    CloseHandle(reinterpret_cast<HANDLE>(job));
}

TEST_F(EngineSpawn, ARefusedStartGivesTheSystemsTextAndTerminateEndsTheChild) {
    const auto refused = platform::spawn_piped(0, "C:\\no\\such\\quorvel.exe", {}, {});
    EXPECT_FALSE(refused.child);
    EXPECT_FALSE(refused.error.empty());
    const auto started = platform::spawn_piped(0, helper_program_utf8(), {"sleep"}, {});
    ASSERT_TRUE(started.child) << started.error;
    EXPECT_FALSE(started.child->exit_code());
    EXPECT_TRUE(started.child->terminate());
    // The sleeping child printed nothing, and its end closes the pipe; without the terminate
    // above, this read would wait for the child.
    EXPECT_EQ(drain(*started.child), "");
    std::optional<int> code;
    for (int i = 0; i < 500 && !(code = started.child->exit_code()); ++i) Sleep(10);
    EXPECT_EQ(code, 1);
}

TEST_F(Hotkeys, TheRegisteringThreadsLoopDeliversItsMessages) {
    // Windows' names of the layer's constants are macros here: the values as they stand.
    bool registered = false;
    int first = 99, second = 99;
    platform::MSG msg;
    std::thread listener([&] {
        // Ctrl+Alt+Shift+Q, no repeat: hot keys are the whole session's, and the launcher that
        // another test starts holds Ctrl+Shift+M and S.
        registered = platform::RegisterHotKey(0, 7, 0x4007, 0x51) != 0;
        // Posted by hand, so no real key press is needed. Hot keys and posted messages belong to
        // one thread's queue, hence registering, posting and reading all happen in this thread.
        PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, 7, 0);
        // The quit is reported only after the posted messages are taken: the first GetMessageW
        // gets the hot key, the second returns 0.
        PostQuitMessage(0);
        first = platform::GetMessageW(&msg, 0, 0, 0);
        platform::MSG quit;
        second = platform::GetMessageW(&quit, 0, 0, 0);
    });
    // The results are plain variables, so they are read only after the join.
    listener.join();
    EXPECT_TRUE(registered);
    EXPECT_GT(first, 0);
    EXPECT_EQ(msg.message, 0x0312u);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(second, 0);
}

// Another thread ends the wait with the layer's own call, as the launcher stops its listener.
TEST_F(Hotkeys, AQuitPostedFromAnotherThreadEndsTheWait) {
    std::atomic<platform::DWORD> id{0};
    std::atomic<int> result{99};
    std::thread listener([&] {
        ::MSG native{};
        // Must come before the id is published: posting to a thread that has no message queue yet
        // fails, and the main thread posts as soon as it sees a non-zero id.
        PeekMessageW(&native, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
        id = platform::GetCurrentThreadId();
        platform::MSG msg;
        result = platform::GetMessageW(&msg, 0, 0, 0);
    });
    while (id == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(platform::PostThreadMessageW(id, 0x0012, 0, 0), 0);  // WM_QUIT
    listener.join();
    EXPECT_EQ(result, 0);
}

TEST_F(Hotkeys, IsIconicFollowsTheWindow) {
    test_window window({100, 100, 500, 400});
    const auto hwnd = reinterpret_cast<platform::HWND>(window.hwnd());
    EXPECT_FALSE(platform::IsIconic(hwnd));
    ShowWindow(window.hwnd(), SW_MINIMIZE);
    EXPECT_TRUE(platform::IsIconic(hwnd));
    ShowWindow(window.hwnd(), SW_RESTORE);
    EXPECT_FALSE(platform::IsIconic(hwnd));
}

}  // namespace
