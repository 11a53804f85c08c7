// Kill-on-close groups on POSIX. A member is made at spawn: in the forked child it becomes
// the leader of a new process group and, with the kill-on-close limit, asks for SIGKILL when
// its parent ends. Terminating the group kills each member's whole process group, so what a
// member started ends with it unless it left the group on purpose.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "native/posix_backend.hpp"
#include "native/exec_argv.hpp"
#include "platform/job.hpp"
#include "platform/window_style.hpp"

namespace platform::native {

HRESULT posix_backend::dwm_set_window_attribute(HWND, DWORD, const void*, DWORD) { return E_NOTIMPL; }

HANDLE posix_backend::create_job_object() {
    std::lock_guard lock(jobs_mutex_);
    const HANDLE job = next_job_++;
    jobs_[job] = job_record{};
    return job;
}

bool posix_backend::set_job_limit_flags(HANDLE job, DWORD limit_flags) {
    std::lock_guard lock(jobs_mutex_);
    auto it = jobs_.find(job);
    if (it == jobs_.end()) return false;
    // Only the limit the launcher asks for exists here; any other flag cannot be honoured.
    if ((limit_flags & ~JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE) != 0) return false;
    it->second.kill_on_close = (limit_flags & JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE) != 0;
    return true;
}

std::function<void()> posix_backend::job_member_setup(HANDLE job) {
    bool kill_on_close = false;
    {
        std::lock_guard lock(jobs_mutex_);
        auto it = jobs_.find(job);
        if (it == jobs_.end()) return {};
        kill_on_close = it->second.kill_on_close;
    }
    const pid_t parent = ::getpid();
    return [kill_on_close, parent] {
        ::setpgid(0, 0);
        if (kill_on_close) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have ended between the fork and the line above.
            if (::getppid() != parent) ::_exit(127);
        }
    };
}

bool posix_backend::assign_process_to_job(HANDLE job, std::uint32_t pid) {
    std::lock_guard lock(jobs_mutex_);
    auto it = jobs_.find(job);
    if (it == jobs_.end()) return false;
    const pid_t p = static_cast<pid_t>(pid);
    // A member leads its own process group, which job_member_setup made at spawn.
    if (p <= 1 || ::getpgid(p) != p) return false;
    it->second.members.insert(p);
    return true;
}

std::optional<job_start> posix_backend::start_in_job(HANDLE job, const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    const std::string& working_directory) {
    const auto setup = job_member_setup(job);
    exec_argv argv(program, arguments);
    // Closed by the exec; an errno arrives through it when the exec fails.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return std::nullopt;
    }
    if (child == 0) {
        if (setup) setup();
        if (working_directory.empty() || ::chdir(working_directory.c_str()) == 0) argv.exec();
        const int error = errno;
        [[maybe_unused]] auto w = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    const bool failed = ::read(report[0], &error, sizeof error) == sizeof error;
    ::close(report[0]);
    // The member stays this process's child, for the parent-death signal: a waiter reaps it.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (failed) return std::nullopt;
    return job_start{static_cast<std::uint32_t>(child), assign_process_to_job(job, static_cast<std::uint32_t>(child))};
}

bool posix_backend::terminate_job(HANDLE job, UINT) {
    std::set<int> members;
    {
        std::lock_guard lock(jobs_mutex_);
        auto it = jobs_.find(job);
        if (it == jobs_.end()) return false;
        members.swap(it->second.members);
    }
    // POSIX cannot impose the exit code; SIGKILL is the immediate end the group gives.
    for (int leader : members) ::killpg(leader, SIGKILL);
    return true;
}

void posix_backend::ensure_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            ::dup2(null_fd, fd);
            ::close(null_fd);
        }
    }
}

}  // namespace platform::native
