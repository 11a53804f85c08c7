// The roads' main. The engine finds the game's folder by the process name ArkAscended.exe,
// which is one name on the whole machine, so each run of the roads goes into namespaces of
// its own: a PID namespace (its /proc shows only its own game, and everything in it ends
// when the run ends, however it ends), a network namespace (X's abstract sockets and the
// remote control's loopback are its own) and a mount namespace. Xvfb -displayfd takes the
// first display whose abstract socket is free in its network, so in every run the first
// server is :0, and it also unlinks and binds /tmp/.X11-unix/X0 and writes its compiled
// keymap to /var/lib/xkb/server-0.xkm, names that are one on the machine: the mount
// namespace gives those two folders, and nothing else, private copies. The rest of /tmp
// stays as it is, for a checkout, a build folder or an engine that lies under it. Where
// namespaces are refused, the runs take one lock on the machine and play one at a time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "road.hpp"

namespace fs = std::filesystem;

namespace {

int status_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int run_and_wait(std::vector<std::string> args, bool quiet, const char* run_folder = nullptr) {
    const pid_t parent = ::getpid();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // unshare ends when we do; its --kill-child then ends the namespace's first process,
        // and with it every process in the namespace.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        if (run_folder != nullptr) ::setenv(practice::namespace_variable, run_folder, 1);
        if (quiet) {
            ::close(1);
            ::close(2);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status_code(status);
}

std::vector<std::string> unshare_command() {
    return {"unshare", "--pid", "--fork", "--mount-proc", "--net", "--kill-child", "--"};
}

// The X servers' folders that are one on the machine, each with its private copy under the
// run's folder. The keymaps' folder is missing where the server keeps them in /tmp.
struct x_place {
    const char* shared;
    const char* private_name;
    fs::perms mode;
    bool made_when_missing;  // as an X server makes it
};
constexpr x_place x_places[] = {
    {"/tmp/.X11-unix", "X11-unix", fs::perms::all | fs::perms::sticky_bit, true},
    {"/var/lib/xkb", "xkb", fs::perms::owner_all, false},
};

// In the namespace, before anything starts: binds each private folder over the shared one.
bool bind_x_places(const fs::path& run_folder) {
    for (const auto& place : x_places) {
        std::error_code ec;
        const fs::path mine = run_folder / place.private_name;
        fs::create_directory(mine, ec);
        fs::permissions(mine, place.mode, ec);
        if (ec) {
            std::cerr << "the roads' namespace could not make " << mine << ": " << ec.message() << std::endl;
            return false;
        }
        if (!fs::is_directory(place.shared, ec)) {
            if (!place.made_when_missing) continue;
            fs::create_directory(place.shared, ec);
            fs::permissions(place.shared, place.mode, ec);
        }
        if (::mount(mine.c_str(), place.shared, nullptr, MS_BIND, nullptr) != 0) {
            std::cerr << "the roads' namespace could not have its own " << place.shared << ": " << std::strerror(errno)
                      << std::endl;
            return false;
        }
    }
    return true;
}

// The namespace's first process: it takes the orphans in (a game that the stand-in link handler
// started again, once its shell is gone) and reaps them, so none lingers as a zombie under the
// game's name; the roads run in its one child.
int be_first_process(int argc, char** argv) {
    const pid_t roads = ::fork();
    if (roads < 0) return 1;
    if (roads == 0) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_IGN);
    for (;;) {
        int status = 0;
        const pid_t ended = ::wait(&status);
        if (ended == roads) return status_code(status);
        if (ended < 0 && errno != EINTR) return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (const char* run_folder = std::getenv(practice::namespace_variable); run_folder != nullptr && ::getpid() == 1) {
        if (!bind_x_places(run_folder)) return 1;
        return be_first_process(argc, argv);
    }
    const char* no_namespace = std::getenv("QV_PRACTICE_NO_NAMESPACE");  // set: the fallback, as where refused
    if (!listing && (no_namespace == nullptr || *no_namespace == '\0')) {
        std::vector<std::string> probe = unshare_command();
        probe.push_back("true");
        if (run_and_wait(probe, true) == 0) {
            std::string pattern = (fs::temp_directory_path() / "qv_roads_XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) {
                std::vector<std::string> command = unshare_command();
                command.push_back(fs::canonical("/proc/self/exe").string());
                for (int i = 1; i < argc; ++i) command.push_back(argv[i]);
                const int code = run_and_wait(command, false, pattern.c_str());
                std::error_code ec;
                fs::remove_all(pattern, ec);
                return code;
            }
        }
        std::cerr << "namespaces are refused here: the roads run one at a time" << std::endl;
    }
    int lock = -1;
    if (!listing) {
        // In /tmp whatever TMPDIR says: the process name it guards is one on the machine.
        lock = ::open("/tmp/practice_roads.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock >= 0) ::flock(lock, LOCK_EX);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    if (lock >= 0) ::close(lock);
    return code;
}
