#pragma once
// What an end-to-end test stands on: its own Xvfb on a free display, optionally a window
// manager, and programs started on it that are stopped and reaped when the test ends.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace x11_test {

using namespace std::chrono_literals;

// Polls the condition with short real sleeps until it holds or the limit passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms);

// The display's window manager takes windows in: a probe window mapped now gets its WM_STATE.
bool manager_ready(const std::string& display, std::chrono::milliseconds limit = 500ms);

// A started program: SIGTERM, then SIGKILL, and reaped when it goes out of scope.
class child {
public:
    struct options {
        std::vector<std::string> argv;   // argv[0] is the file to run
        std::string shown_name;          // what the program sees as argv[0], when not the file
        std::vector<std::string> env;    // added to (or replacing in) our environment
        bool pipe_stdio = false;         // stdin and stdout become pipes to us
        bool quiet = false;              // its stdout and stderr go nowhere
    };
    explicit child(const options& o);
    ~child();
    child(child&& other) noexcept;
    child& operator=(child&&) = delete;
    child(const child&) = delete;

    pid_t pid() const { return pid_; }
    bool running();                       // not yet ended (reaps it when it has)
    std::optional<int> wait(std::chrono::milliseconds limit);  // exit status
    void stop();
    std::string read_line(std::chrono::milliseconds limit);     // from its stdout
    std::string read_all(std::chrono::milliseconds limit);
    void close_stdin();

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::optional<int> status_;
    std::string buffered_;
};

// Xvfb at the size (24-bit), on the display number it picks; `display` gets ":N".
child start_xvfb(int width, int height, std::chrono::seconds limit, std::string& display);


struct window_options {
    std::string title = "ARK: Survival Ascended";
    int x = 100, y = 100, width = 320, height = 200;
    bool iconic = false;
    bool unmapped = false;        // created but never shown
    bool with_pid = true;
    std::string shown_name = {};  // argv[0] the program sees
    std::filesystem::path program = {};  // default: the test window program
    unsigned long owner = 0;      // a dialog of this window
    int panel_bottom = 0;         // a task bar keeping this many rows at the screen's bottom
};

class test_window;

class x_session {
public:
    explicit x_session(bool window_manager);
    ~x_session();
    x_session(const x_session&) = delete;
    x_session& operator=(const x_session&) = delete;

    const std::string& display() const { return display_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::vector<std::string> env() const;  // DISPLAY and a private home for started programs
    test_window open_window(const window_options& o);
    child start(std::vector<std::string> argv, bool pipe_stdio = false);
    void kill_server();
    // The server stops answering (and takes up again), as a hung one would.
    void pause_server();
    void resume_server();

private:
    std::filesystem::path folder_;
    std::optional<child> server_;
    std::optional<child> manager_;
    std::string display_;
    int window_count_ = 0;
};

class test_window {
public:
    test_window(child process, std::filesystem::path log);
    pid_t pid() const { return process_.pid(); }
    child& process() { return process_; }
    std::vector<std::string> log() const;
    // Waits until the log has a line that starts with the text.
    bool wait_for_line(const std::string& prefix, std::chrono::milliseconds limit = 5000ms) const;
    // Waits until the log holds at least n lines after "ready" and returns them.
    std::vector<std::string> events(std::size_t n, std::chrono::milliseconds limit = 5000ms) const;

private:
    child process_;
    std::filesystem::path log_;
};

std::filesystem::path test_window_program();

}  // namespace x11_test
