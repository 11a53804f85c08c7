/*
 * Answers a Windows-shaped backend interface with POSIX means: /proc for process lookup, fork and
 * exec for starting programs, the standard clocks for time, and fixed refusals where a desktop
 * would be needed. Listing processes and finding one process's path both pass through
 * read_program, which replaces a Wine loader with the Windows program it runs. Both ways of
 * starting a program use a close-on-exec pipe, where end of file without an errno means the exec
 * went through. File operations are forwarded to portable.
 */
#include "native/posix_backend.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <thread>
#include <system_error>

#include "native/exec_argv.hpp"
#include "native/wine_names.hpp"
#include "platform/error_text.hpp"
#include "platform/keyboard_tables.hpp"
#include "src/long_sleep.hpp"
#include "src/portable_files.hpp"

namespace platform::native {
namespace fs = std::filesystem;

DWORD posix_backend::window_thread_process(HWND, DWORD* process_id) {
    // The out value is set even though there is no window, so a caller that ignores the result
    // does not read an uninitialised id.
    if (process_id) *process_id = 0;
    return 0;
}

SHORT posix_backend::vk_key_scan(char ch) { return us_vk_key_scan(ch); }

UINT posix_backend::map_virtual_key(UINT code, UINT map_type) {
    // Only the virtual-key to scan-code direction is served; any other map type gives 0.
    return map_type == MAPVK_VK_TO_VSC ? us_scan_code(code) : 0;
}

HKL posix_backend::load_keyboard_layout(const std::u16string& layout_id, UINT) {
    return layout_id == u"00000409" ? EN_US_LAYOUT : 0;
}

DWORD posix_backend::current_thread_id() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

image posix_backend::capture_region(int, int, int, int) {
    throw capture_error("capture: no desktop is reachable (no display backend on this system)");
}

namespace {

// Gives an empty string when the file cannot be opened, as when the process has just ended.
std::string read_first_line(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}

// A NUL-separated /proc file (cmdline, environ) as its fields.
std::vector<std::string> read_nul_fields(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Empty arguments keep their place: "a", NUL, NUL, "b", NUL gives "a", "", "b", with no extra
    // field after the last NUL.
    std::vector<std::string> fields;
    std::string field;
    while (std::getline(in, field, '\0')) fields.push_back(field);
    return fields;
}

std::string environment_value(const std::vector<std::string>& environment, std::string_view key) {
    for (const auto& entry : environment) {
        // The '=' must follow the key directly, so HOME does not match HOMEDIR=/x. The size test
        // comes first so that the index is within the entry.
        if (entry.size() > key.size() && entry.compare(0, key.size(), key) == 0 && entry[key.size()] == '=') {
            return entry.substr(key.size() + 1);
        }
    }
    return {};
}

bool ends_with_exe(std::string_view s) {
    if (s.size() < 4) return false;
    std::string tail(s.substr(s.size() - 4));
    // Through unsigned char, because tolower is undefined for a negative char, which a non-ASCII
    // byte can be.
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".exe";
}

process_error error_of(const std::error_code& ec) {
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
        return process_error::access_denied;
    }
    return process_error::other;
}

struct program {
    std::string name;
    std::string path;  // empty when it cannot be read
    process_error error = process_error::none;
};

// For a program that Wine runs, the Windows program named on the loader's command line.
std::optional<program> wine_program(const fs::path& proc) {
    const auto arguments = read_nul_fields(proc / "cmdline");
    // The first argument ending in .exe is taken, since the loader's own name may come before it:
    // "wine", "C:\g\a.exe", "-x" picks the second.
    auto chosen = std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) { return ends_with_exe(a); });
    if (chosen == arguments.end()) return std::nullopt;
    program p;
    p.name = windows_file_name(*chosen);
    if (chosen->size() > 2 && (*chosen)[1] == ':') {
        // A drive path means something only within a Wine prefix, so the prefix comes from that
        // process's environment, not from ours. An unreadable environ leaves it empty.
        const auto environment = read_nul_fields(proc / "environ");
        std::string prefix = environment_value(environment, "WINEPREFIX");
        if (prefix.empty()) {
            const std::string home = environment_value(environment, "HOME");
            if (!home.empty()) prefix = home + "/.wine";
        }
        p.path = unix_path_of_windows_path(*chosen, prefix).value_or("");
    } else if (!chosen->empty() && (*chosen)[0] == '/') {
        p.path = *chosen;
    } else {
        // A relative name is resolved against the process's own working directory: /opt/g and
        // bin/../a.exe give /opt/g/a.exe.
        std::error_code ec;
        const auto cwd = fs::read_symlink(proc / "cwd", ec);
        if (!ec) p.path = (cwd / *chosen).lexically_normal().string();
    }
    // The name is kept without a path, so the process can still be listed.
    if (p.path.empty()) p.error = process_error::other;
    return p;
}

program read_program(std::uint32_t pid) {
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    const auto exe = fs::read_symlink(proc / "exe", ec);
    if (ec) {
        program p;
        std::error_code exists_ec;
        // The failed link read alone does not tell a process that has ended from one whose link is
        // closed to us; the missing /proc folder does.
        if (!fs::exists(proc, exists_ec)) {
            p.error = process_error::no_such_process;
            return p;
        }
        // A kernel thread has no executable: the process is there, its path is not.
        p.error = error_of(ec) == process_error::access_denied ? process_error::access_denied : process_error::other;
        // Still empty if the process ended after the check above, which processes() takes as a
        // sign to skip it.
        p.name = read_first_line(proc / "comm");
        return p;
    }
    // Without an .exe argument the loader itself is reported, like an ordinary program.
    if (is_wine_loader(exe.filename().string())) {
        if (auto windows = wine_program(proc)) return *windows;
    }
    return program{exe.filename().string(), exe.string(), process_error::none};
}

}  // namespace

std::optional<std::string> posix_backend::process_executable_path(std::uint32_t pid) {
    if (pid == 0) {
        set_last_process_error(process_error::no_such_process);
        return std::nullopt;
    }
    const program p = read_program(pid);
    if (p.path.empty()) {
        // An error is stored before each empty return, with other standing in when read_program
        // gave none.
        set_last_process_error(p.error == process_error::none ? process_error::other : p.error);
        return std::nullopt;
    }
    return p.path;
}

std::vector<process_info> posix_backend::processes() {
    std::vector<process_info> out;
    std::error_code ec;
    // With the error code passed in, a /proc that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are processes; this drops names such as "self" and keeps stoul
        // from meeting text it cannot parse.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        process_info info;
        info.pid = static_cast<std::uint32_t>(std::stoul(name));
        program p = read_program(info.pid);
        if (p.name.empty()) continue;  // ended while we looked
        info.name = std::move(p.name);
        // May be empty, as for a kernel thread; the entry is listed all the same.
        info.executable_path = std::move(p.path);
        out.push_back(std::move(info));
    }
    return out;
}

bool posix_backend::terminate_process(std::uint32_t pid, std::uint32_t) {
    // POSIX cannot impose an exit code; SIGKILL is the immediate end TerminateProcess gives.
    // It does not wait for the process to be gone.
    if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) {
        // These ids must not reach kill, where 0 means the caller's own process group and negative
        // values mean groups or everything: 4294967295 would become -1 in a 32-bit pid_t.
        set_last_process_error(process_error::no_such_process);
        return false;
    }
    if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) return true;
    set_last_process_error(errno == ESRCH   ? process_error::no_such_process
                           : errno == EPERM ? process_error::access_denied
                                            : process_error::other);
    return false;
}

namespace {

// What the forked children of a detached start tell the parent: the grandchild's pid, or the
// errno of the step that failed. One write of one record is atomic on a pipe, so the two
// children's reports never mix, whichever comes first.
struct start_report {
    std::int64_t tag = 0;  // start_pid or start_errno
    std::int64_t value = 0;
};
constexpr std::int64_t start_pid = 1;
constexpr std::int64_t start_errno = 2;

void send_report(int fd, std::int64_t tag, std::int64_t value) {
    const start_report r{tag, value};
    // The result is dropped because the child has no other way to report. If neither a pid nor an
    // errno arrives, the parent falls back to its general message.
    [[maybe_unused]] auto w = ::write(fd, &r, sizeof r);
}

}  // namespace

std::optional<std::uint32_t> posix_backend::start_detached(const std::string& program,
                                                           const std::vector<std::string>& arguments,
                                                           const std::string& working_directory) {
    // Double fork: the program is re-parented to init, so no zombie is left to reap. The
    // report pipe closes on the exec, so its end tells the parent the start is over.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        set_last_start_error(system_error_text(errno));
        return std::nullopt;
    }
    // Allocating in the child could deadlock if another thread held the heap lock at the moment of
    // the fork.
    exec_argv argv(program, arguments);

    const pid_t child = ::fork();
    if (child < 0) {
        // Saved first, because the closes below may overwrite errno.
        const int failure = errno;
        ::close(report[0]);
        ::close(report[1]);
        set_last_start_error(system_error_text(failure));
        return std::nullopt;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // The middle child leads the new session, so the grandchild does not, and cannot gain a
        // controlling terminal by opening one.
        const pid_t grandchild = ::fork();
        // The middle child leaves at once through _exit, so the parent's exit handlers and
        // buffered output do not run a second time.
        if (grandchild != 0) {
            if (grandchild < 0) send_report(report[1], start_errno, errno);
            else send_report(report[1], start_pid, grandchild);
            ::_exit(0);
        }
        // Done in the grandchild, so the caller's own working directory stays as it is.
        if (!working_directory.empty() && ::chdir(working_directory.c_str()) != 0) {
            send_report(report[1], start_errno, errno);
            ::_exit(127);
        }
        argv.exec();
        send_report(report[1], start_errno, errno);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    // Reaps only the middle child, which ends right after the second fork; the program itself is
    // not waited for.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::int64_t pid = -1;
    int failure = 0;
    // Reads to the end because the two reports may come in either order. The parent's write end
    // had to be closed first, or the end would never come.
    for (;;) {
        start_report r;
        const ssize_t got = ::read(report[0], &r, sizeof r);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof r)) break;
        if (r.tag == start_pid) pid = r.value;
        if (r.tag == start_errno) failure = static_cast<int>(r.value);
    }
    ::close(report[0]);
    // The errno outranks the pid: if grandchild 4321 fails its exec with ENOENT, both are reported
    // and the start still counts as failed.
    if (failure != 0) {
        set_last_start_error(system_error_text(failure));
        return std::nullopt;
    }
    if (pid <= 0) {
        set_last_start_error("the program could not be started");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(pid);
}

// True means that xdg-open was started, not that it managed to open the URI.
bool posix_backend::open_uri(const std::string& uri) { return start_detached("xdg-open", {uri}, {}).has_value(); }

std::optional<int> posix_backend::start_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
    // A close-on-exec pipe tells a failed exec (its errno) from a program that ran and ended.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    exec_argv argv(program, arguments);

    // One fork is enough here: the program must stay our direct child for waitpid to give its exit
    // status.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(report[0]);
        argv.exec();
        const int failure = errno;
        [[maybe_unused]] auto w = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    int exec_errno = 0;
    ssize_t got = 0;
    do {
        // Blocks until the exec closes the child's write end, which reads as 0 bytes, or until a
        // whole errno arrives.
        got = ::read(report[0], &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    pid_t waited = 0;
    do {
        // Waits without a time limit, and also after a failed exec, so that no zombie remains.
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A program that itself exits with 127 yields 127, while a failed exec yields nothing,
    // although that child exits with 127 too.
    if (got == static_cast<ssize_t>(sizeof exec_errno) || waited != child) return std::nullopt;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The shell's convention: death by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::nullopt;
}

double posix_backend::time_now() {
    using namespace std::chrono;
    // Wall-clock time, which can jump when the system clock is set; measure intervals with
    // monotonic().
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double posix_backend::monotonic() {
    using namespace std::chrono;
    // The starting point is arbitrary, so only differences between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void posix_backend::sleep(double seconds) { detail::sleep_saturated(seconds); }

std::string posix_backend::format_local_time(double epoch_seconds, const std::string& format) {
    // Floor, because a plain cast rounds toward zero: -0.5 must become -1, the second it lies in,
    // not 0.
    const auto t = static_cast<std::time_t>(std::floor(epoch_seconds));
    std::tm parts{};
    ::localtime_r(&t, &parts);
    char buffer[256];
    // strftime returns 0 when the text and its null do not fit in the 256 bytes, so a longer
    // result comes back as an empty string.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
    return std::string(buffer, n);
}

}  // namespace platform::native

namespace platform::native {

std::error_code posix_backend::restrict_to_owner(const std::filesystem::path& file) {
    return portable::restrict_to_owner(file);
}

std::error_code posix_backend::replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return portable::replace_file(from, to);
}

std::error_code posix_backend::copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) {
    return portable::copy_access(model, fresh);
}

std::error_code posix_backend::flush_to_disk(const std::filesystem::path& file_or_folder) {
    return portable::flush_to_disk(file_or_folder);
}

std::uint32_t posix_backend::current_process_id() { return portable::current_process_id(); }

bool posix_backend::process_running(std::uint32_t pid) { return portable::process_running(pid); }

}  // namespace platform::native

namespace platform::native {

// No code-signing check on this system: every file is refused.
bool posix_backend::code_signing_available() { return false; }
bool posix_backend::verify_code_signature(const std::filesystem::path&, const std::string&) { return false; }

}  // namespace platform::native
