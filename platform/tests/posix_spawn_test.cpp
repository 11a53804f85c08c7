// The engine's start with real processes on the desktop-less POSIX backend, which the X11
// backend inherits: one pipe for both streams, /dev/null as input, the working directory,
// the group from the first instruction, and an end of output that waits for every holder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "native/posix_backend.hpp"
#include "platform/job.hpp"

namespace {

using platform::native::posix_backend;

std::string drain(platform::piped_child& child) {
    std::string out;
    char buffer[256];
    long n = 0;
    while ((n = child.read(buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

std::optional<int> exit_within(platform::piped_child& child, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto code = child.exit_code()) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return child.exit_code();
}

TEST(PosixEngineSpawn, BothStreamsOnOnePipeNullInputAndTheFolder) {
    posix_backend b;
    const auto folder = std::filesystem::temp_directory_path();
    const auto started = b.spawn_piped(0, "/bin/sh",
                                       {"-c", "echo out; echo err >&2; cat; pwd; exit 7"}, folder.string());
    ASSERT_TRUE(started.child) << started.error;
    EXPECT_FALSE(started.child->joined());
    const std::string out = drain(*started.child);
    EXPECT_EQ(out, "out\nerr\n" + std::filesystem::canonical(folder).string() + "\n");
    EXPECT_EQ(exit_within(*started.child, 10), 7);
    EXPECT_EQ(started.child->exit_code(), 7) << "kept";
}

TEST(PosixEngineSpawn, ARefusedStartGivesTheSystemsText) {
    posix_backend b;
    const auto refused = b.spawn_piped(0, "/no/such/quorvel", {}, {});
    EXPECT_FALSE(refused.child);
    EXPECT_EQ(refused.error, "No such file or directory");
}

TEST(PosixEngineSpawn, TheEndWaitsForAChildHoldingThePipeAndTheGroupEndsBoth) {
    posix_backend b;
    const platform::HANDLE job = b.create_job_object();
    ASSERT_TRUE(b.set_job_limit_flags(job, platform::JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE));
    // The starter ends at once; what it started keeps the pipe.
    const auto started = b.spawn_piped(job, "/bin/sh", {"-c", "sleep 300 & echo started"}, {});
    ASSERT_TRUE(started.child) << started.error;
    EXPECT_TRUE(started.child->joined());
    EXPECT_EQ(::getpgid(static_cast<pid_t>(started.child->pid())), static_cast<pid_t>(started.child->pid()));
    std::atomic<bool> ended{false};
    std::string out;
    std::thread reader([&] {
        out = drain(*started.child);
        ended = true;
    });
    EXPECT_EQ(exit_within(*started.child, 10), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(ended) << "the sleep still holds the output";
    EXPECT_TRUE(b.terminate_job(job, 1));
    reader.join();
    EXPECT_EQ(out, "started\n");
}

TEST(PosixEngineSpawn, TerminateEndsTheOneChild) {
    posix_backend b;
    const auto started = b.spawn_piped(0, "sleep", {"300"}, {});
    ASSERT_TRUE(started.child) << started.error;
    EXPECT_FALSE(started.child->exit_code());
    EXPECT_TRUE(started.child->terminate());
    EXPECT_EQ(drain(*started.child), "");
    EXPECT_EQ(exit_within(*started.child, 10), 128 + SIGKILL);
    EXPECT_FALSE(started.child->terminate()) << "reaped: its id is not ours any more";
}

TEST(DesktopLessHotkeys, RefusedAndTheLoopFails) {
    posix_backend b;
    EXPECT_FALSE(b.register_hotkey(0, 1, platform::MOD_CONTROL | platform::MOD_SHIFT, 0x4D));
    platform::MSG msg;
    EXPECT_EQ(b.get_message(msg, 0, 0, 0), -1);
    EXPECT_FALSE(b.is_iconic(0x1234));
}

}  // namespace
