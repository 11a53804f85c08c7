// Processes as the engine looks for them: Windows programs under Wine by their own names, and
// failures that say whether the process was missing or out of reach.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "native/posix_backend.hpp"
#include "native/wine_names.hpp"
#include "platform/fake.hpp"
#include "platform/platform.hpp"

namespace {

namespace fs = std::filesystem;
using platform::process_error;

struct temp_folder {
    temp_folder() {
        std::string pattern = (fs::temp_directory_path() / "qv_proc_XXXXXX").string();
        path = fs::canonical(::mkdtemp(pattern.data()));
    }
    ~temp_folder() { fs::remove_all(path); }
    fs::path path;
};

// Runs the file with the arguments exactly as given (argv[0] included) and the environment.
pid_t spawn(const fs::path& file, std::vector<std::string> args, std::vector<std::string> env) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(file.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(WineNames, WindowsPathsMapThroughThePrefixDrives) {
    temp_folder prefix;
    fs::create_directories(prefix.path / "drive_c" / "Games");
    fs::create_directories(prefix.path / "dosdevices");
    fs::create_symlink("../drive_c", prefix.path / "dosdevices" / "c:");
    fs::create_symlink("/", prefix.path / "dosdevices" / "z:");
    const std::string pfx = prefix.path.string();

    const struct {
        std::string windows, prefix;
        std::optional<std::string> unix_path;
    } cases[] = {
        {"Z:\\home\\me\\ARK\\ArkAscended.exe", "", "/home/me/ARK/ArkAscended.exe"},
        {"z:\\tmp\\a b\\Game.exe", "", "/tmp/a b/Game.exe"},
        {"Z:\\opt\\x.exe", pfx, "/opt/x.exe"},
        {"C:\\Games\\steam.exe", pfx, pfx + "/drive_c/Games/steam.exe"},
        {"C:\\Games\\steam.exe", "", std::nullopt},  // no prefix: C: is unknown
        {"D:\\x.exe", pfx, std::nullopt},           // a drive the prefix lacks
        {"ArkAscended.exe", pfx, std::nullopt},
        {"/usr/bin/wine", pfx, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::native::unix_path_of_windows_path(c.windows, c.prefix), c.unix_path) << c.windows;
    }
    EXPECT_EQ(platform::native::windows_file_name("Z:\\a\\b\\ArkAscended.exe"), "ArkAscended.exe");
    EXPECT_EQ(platform::native::windows_file_name("Game.exe"), "Game.exe");
    EXPECT_TRUE(platform::native::is_wine_loader("wine64-preloader"));
    EXPECT_TRUE(platform::native::is_wine_loader("wine"));
    EXPECT_FALSE(platform::native::is_wine_loader("winecfg"));
}

TEST(PosixProcesses, AProgramRunByWineGoesByItsWindowsName) {
    temp_folder folder;
    const fs::path game = folder.path / "ARK Survival Ascended" / "ShooterGame" / "Binaries" / "Win64";
    fs::create_directories(game);
    const fs::path loader = folder.path / "files" / "bin" / "wine64-preloader";
    fs::create_directories(loader.parent_path());
    fs::copy_file("/bin/sleep", loader);
    std::string shown = "Z:" + (game / "ArkAscended.exe").string();
    std::replace(shown.begin(), shown.end(), '/', '\\');

    const pid_t pid = spawn(loader, {shown, "30"}, {"WINEPREFIX=" + (folder.path / "pfx").string()});
    platform::install(std::make_unique<platform::native::posix_backend>());
    std::vector<platform::process_info> found;
    for (int i = 0; i < 1000 && found.empty(); ++i) {
        found = platform::find_processes_by_name("ArkAscended.exe");
        // Programs of that name elsewhere (another test's, a game really running) are not ours.
        std::erase_if(found, [&](const platform::process_info& p) {
            return p.executable_path.rfind(folder.path.string() + "/", 0) != 0;
        });
        if (found.empty()) platform::sleep(0.01);
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, static_cast<std::uint32_t>(pid));
    EXPECT_EQ(found[0].executable_path, (game / "ArkAscended.exe").string());
    EXPECT_EQ(platform::process_executable_path(found[0].pid), (game / "ArkAscended.exe").string());
    end(pid);
}

TEST(PosixProcesses, AMissingProcessAndADeniedOneAreToldApart) {
    platform::install(std::make_unique<platform::native::posix_backend>());
    const pid_t gone = spawn("/bin/true", {"true"}, {});
    ::waitpid(gone, nullptr, 0);
    EXPECT_FALSE(platform::terminate_process(static_cast<std::uint32_t>(gone), 1));
    EXPECT_EQ(platform::last_process_error(), process_error::no_such_process);
    EXPECT_FALSE(platform::process_executable_path(static_cast<std::uint32_t>(gone)).has_value());
    EXPECT_EQ(platform::last_process_error(), process_error::no_such_process);
    EXPECT_FALSE(platform::terminate_process(0, 1));
    EXPECT_EQ(platform::last_process_error(), process_error::no_such_process);

    // A process of another user is out of reach: as root, checked from a child that gave up
    // root; otherwise init, which belongs to root, is out of our reach.
    const pid_t target = spawn("/bin/sleep", {"sleep", "30"}, {});
    const bool root = ::geteuid() == 0;
    const pid_t checker = ::fork();
    if (checker == 0) {
        if (root && ::setuid(65534) != 0) ::_exit(10);
        platform::native::posix_backend b;
        platform::set_last_process_error(process_error::none);
        const bool killed = b.terminate_process(static_cast<std::uint32_t>(root ? target : 1), 1);
        ::_exit(killed ? 11 : platform::last_process_error() == process_error::access_denied ? 0 : 12);
    }
    int status = 0;
    ::waitpid(checker, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_TRUE(platform::terminate_process(static_cast<std::uint32_t>(target), 1));
    EXPECT_EQ(platform::last_process_error(), process_error::none);
    ::waitpid(target, nullptr, 0);
}

TEST(FakeProcesses, MissingAndDeniedAreToldApart) {
    auto& desk = platform::fake::install();
    desk.add_process({.pid = 77, .name = "ArkAscended.exe", .executable_path = "C:\\Games\\ArkAscended.exe"});
    desk.set_process_denied(77, true);
    EXPECT_FALSE(platform::terminate_process(77, 1));
    EXPECT_EQ(platform::last_process_error(), process_error::access_denied);
    EXPECT_FALSE(platform::process_executable_path(77).has_value());
    EXPECT_EQ(platform::last_process_error(), process_error::access_denied);
    desk.set_process_denied(77, false);
    EXPECT_TRUE(platform::terminate_process(77, 1));
    EXPECT_EQ(platform::last_process_error(), process_error::none);
    EXPECT_FALSE(platform::terminate_process(77, 1));
    EXPECT_EQ(platform::last_process_error(), process_error::no_such_process);
}

}  // namespace
