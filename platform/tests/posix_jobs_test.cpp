// Real processes: a stand-in launcher makes the group, forks an engine into it and is then
// killed; the engine must not outlive it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "native/posix_backend.hpp"
#include "platform/brightness.hpp"
#include "platform/job.hpp"

namespace {

using platform::native::posix_backend;

// Dead or a zombie waiting to be reaped by whoever adopted it.
bool gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool ends_within(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (gone(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return gone(pid);
}

// Forks a member of the job that runs /bin/sh with the script and, as a process facility
// does, returns once the program runs (the close-on-exec pipe closes).
pid_t spawn_member(posix_backend& b, platform::HANDLE job, const char* script) {
    const auto setup = b.job_member_setup(job);
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        if (setup) setup();
        ::execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(started[1]);
    char byte;
    while (::read(started[0], &byte, 1) > 0) {
    }
    ::close(started[0]);
    return child;
}

platform::HANDLE kill_on_close_job(posix_backend& b) {
    const auto job = b.create_job_object();
    b.set_job_limit_flags(job, platform::JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
    return job;
}

TEST(PosixJobs, TheEngineEndsWhenTheLauncherIsKilled) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t launcher = ::fork();
    ASSERT_GE(launcher, 0);
    if (launcher == 0) {
        posix_backend b;
        const auto job = kill_on_close_job(b);
        const pid_t engine = spawn_member(b, job, "exec sleep 300");
        const bool member = b.assign_process_to_job(job, static_cast<std::uint32_t>(engine));
        const std::int64_t values[2] = {engine, member ? 1 : 0};
        [[maybe_unused]] auto w = ::write(report[1], values, sizeof values);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    std::int64_t values[2] = {0, 0};
    ASSERT_EQ(::read(report[0], values, sizeof values), static_cast<ssize_t>(sizeof values));
    ::close(report[0]);
    const auto engine = static_cast<pid_t>(values[0]);
    EXPECT_EQ(values[1], 1) << "the engine did not join the group at spawn";
    ASSERT_FALSE(gone(engine));

    ::kill(launcher, SIGKILL);
    ::waitpid(launcher, nullptr, 0);
    EXPECT_TRUE(ends_within(engine, 5.0));
    if (!gone(engine)) ::kill(engine, SIGKILL);
}

TEST(PosixJobs, TerminatingTheGroupEndsWhatTheEngineStarted) {
    posix_backend b;
    const auto job = kill_on_close_job(b);
    const auto dir = std::filesystem::temp_directory_path() / ("qv_job_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pid_file = (dir / "helper.pid").string();
    const std::string script = "sleep 300 & echo $! > " + pid_file + "; wait";
    const pid_t engine = spawn_member(b, job, script.c_str());
    ASSERT_TRUE(b.assign_process_to_job(job, static_cast<std::uint32_t>(engine)));

    pid_t helper = 0;
    for (int i = 0; i < 500 && helper == 0; ++i) {
        std::ifstream in(pid_file);
        in >> helper;
        if (helper == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(helper, 0);

    EXPECT_TRUE(b.terminate_job(job, 1));
    int status = 0;
    ::waitpid(engine, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(ends_within(helper, 5.0));
    std::filesystem::remove_all(dir);
}

// Signals as the real one does, and keeps which groups a stop signalled.
class watched_backend : public posix_backend {
public:
    std::vector<int> signalled;

protected:
    int signal_group(int group, int signal) override {
        signalled.push_back(group);
        return posix_backend::signal_group(group, signal);
    }
};

pid_t read_pid_file(const std::string& file) {
    pid_t pid = 0;
    for (int i = 0; i < 500 && pid == 0; ++i) {
        std::ifstream in(file);
        in >> pid;
        if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
}

// A group id is free for the system to hand out again once its group has ended: a stop must not
// signal it, yet must still end what outlived a member's leader in its group.
TEST(PosixJobs, AStopSignalsNoEndedGroupAndEndsWhatOutlivedItsLeader) {
    watched_backend b;
    const auto job = kill_on_close_job(b);
    const auto dir = std::filesystem::temp_directory_path() / ("qv_job_ended_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pid_file = (dir / "helper.pid").string();
    const std::string script = "sleep 300 & echo $! > " + pid_file + "; exit 0";
    const pid_t leader = spawn_member(b, job, script.c_str());
    ASSERT_TRUE(b.assign_process_to_job(job, static_cast<std::uint32_t>(leader)));
    const pid_t helper = read_pid_file(pid_file);
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::waitpid(leader, nullptr, 0), leader);
    ASSERT_FALSE(gone(helper));

    const pid_t ended = spawn_member(b, job, "exec sleep 300");
    ASSERT_TRUE(b.assign_process_to_job(job, static_cast<std::uint32_t>(ended)));
    ::kill(ended, SIGKILL);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);

    EXPECT_TRUE(b.terminate_job(job, 1));
    EXPECT_EQ(b.signalled, std::vector<int>{leader});
    EXPECT_TRUE(ends_within(helper, 5.0));
    if (!gone(helper)) ::kill(helper, SIGKILL);
    std::filesystem::remove_all(dir);
}

TEST(PosixJobs, AProcessStartedOutsideTheGroupCannotJoinLater) {
    posix_backend b;
    const auto job = kill_on_close_job(b);
    const pid_t outsider = ::fork();
    if (outsider == 0) {
        ::execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_FALSE(b.assign_process_to_job(job, static_cast<std::uint32_t>(outsider)));
    ::kill(outsider, SIGKILL);
    ::waitpid(outsider, nullptr, 0);
    EXPECT_FALSE(b.assign_process_to_job(job, 999999999u));
    EXPECT_FALSE(b.set_job_limit_flags(job, 0x0008));  // a limit this system cannot give
    EXPECT_FALSE(b.set_job_limit_flags(job + 100, platform::JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE));
}

TEST(PosixJobs, AProgramStartedInTheJobEndsWithTheLauncher) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t launcher = ::fork();
    ASSERT_GE(launcher, 0);
    if (launcher == 0) {
        posix_backend b;
        const auto job = kill_on_close_job(b);
        const auto engine = b.start_in_job(job, "sleep", {"300"}, {});
        const bool leads = engine && ::getpgid(static_cast<pid_t>(engine->pid)) == static_cast<pid_t>(engine->pid);
        const std::int64_t values[3] = {engine ? engine->pid : 0, engine && engine->joined ? 1 : 0, leads ? 1 : 0};
        [[maybe_unused]] auto w = ::write(report[1], values, sizeof values);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    std::int64_t values[3] = {0, 0, 0};
    ASSERT_EQ(::read(report[0], values, sizeof values), static_cast<ssize_t>(sizeof values));
    ::close(report[0]);
    const auto engine = static_cast<pid_t>(values[0]);
    ASSERT_GT(engine, 0);
    EXPECT_EQ(values[1], 1) << "not joined";
    EXPECT_EQ(values[2], 1) << "not the leader of its own group";

    ::kill(launcher, SIGKILL);
    ::waitpid(launcher, nullptr, 0);
    EXPECT_TRUE(ends_within(engine, 5.0));
    if (!gone(engine)) ::kill(engine, SIGKILL);

    posix_backend b;
    EXPECT_FALSE(b.start_in_job(kill_on_close_job(b), "/no/such/program", {}, {}));
}

TEST(PosixBrightness, WithoutMonitorsOrTheLibraryNothingIsAdjusted) {
    posix_backend b;
    try {
        const auto handles = b.physical_monitor_handles();
        for (auto h : handles) b.destroy_physical_monitor(h);
        SUCCEED() << handles.size() << " physical monitors over DDC/CI";
    } catch (const platform::monitor_configuration_error&) {
        SUCCEED() << "libddcutil is not installed";
    }
    platform::DWORD lo = 0, cur = 0, hi = 0;
    EXPECT_FALSE(b.get_monitor_brightness(0, lo, cur, hi));
    EXPECT_FALSE(b.set_monitor_brightness(0, 10));
}

}  // namespace
