#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "native/posix_backend.hpp"
#include "src/long_sleep.hpp"
#include "platform/process.hpp"

namespace {

namespace fs = std::filesystem;

TEST(PosixBackend, HasNoDesktopButRealSystemServices) {
    platform::native::posix_backend b;
    EXPECT_TRUE(b.top_level_windows().empty());
    EXPECT_THROW(b.capture_region(0, 0, 1, 1), platform::capture_error);
    const double m0 = b.monotonic();
    b.sleep(0.01);
    EXPECT_GE(b.monotonic() - m0, 0.009);
    EXPECT_GT(b.time_now(), 1.6e9);
    EXPECT_EQ(b.format_local_time(0, "%Y").size(), 4u);
    EXPECT_FALSE(b.set_clipboard_text("ccc"));
    EXPECT_FALSE(b.clipboard_text().has_value());
    EXPECT_FALSE(b.empty_clipboard());
}

TEST(PosixBackend, ASleepIsMadeOfStepsOfADayAtMost) {
    struct steps_case {
        double seconds;
        std::vector<double> first_steps;  // at most 3 are taken
    };
    const std::vector<steps_case> cases{
        {0.5, {0.5}},
        {86400, {86400}},
        {2.5 * 86400, {86400, 86400, 43200}},
        {9007199254740992.0, {86400, 86400, 86400}},  // 2^53 s
        {1e307, {86400, 86400, 86400}},
        {0, {}},
        {-1, {}},
        {INFINITY, {}},
        {NAN, {}},
    };
    for (const auto& c : cases) {
        std::vector<double> taken;
        platform::detail::sleep_steps(c.seconds, [&](double step) {
            taken.push_back(step);
            return taken.size() < 3;
        });
        EXPECT_EQ(taken, c.first_steps) << c.seconds;
    }
}

TEST(PosixBackend, AVeryLongSleepDoesNotReturnAtOnce) {
    for (const double seconds : {9007199254740992.0, 1e307}) {
        auto returned = std::make_shared<std::atomic<bool>>(false);
        std::thread([seconds, returned] {
            platform::native::posix_backend().sleep(seconds);
            *returned = true;
        }).detach();  // sleeps until the test program ends
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(*returned) << seconds;
    }
}

TEST(PosixBackend, HasNoWindowsToShowStyleOrKeepOutOfCapture) {
    platform::native::posix_backend b;
    EXPECT_FALSE(b.show_window(0x400001, 9));
    EXPECT_EQ(b.window_long(0x400001, -20), 0);
    EXPECT_EQ(b.set_window_long(0x400001, -20, 0x88), 0);
    EXPECT_FALSE(b.set_window_display_affinity(0x400001, 0x11));
    EXPECT_FALSE(b.set_window_pos(0x400001, static_cast<platform::HWND>(-1), 0, 0, 0, 0, 0x53));
}

TEST(PosixBackend, StartsDetachedProgramsWithoutAShell) {
    platform::native::posix_backend b;
    const auto dir = std::filesystem::temp_directory_path() / ("qv_detached_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The argument would run a command if it went through a shell.
    const auto pid = b.start_detached("/bin/sh", {"-c", "echo started > out.txt", "ignored; touch pwned"}, dir.string());
    ASSERT_TRUE(pid.has_value());
    // The file is there before its line is: wait for the whole line.
    const auto first_line = [&] {
        std::ifstream in(dir / "out.txt");
        std::string line;
        return std::getline(in, line) && !in.eof() ? line : std::string();
    };
    for (int i = 0; i < 1000 && first_line().empty(); ++i) b.sleep(0.01);
    EXPECT_EQ(first_line(), "started");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_FALSE(b.start_detached("/no/such/program", {}, {}).has_value());
    std::filesystem::remove_all(dir);
}

TEST(PosixBackend, AFailedDetachedStartSaysWhyInTheSystemsWords) {
    platform::native::posix_backend b;
    const auto dir = std::filesystem::temp_directory_path() / ("qv_start_error_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct start_case {
        std::string program;
        std::string folder;
        std::string reason;  // strerror's text of the errno the child sent
    };
    const std::vector<start_case> cases{
        {"/no/such/program", dir.string(), std::system_category().message(ENOENT)},
        // A folder that cannot be entered fails the start: the program never runs elsewhere.
        {"/bin/sh", (dir / "missing").string(), std::system_category().message(ENOENT)},
        {(dir).string(), {}, std::system_category().message(EACCES)},  // a folder is no program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " in " + c.folder);
        platform::set_last_start_error({});
        EXPECT_FALSE(b.start_detached(c.program, {"-c", "true"}, c.folder).has_value());
        EXPECT_EQ(platform::last_start_error(), c.reason);
    }
    std::filesystem::remove_all(dir);
}

TEST(PosixBackend, HasNoCodeSigningCheckAndRefusesEveryFile) {
    platform::native::posix_backend b;
    EXPECT_FALSE(b.code_signing_available());
    EXPECT_FALSE(b.verify_code_signature("/bin/sh", "Some Publisher"));
}

TEST(PosixBackend, ListsItsOwnProcess) {
    platform::native::posix_backend b;
    const auto me = static_cast<std::uint32_t>(::getpid());
    bool found = false;
    for (const auto& p : b.processes()) found = found || p.pid == me;
    EXPECT_TRUE(found);
    EXPECT_TRUE(b.process_executable_path(me).has_value());
}

TEST(PosixBackend, BoundedSendFailsWithoutADesktop) {
    platform::native::posix_backend b;
    platform::DWORD_PTR answer = 7;
    EXPECT_EQ(b.send_message_timeout(0x10010, 0x0100, 17, 0, 0x0002, 1000, &answer), 0);
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(b.send_message_timeout(0x10010, 0x0100, 17, 0, 0x0002, 1000, nullptr), 0);
}

TEST(PosixBackend, AMissingStandardStreamIsTakenByTheNullDevice) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(2);
        platform::native::posix_backend b;
        b.ensure_standard_streams();
        const int next = ::open("/dev/null", O_RDONLY);  // must not land on the error stream
        ::_exit(next > 2 && ::fcntl(2, F_GETFD) != -1 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- what a game restart asks of it ---

class PosixWaitedStart : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qv_waited_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    platform::native::posix_backend b;
    fs::path dir;
};

TEST_F(PosixWaitedStart, TheArgumentsArriveWholeAndTheEndIsWaitedFor) {
    // The child writes its file only after a pause: the call must not come back before that.
    const std::string script = "sleep 0.3; printf '%s|%s' \"$1\" \"$2\" > \"$3\"; exit 7";
    const fs::path out = dir / "arguments.txt";
    const auto code = b.start_and_wait("/bin/sh", {"-c", script, "sh", "steam://run/2399830", "two words; touch pwned",
                                                   out.string()});
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 7);
    EXPECT_EQ(read(out), "steam://run/2399830|two words; touch pwned");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(PosixWaitedStart, AProgramThatCannotStartIsReported) {
    EXPECT_FALSE(b.start_and_wait((dir / "no-such-program").string(), {"steam://run/2399830"}).has_value());
    const fs::path not_runnable = dir / "steam";
    std::ofstream(not_runnable) << "not a program";
    fs::permissions(not_runnable, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(b.start_and_wait(not_runnable.string(), {}).has_value());
    EXPECT_EQ(b.start_and_wait("/bin/sh", {"-c", "kill -9 $$"}), 128 + 9);
}

TEST(PosixBackend, FindsNoWindowAndHandsSteamLinksToTheDesktop) {
    platform::native::posix_backend b;
    EXPECT_EQ(b.find_window(u"ArkAscended"), 0u);
    EXPECT_EQ(b.steam_client_form(), (platform::steam_client{"steam", platform::steam_launch::open_uri}));
}

}  // namespace

// --- physical pixels ---

TEST(PosixBackend, PhysicalPixelsAreTheOnlyPixelsThereIs) {
    platform::native::posix_backend b;
    EXPECT_EQ(b.enter_physical_pixels(), 0u);
    b.leave_physical_pixels(0);
}
