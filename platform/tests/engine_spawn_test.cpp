// The engine's start, the hotkeys and the minimised test on the fake desktop and, for the
// start, the POSIX backend with real processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/fake.hpp"
#include "platform/platform.hpp"

namespace {

// Collects output until read returns 0 or less. While the child still runs, this holds the calling
// thread, so a test that has to end the child itself must drain on another thread.
std::string drain(platform::piped_child& child) {
    std::string out;
    char buffer[256];
    long n = 0;
    while ((n = child.read(buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

TEST(FakeEngineSpawn, ScriptedBytesThenTheEndAndTheJob) {
    auto& desk = platform::fake::install();
    const platform::HANDLE job = platform::CreateJobObjectW();
    // Two chunks of output, then exit code 3. The chunks come out back to back with their bytes
    // unchanged, so the \r\n survives and nothing is put between "one" and "two".
    desk.set_spawn_script({{"one\r\n", "two"}, 3});
    const auto started = platform::spawn_piped(job, "/bot/engine/quorvel", {}, "/bot");
    ASSERT_TRUE(started.child);
    EXPECT_TRUE(started.child->joined());
    EXPECT_EQ(drain(*started.child), "one\r\ntwo");
    EXPECT_EQ(started.child->exit_code(), 3);
    const auto spawns = desk.events_of(platform::fake::event_kind::spawn_piped);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].text, "/bot/engine/quorvel");
    EXPECT_EQ(spawns[0].folder, "/bot");
    EXPECT_EQ(spawns[0].flags, platform::CREATE_NO_WINDOW);
    EXPECT_EQ(spawns[0].data, job);
}

TEST(FakeEngineSpawn, ARunningEngineEndsWithItsJobAndARefusalGivesTheText) {
    auto& desk = platform::fake::install();
    const platform::HANDLE job = platform::CreateJobObjectW();
    // With no exit code in the script the child keeps running after its output, and exit_code()
    // stays empty until the job is ended.
    desk.set_spawn_script({{"ready\n"}, std::nullopt});
    const auto started = platform::spawn_piped(job, "quorvel", {}, {});
    ASSERT_TRUE(started.child);
    EXPECT_FALSE(started.child->exit_code());
    EXPECT_EQ(desk.job_members(job), std::vector<std::uint32_t>{started.child->pid()});
    std::string seen;
    // The drain ends only once the job is terminated, so it needs its own thread. The string is
    // read after join, when the reader no longer writes to it.
    std::thread reader([&] { seen = drain(*started.child); });
    platform::TerminateJobObject(job, 1);
    reader.join();
    EXPECT_EQ(seen, "ready\n");
    // This is the code handed to TerminateJobObject, since the script gave none.
    EXPECT_EQ(started.child->exit_code(), 1);

    desk.set_spawn_fails("No such file or directory");
    const auto refused = platform::spawn_piped(0, "missing", {}, {});
    EXPECT_FALSE(refused.child);
    EXPECT_EQ(refused.error, "No such file or directory");
}

TEST(FakeHotkeys, RefusalsPressesAndTheEndOnceReplaced) {
    auto& desk = platform::fake::install();
    // The refusal is set without MOD_NOREPEAT yet also stops the registration below whose mask
    // includes it.
    desk.set_hotkey_refused(platform::MOD_CONTROL | platform::MOD_SHIFT, 0x53);
    constexpr platform::UINT mask = platform::MOD_CONTROL | platform::MOD_SHIFT | platform::MOD_NOREPEAT;
    EXPECT_TRUE(platform::RegisterHotKey(0, 1, mask, 0x4D));
    EXPECT_FALSE(platform::RegisterHotKey(0, 2, mask, 0x53));
    // Key 0x41 is free, so it is the id 1, already taken, that causes the refusal.
    EXPECT_FALSE(platform::RegisterHotKey(0, 1, mask, 0x41)) << "an id twice";
    EXPECT_TRUE(desk.press_hotkey(mask, 0x4D));
    EXPECT_FALSE(desk.press_hotkey(mask, 0x53));
    platform::MSG msg;
    EXPECT_GT(platform::GetMessageW(&msg, 0, 0, 0), 0);
    EXPECT_EQ(msg.message, platform::WM_HOTKEY);
    // wParam carries the id given at registration, not the key code.
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(platform::GetMessageW(nullptr, 0, 0, 0), -1);

    // A listener waiting on this desktop when it is replaced gets 0.
    std::atomic<int> result{99};
    std::thread listener([&] {
        platform::MSG own;
        result = platform::GetMessageW(&own, 0, 0, 0);
    });
    while (desk.listeners_waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above has made sure that the listener is already waiting on the old desktop;
    // otherwise it might start its wait on the new one and not return. The reference desk must not
    // be used after this line.
    platform::fake::install();
    listener.join();
    EXPECT_EQ(result, 0);
}

// A message posted to a thread reaches that thread's wait alone.
TEST(FakeHotkeys, AMessagePostedToAThreadReachesThatThreadAlone) {
    auto& desk = platform::fake::install();
    constexpr platform::UINT mask = platform::MOD_CONTROL | platform::MOD_SHIFT | platform::MOD_NOREPEAT;
    // The id is atomic because the test polls it while the thread runs; got needs no lock because
    // it is read only after the thread is joined.
    struct waiter {
        std::atomic<platform::DWORD> id{0};
        std::vector<int> got;  // WM_HOTKEY ids, then the final result
        std::thread thread;
    };
    waiter a, b;
    for (auto* w : {&a, &b}) {
        w->thread = std::thread([w, mask, vk = w == &a ? 0x4DU : 0x53U] {
            // Registering on the waiting thread itself is what directs the key's messages to that
            // thread.
            platform::RegisterHotKey(0, vk == 0x4DU ? 1 : 2, mask, vk);
            // Stored after the registration, so a nonzero id also tells the test that the hotkey
            // is in place.
            w->id = platform::GetCurrentThreadId();
            platform::MSG msg;
            int r = 0;
            while ((r = platform::GetMessageW(&msg, 0, 0, 0)) > 0) w->got.push_back(static_cast<int>(msg.wParam));
            w->got.push_back(r);
        });
    }
    while (a.id == 0 || b.id == 0 || desk.listeners_waiting() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(a.id, b.id);
    // WM_QUIT makes GetMessageW return 0, which ends the loop, so a records the final 0 and no
    // hotkey id.
    EXPECT_NE(platform::PostThreadMessageW(a.id, platform::WM_QUIT, 0, 0), 0);
    a.thread.join();
    EXPECT_EQ(a.got, (std::vector<int>{0}));
    EXPECT_TRUE(desk.press_hotkey(mask, 0x53));  // b alone waits for it
    EXPECT_NE(platform::PostThreadMessageW(b.id, platform::WM_QUIT, 0, 0), 0);
    b.thread.join();
    // The 2 is the id b registered for 0x53, and the 0 comes from its WM_QUIT.
    EXPECT_EQ(b.got, (std::vector<int>{2, 0}));
}

// A listener inside a call holds its desktop: replacing the desktop under a registering
// listener frees nothing it is still using (AddressSanitizer finds the use otherwise).
TEST(FakeHotkeys, ReplacingTheDesktopUnderARegisteringListenerFreesNothingItUses) {
    platform::fake::install();
    constexpr platform::UINT mask = platform::MOD_CONTROL | platform::MOD_SHIFT | platform::MOD_NOREPEAT;
    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    std::thread listener([&] {
        while (!done) {
            // Within one desktop a repeated id may be refused. The result is ignored because only
            // the overlap of this call with install matters.
            platform::RegisterHotKey(0, 1 + calls % 2, mask, 0x4D);
            ++calls;
        }
    });
    // Runs at least 300 replacements and goes on until the listener has made 300 calls, so a slow
    // thread start cannot leave the two without overlap.
    for (int i = 0; i < 300 || calls < 300; ++i) platform::fake::install();
    done = true;
    listener.join();
    EXPECT_GE(calls, 300);
}

TEST(FakeIconic, FollowsShowWindow) {
    auto& desk = platform::fake::install();
    const platform::HWND game = desk.add_window({"ARK: Survival Ascended"});
    EXPECT_FALSE(platform::IsIconic(game));
    platform::ShowWindow(game, platform::SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(platform::IsIconic(game));
    platform::ShowWindow(game, platform::SW_RESTORE);
    EXPECT_FALSE(platform::IsIconic(game));
    EXPECT_FALSE(platform::IsIconic(0));
}

}  // namespace
