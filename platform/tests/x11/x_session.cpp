/*
 * Runs real programs for the end-to-end tests and follows them through exit status, pipes and log
 * files. A child forks and execs one program and owns its pid and pipe ends. The session keeps the
 * server, the optional window manager and a private folder, and gives the programs it starts its
 * own DISPLAY and home. It starts the server first, since the manager needs a display, and ends it
 * after the manager. open_window returns once the program has logged that it is ready, and
 * test_window reads that log afresh on each poll.
 */
#include "x_session.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace x11_test {
namespace fs = std::filesystem;

// The condition is tested before the clock, so it runs at least once even with a limit of zero. A
// slow condition can overrun the limit, as the time is only looked at between calls.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

fs::path test_window_program() { return QV_TEST_WINDOW_PROGRAM; }

// --- child ---

child::child(const options& o) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Only the part before '=' is compared: an inherited DISPLAY=:0 is dropped when the
        // options bring DISPLAY=:5, so the program doesn't find two entries for one name.
        for (const auto& mine : o.env) replaced = replaced || mine.substr(0, mine.find('=')) == key;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), o.env.begin(), o.env.end());
    std::vector<std::string> args = o.argv;
    if (!o.shown_name.empty()) args[0] = o.shown_name;
    std::vector<char*> argv, envp;
    // These arrays point into the strings of args and env, which must not change until the exec.
    // They are built before the fork because allocating memory in the new process could hang on a
    // lock another thread held.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The path comes from the options, not from args, so a shown name changes what the program
    // sees and not which file runs.
    const std::string file = o.argv.at(0);

    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    // Close-on-exec keeps the parent's pipe ends out of the program; otherwise it would hold the
    // write end of its own stdin and never see it end. The copies dup2 makes on 0 and 1 lack the
    // flag and stay open.
    if (o.pipe_stdio && (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec. The program ends with the test,
        // however the test ends (a time-out's SIGKILL included).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal doesn't come if the parent ended before prctl was called; a changed
        // parent pid reveals that case.
        if (::getppid() != parent) ::_exit(127);
        if (o.pipe_stdio) {
            ::dup2(in_pipe[0], 0);
            ::dup2(out_pipe[1], 1);
        } else {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) ::dup2(null, 0);
            if (null >= 0 && o.quiet) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
        }
        ::setpgid(0, 0);
        ::execve(file.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (o.pipe_stdio) {
        ::close(in_pipe[0]);
        ::close(out_pipe[1]);
        to_child_ = in_pipe[1];
        from_child_ = out_pipe[0];
    }
}

// The source gives up its pid and descriptors, so its destructor neither stops the program nor
// closes the pipes the new object now owns.
child::child(child&& other) noexcept
    : pid_(other.pid_), to_child_(other.to_child_), from_child_(other.from_child_), status_(other.status_),
      buffered_(std::move(other.buffered_)) {
    other.pid_ = -1;
    other.to_child_ = other.from_child_ = -1;
}

child::~child() {
    stop();
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
}

bool child::running() {
    // Once the program is reaped its pid may go to another process, so a stored status ends the
    // matter here. stop relies on this to signal only its own program.
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

std::optional<int> child::wait(std::chrono::milliseconds limit) {
    eventually([this] { return !running(); }, limit);
    if (!status_) return std::nullopt;
    // A program ended by a signal gives 128 plus its number, as in a shell: SIGTERM, 15, gives
    // 143. A failed exec shows up as 127.
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
}

void child::stop() {
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    // SIGTERM leaves the program two seconds to end by itself; the second wait reaps it after
    // SIGKILL.
    if (!wait(2000ms)) {
        ::kill(pid_, SIGKILL);
        wait(2000ms);
    }
}

void child::close_stdin() {
    if (to_child_ >= 0) ::close(to_child_);
    // The -1 keeps the destructor from closing the descriptor again, when its number may belong to
    // another file.
    to_child_ = -1;
}

// Bytes past the newline stay in buffered_ for the next call: after reading "a\nb" it returns "a"
// and keeps "b". Time-out, end of output and a blank line all return an empty string, and an
// unfinished line stays buffered.
std::string child::read_line(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (buffered_.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || from_child_ < 0) return {};
        pollfd fd{from_child_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
        char chunk[4096];
        const auto n = ::read(from_child_, chunk, sizeof chunk);
        if (n <= 0) return {};
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
    const auto end = buffered_.find('\n');
    std::string line = buffered_.substr(0, end);
    buffered_.erase(0, end + 1);
    return line;
}

// Collects until the program closes its stdout or the limit passes, starting with what read_line
// left over. A program that stays silent but open costs the whole limit.
std::string child::read_all(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (from_child_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{from_child_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[4096];
        const auto n = ::read(from_child_, chunk, sizeof chunk);
        if (n <= 0) break;
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
    return std::exchange(buffered_, {});
}

// --- session ---

// Xvfb at the size, on the display number it chooses and tells through -displayfd.
child start_xvfb(int width, int height, std::chrono::seconds limit, std::string& display) {
    int ready[2];
    // Plain pipe, without close-on-exec: the write end has to survive the exec under the number
    // given to -displayfd.
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    child server(child::options{{"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                                 "-noreset"},
                                {},
                                {},
                                false,
                                true});
    ::close(ready[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{ready[0], POLLIN, 0};
        // Short polls bring the loop back to its deadline even when nothing arrives.
        if (::poll(&fd, 1, 200) <= 0) continue;
        char chunk[32];
        const auto n = ::read(ready[0], chunk, sizeof chunk);
        // Our copy of the write end is closed, so a server that ends early gives end of file here
        // instead of using up the limit.
        if (n <= 0) break;
        number.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(ready[0]);
    // Only the newline proves the number complete; a read could deliver the 1 of 12 alone. On the
    // throw, server goes out of scope and is stopped.
    if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start (is it installed?)");
    // "99\n" becomes ":99".
    display = ":" + number.substr(0, number.find('\n'));
    return server;
}

// The manager names itself before it handles requests; it is ready once it takes a window
// in: a probe window mapped now gets its WM_STATE from the manager.
bool manager_ready(const std::string& display, std::chrono::milliseconds limit) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    const Atom wm_state = XInternAtom(d, "WM_STATE", False);
    Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    XSync(d, False);
    const bool managed = eventually(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool has = XGetWindowProperty(d, probe, wm_state, 0, 2, False, wm_state, &type, &format, &items,
                                                &after, &data) == Success &&
                             items > 0;
            if (data) XFree(data);
            return has;
        },
        limit);
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return managed;
}


x_session::x_session(bool window_manager) {
    std::string pattern = (fs::temp_directory_path() / "qv_e2e_XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = fs::canonical(pattern);
    fs::create_directories(folder_ / "home");

    // Xvfb picks a free display itself and writes its number once it accepts connections.
    server_.emplace(start_xvfb(2560, 1440, 10s, display_));

    if (window_manager) {
        // env() reads display_, so this has to follow the start of the server.
        manager_.emplace(child::options{{"/usr/bin/openbox", "--sm-disable"}, {}, env(), false, true});
        if (!eventually([this] { return manager_ready(display_); }, 10s)) {
            throw std::runtime_error("the window manager did not start");
        }
    }
}

x_session::~x_session() {
    // A server still paused would not act on SIGTERM, and stop would wait its two seconds before
    // SIGKILL.
    resume_server();
    manager_.reset();
    server_.reset();
    std::error_code ec;
    // With the error code, a failed removal doesn't throw out of the destructor.
    fs::remove_all(folder_, ec);
}

std::vector<std::string> x_session::env() const {
    return {"DISPLAY=" + display_, "HOME=" + (folder_ / "home").string(),
            "XDG_CONFIG_HOME=" + (folder_ / "home" / ".config").string(),
            "XDG_CACHE_HOME=" + (folder_ / "home" / ".cache").string()};
}

child x_session::start(std::vector<std::string> argv, bool pipe_stdio) {
    return child(child::options{std::move(argv), {}, env(), pipe_stdio, false});
}

// Emptying the optional stops the server, and later pause, resume and teardown calls then find
// nothing to do.
void x_session::kill_server() { server_.reset(); }

void x_session::pause_server() {
    // A paused server still counts as running, since waitpid isn't asked to report stops, so
    // resume_server gets past the same check.
    if (server_ && server_->running()) ::kill(server_->pid(), SIGSTOP);
}

void x_session::resume_server() {
    if (server_ && server_->running()) ::kill(server_->pid(), SIGCONT);
}

test_window x_session::open_window(const window_options& o) {
    // The counter gives each window its own log (window_1.log, window_2.log), so one window's
    // ready line can't pass for another's.
    const fs::path log = folder_ / ("window_" + std::to_string(++window_count_) + ".log");
    std::vector<std::string> argv{(o.program.empty() ? test_window_program() : o.program).string(),
                                  "--log",
                                  log.string(),
                                  "--title",
                                  o.title,
                                  "--x",
                                  std::to_string(o.x),
                                  "--y",
                                  std::to_string(o.y),
                                  "--w",
                                  std::to_string(o.width),
                                  "--h",
                                  std::to_string(o.height)};
    if (o.iconic) argv.push_back("--iconic");
    if (o.unmapped) argv.push_back("--unmapped");
    if (!o.with_pid) argv.push_back("--no-pid");
    if (o.owner != 0) argv.insert(argv.end(), {"--owner", std::to_string(o.owner)});
    if (o.panel_bottom > 0) argv.insert(argv.end(), {"--panel-bottom", std::to_string(o.panel_bottom)});
    test_window w(child(child::options{argv, o.shown_name, env(), false, true}), log);
    // If this throws, w is destroyed and its program stopped with it.
    if (!w.wait_for_line("ready", 10s)) throw std::runtime_error("the test window did not come up");
    return w;
}

// --- window ---

test_window::test_window(child process, fs::path log) : process_(std::move(process)), log_(std::move(log)) {}

// A log that can't be opened yet reads as no lines, so waiting may begin before the program has
// created it.
std::vector<std::string> test_window::log() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool test_window::wait_for_line(const std::string& prefix, std::chrono::milliseconds limit) const {
    return eventually(
        [&] {
            for (const auto& line : log()) {
                if (line.rfind(prefix, 0) == 0) return true;
            }
            return false;
        },
        limit);
}

std::vector<std::string> test_window::events(std::size_t n, std::chrono::milliseconds limit) const {
    std::vector<std::string> after_ready;
    eventually(
        [&] {
            // Each poll reads the log from the start, so lines of the last round must go or they
            // would count twice.
            after_ready.clear();
            bool seen_ready = false;
            for (const auto& line : log()) {
                if (seen_ready) after_ready.push_back(line);
                // Set after the push, so the ready line itself is left out: "ready", "a", "b"
                // gives "a" and "b".
                seen_ready = seen_ready || line == "ready";
            }
            return after_ready.size() >= n;
        },
        limit);
    // At the time-out this holds fewer than n lines, so callers have to check the size.
    return after_ready;
}

}  // namespace x11_test
