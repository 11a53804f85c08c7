// The roads' main. The engine finds the game's folder by the process name ArkAscended.exe,
// which is one name on the whole machine, so each run of the roads goes into namespaces of
// its own: a PID namespace (its /proc shows only its own game, and everything in it ends
// when the run ends, however it ends), a network namespace (X's abstract sockets and the
// remote control's loopback are its own) and a private /tmp (Xvfb's display locks hold PIDs,
// which mean nothing across PID namespaces). Where namespaces are refused, the runs take one
// lock on the machine and play one at a time.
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

int run_and_wait(std::vector<std::string> args, bool quiet, const char* real_tmp = nullptr) {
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
        if (real_tmp != nullptr) ::setenv(practice::namespace_variable, real_tmp, 1);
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

// Removes the namespace's /tmp once the run is over, unless a failed road kept its folder there.
void tidy(const fs::path& real_tmp) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(real_tmp, ec)) {
        if (entry.path().filename().string().rfind("qv_practice_", 0) == 0) return;
    }
    fs::remove_all(real_tmp, ec);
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
    if (const char* real_tmp = std::getenv(practice::namespace_variable); real_tmp != nullptr && ::getpid() == 1) {
        if (::mount(real_tmp, "/tmp", nullptr, MS_BIND, nullptr) != 0) {
            std::cerr << "the roads' namespace could not have its own /tmp: " << std::strerror(errno) << std::endl;
            return 1;
        }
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
                tidy(pattern);
                return code;
            }
        }
        std::cerr << "namespaces are refused here: the roads run one at a time" << std::endl;
    }
    int lock = -1;
    if (!listing) {
        lock = ::open((fs::temp_directory_path() / "practice_roads.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock >= 0) ::flock(lock, LOCK_EX);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    if (lock >= 0) ::close(lock);
    return code;
}
