// Kill-on-close groups on POSIX. A member is made at spawn: in the forked child it becomes
// the leader of a new process group and, with the kill-on-close limit, asks for SIGKILL when
// its parent ends. Terminating the group kills each member's whole process group, so what a
// member started ends with it unless it left the group on purpose. A group id is the leader's
// process id: once the leader is reaped and the group empty, the id may be given to a process
// of another program, so each member's id is held by a pidfd and an empty group is not signalled.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "native/posix_backend.hpp"
#include "native/exec_argv.hpp"
#include "platform/job.hpp"
#include "platform/window_style.hpp"

namespace platform::native {

HRESULT posix_backend::dwm_set_window_attribute(HWND, DWORD, const void*, DWORD) { return E_NOTIMPL; }

namespace {

// The fields of /proc/<pid>/stat after the command name: the process group and the start time.
struct stat_fields {
    long group = -1;
    unsigned long long start_time = 0;
};

std::optional<stat_fields> read_stat(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime cutime
    // cstime priority nice num_threads itrealvalue starttime
    std::string field;
    stat_fields out;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i == 5) out.group = std::strtol(field.c_str(), nullptr, 10);
        if (i == 22) out.start_time = std::strtoull(field.c_str(), nullptr, 10);
    }
    return out;
}

// Whether any process (a zombie too) is still in the group.
bool group_has_processes(int group) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return true;  // cannot tell: the held id is still ours to signal
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        const char* name = entry->d_name;
        if (name[0] < '0' || name[0] > '9') continue;
        const auto fields = read_stat(name);
        if (fields && fields->group == group) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

}  // namespace

posix_backend::~posix_backend() {
    for (auto& [job, record] : jobs_)
        for (auto& [leader, member] : record.members)
            if (member.pidfd >= 0) ::close(member.pidfd);
}

int posix_backend::signal_group(int group, int signal) { return ::killpg(group, signal); }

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
    // Members whose groups have ended hold nothing worth their descriptors.
    auto& members = it->second.members;
    for (auto m = members.begin(); m != members.end();) {
        if (m->second.pidfd >= 0 && !group_has_processes(m->first)) {
            ::close(m->second.pidfd);
            m = members.erase(m);
        } else {
            ++m;
        }
    }
    group_member member;
    member.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, p, 0));
    if (const auto fields = read_stat(std::to_string(p))) member.start_time = fields->start_time;
    if (auto old = members.find(p); old != members.end() && old->second.pidfd >= 0) ::close(old->second.pidfd);
    members[p] = member;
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
    // Joined before the waiter can reap it, while its id is surely its own.
    const bool joined = !failed && assign_process_to_job(job, static_cast<std::uint32_t>(child));
    // The member stays this process's child, for the parent-death signal: a waiter reaps it.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (failed) return std::nullopt;
    return job_start{static_cast<std::uint32_t>(child), joined};
}

bool posix_backend::terminate_job(HANDLE job, UINT) {
    std::map<int, group_member> members;
    {
        std::lock_guard lock(jobs_mutex_);
        auto it = jobs_.find(job);
        if (it == jobs_.end()) return false;
        members.swap(it->second.members);
    }
    // POSIX cannot impose the exit code; SIGKILL is the immediate end the group gives.
    for (const auto& [leader, member] : members) {
        if (member.pidfd >= 0) {
            // The held id is ours; what is left of the group (the leader may have ended) ends.
            if (group_has_processes(leader)) signal_group(leader, SIGKILL);
            ::close(member.pidfd);
        } else {
            // No pidfd (an old kernel): only while the leader itself is there is the id surely
            // its group's; a group that outlived its leader cannot be told from a newer one.
            const auto now = read_stat(std::to_string(leader));
            if (now && now->start_time == member.start_time && now->group == leader) signal_group(leader, SIGKILL);
        }
    }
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
