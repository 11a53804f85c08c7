// The engine's start on POSIX. One pipe takes the child's standard output and standard error;
// its standard input is /dev/null. Every descriptor of ours is close-on-exec, so the child and
// what it starts hold only the write end: the read end reaches its end of file once they all
// have ended. The child is reaped by the exit poll, or by a waiter once nobody holds it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "native/exec_argv.hpp"
#include "native/posix_backend.hpp"
#include "platform/error_text.hpp"

namespace platform::native {
namespace {

class posix_piped_child : public piped_child {
public:
    posix_piped_child(pid_t pid, int read_fd, bool joined) : pid_(pid), fd_(read_fd), joined_(joined) {}
    ~posix_piped_child() override {
        ::close(fd_);
        std::lock_guard l(mutex_);
        if (!code_) {
            const pid_t pid = pid_;
            std::thread([pid] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }
    std::uint32_t pid() const override { return static_cast<std::uint32_t>(pid_); }
    bool joined() const override { return joined_; }
    long read(char* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return static_cast<long>(n);
            if (errno != EINTR) return -1;
        }
    }
    std::optional<int> exit_code() override {
        std::lock_guard l(mutex_);
        if (code_) return code_;
        int status = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid_, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == pid_) {
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        } else if (got < 0) {
            code_ = -1;  // reaped elsewhere: it has ended all the same
        }
        return code_;
    }
    bool terminate() override {
        std::lock_guard l(mutex_);
        if (code_) return false;  // reaped: the id may belong to another process by now
        return ::kill(pid_, SIGKILL) == 0;
    }

private:
    const pid_t pid_;
    const int fd_;
    const bool joined_;
    std::mutex mutex_;
    std::optional<int> code_;
};

}  // namespace

piped_spawn posix_backend::spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                                       const std::string& working_directory) {
    const auto setup = job != 0 ? job_member_setup(job) : std::function<void()>{};
    exec_argv argv(program, arguments);
    int output[2];
    int report[2];  // closed by the exec; an errno arrives through it when the exec fails
    if (::pipe2(output, O_CLOEXEC) != 0) return {nullptr, system_error_text(errno)};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(output[0]);
        ::close(output[1]);
        return {nullptr, system_error_text(error)};
    }
    const int null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const auto close_all = [&] {
        for (int fd : {output[0], output[1], report[0], report[1], null_input})
            if (fd >= 0) ::close(fd);
    };
    if (null_input < 0) {
        const int error = errno;
        close_all();
        return {nullptr, system_error_text(error)};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        close_all();
        return {nullptr, system_error_text(error)};
    }
    if (child == 0) {
        if (setup) setup();
        // dup2 leaves the copies open across the exec; the originals close with it.
        int error = 0;
        if (::dup2(null_input, 0) < 0 || ::dup2(output[1], 1) < 0 || ::dup2(output[1], 2) < 0) error = errno;
        if (error == 0 && !working_directory.empty() && ::chdir(working_directory.c_str()) != 0) error = errno;
        if (error == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            argv.exec();
            error = errno;
        }
        [[maybe_unused]] auto w = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(report[1]);
    ::close(null_input);
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == sizeof error) {
        ::close(output[0]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return {nullptr, system_error_text(error)};
    }
    const bool joined = job != 0 && assign_process_to_job(job, static_cast<std::uint32_t>(child));
    return {std::make_shared<posix_piped_child>(child, output[0], joined), {}};
}

}  // namespace platform::native
