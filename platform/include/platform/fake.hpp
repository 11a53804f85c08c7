#pragma once
// An in-memory desktop for tests: windows, a scripted screen, clipboard, processes, a
// keyboard, and a virtual clock whose sleeps advance time at once. Every input call and
// every sleep is recorded in order.
//
//   auto& desk = platform::fake::install();   // fresh desktop for this test
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <condition_variable>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.hpp"

namespace platform::fake {

struct window_spec {
    std::string title;  // UTF-8
    RECT rect{0, 0, 2560, 1440};
    bool visible = true;
    DWORD process_id = 4242;
    DWORD thread_id = 7;
};

enum class event_kind {
    post_message,
    send_message,
    key_event,        // keybd_event
    send_input,       // one record of SendInput
    mouse_event,
    set_foreground,
    sleep,
    load_layout,
    set_clipboard,
    open_uri,
    start_process,
    terminate_process,
    send_message_timeout,
    dwm_attribute,     // hwnd, data = attribute, flags = a 4-byte value
    set_window_pos,    // hwnd, flags, dx/dy = x/y
    job_create,        // data = the job handle
    job_limit,         // data = the job handle, flags = limit flags
    job_assign,        // data = the job handle, pid
    job_terminate,     // data = the job handle, flags = exit code
    set_brightness,    // data = the monitor handle, flags = the value written
    release_monitor,   // data = the monitor handle
    read_clipboard,    // text = what was read; flags = 1 when the read failed
    empty_clipboard,   // flags = 1 when the clipboard could not be opened
    start_and_wait,    // text = program, arguments; seconds = how long it ran; flags = 1 when it could not start
    show_window,       // hwnd, flags = the command
    spawn_piped,       // text = program, arguments, folder; data = the job handle, flags = CREATE_NO_WINDOW
    register_hotkey,   // hwnd, data = the id, flags = the modifiers, vk = the virtual key
    set_window_long,   // hwnd, data = the index, flags = the value
    display_affinity,  // hwnd, flags = the affinity
    verify_signature,  // text = the file, arguments = {the publisher}; flags = 1 when it passed
};

struct event {
    event_kind kind{};
    double at = 0;  // monotonic time of the call
    HWND hwnd = 0;
    UINT msg = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    BYTE vk = 0;
    BYTE scan = 0;
    DWORD flags = 0;
    ULONG_PTR extra = 0;
    LONG dx = 0;
    LONG dy = 0;
    DWORD data = 0;
    DWORD input_type = 0;
    int record_size = 0;
    double seconds = 0;
    std::string text;  // URI, clipboard text, program, layout id
    std::vector<std::string> arguments;
    std::string folder;  // start_process and spawn_piped: the working folder asked for
    std::uint32_t pid = 0;
    UINT timeout_ms = 0;  // send_message_timeout
    HWND insert_after = 0;  // set_window_pos
};

// The engine a spawn_piped started on the fake desktop: its output is what the test writes,
// and it ends when the test ends it or the desktop terminates it (its process or its group).
class scripted_child : public piped_child {
public:
    scripted_child(std::uint32_t pid, bool joined) : pid_(pid), joined_(joined) {}
    void write(std::string bytes);  // more output, one read's worth
    void exit(int code);            // the process ends; the output stays open while others hold it
    void close_output();            // the last holder of the output ends
    void finish(int code) {
        exit(code);
        close_output();
    }
    int terminations() const;

    std::uint32_t pid() const override { return pid_; }
    bool joined() const override { return joined_; }
    long read(char* buffer, std::size_t size) override;
    std::optional<int> exit_code() override;
    bool terminate() override;

private:
    const std::uint32_t pid_;
    const bool joined_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> chunks_;
    bool closed_ = false;
    std::optional<int> code_;
    int terminations_ = 0;
};

// A file step of a whole-file write, in the order the layer was asked for them.
enum class file_step_kind { flush, replace };
struct file_step {
    file_step_kind kind{};
    std::filesystem::path path;  // what was flushed, or the file moved
    std::filesystem::path to;    // replace: where it went
};

// A physical monitor reachable over DDC/CI.
struct physical_monitor_spec {
    DWORD minimum = 0;
    DWORD current = 50;
    DWORD maximum = 100;
    bool answers = true;        // GetMonitorBrightness succeeds
    bool accepts_write = true;  // SetMonitorBrightness succeeds
};

struct physical_monitor_state {
    physical_monitor_spec spec;
    std::vector<DWORD> writes;
    int handed_out = 0;  // by enum_physical_monitor_handles
    int released = 0;    // by DestroyPhysicalMonitor
};

class desktop;
// Called after each recorded event: a test's scripted program reacting to the input.
using event_listener = std::function<void(desktop&, const event&)>;
using screen_source = std::function<std::shared_ptr<const image>(const desktop&)>;
using send_handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

class desktop : public backend {
public:
    desktop();

    // --- test controls ---
    HWND add_window(const window_spec& spec);
    void close_window(HWND hwnd);
    void set_window_rect(HWND hwnd, RECT rect);
    void set_window_visible(HWND hwnd, bool visible);
    void set_window_title(HWND hwnd, const std::string& utf8);
    // Runs the action once the monotonic clock reaches the time (during a sleep or advance).
    void at(double monotonic_time, std::function<void(desktop&)> action);
    void after(double seconds, std::function<void(desktop&)> action);

    void set_thread_layout(DWORD thread_id, HKL layout);
    void set_vk_key_scan(char ch, SHORT result);  // overrides the US table for one character
    void set_send_handler(send_handler handler);  // what SendMessageW answers
    // A hung window answers no send: a bounded send waits out its timeout (or gives up at once
    // with SMTO_ABORTIFHUNG) and fails.
    void set_window_hung(HWND hwnd, bool hung);

    void set_monitors(std::vector<monitor> list);
    void set_screen(image frame);  // a fixed desktop frame
    void set_screen_source(screen_source source);  // a frame computed from events and clock
    void set_capture_fails(bool fails);
    // Work areas in the order of the monitors; a monitor without one uses its whole rectangle.
    void set_work_areas(std::vector<RECT> areas);
    void set_dwm_unsupported(bool unsupported);

    void set_job_create_fails(bool fails);
    void set_job_limit_fails(bool fails);
    void set_job_assign_fails(bool fails);
    DWORD job_limit_flags(HANDLE job) const;
    std::vector<std::uint32_t> job_members(HANDLE job) const;

    HANDLE add_physical_monitor(physical_monitor_spec spec);
    void set_monitor_configuration_missing(bool missing);
    physical_monitor_state physical_monitor(HANDLE handle) const;

    // Shown state, extended style and capture affinity of any handle: the desktop's own windows
    // and the toolkit's, which the fake does not list.
    bool window_minimised(HWND hwnd) const;
    bool window_shown(HWND hwnd) const;  // the last ShowWindow or SWP_SHOWWINDOW left it visible
    LONG ex_style(HWND hwnd) const;
    void set_ex_style(HWND hwnd, LONG style);  // the style a window starts with, not an event
    DWORD display_affinity(HWND hwnd) const;

    void set_clipboard_fails(bool fails);
    // The outcome of each next opening of the clipboard (a set, read or empty), true for one
    // that fails; once the list is used up set_clipboard_fails decides again.
    void script_clipboard_opens(std::vector<bool> fails);
    // Another program puts text on the clipboard; not an event of ours.
    void put_clipboard(const std::string& utf8);
    std::string clipboard() const;  // empty also when it holds no text
    bool clipboard_holds_text() const;
    // Events the listener causes are recorded but not handed to it again.
    void set_event_listener(event_listener listener);

    void add_process(process_info info);
    void remove_process(std::uint32_t pid);
    void set_process_denied(std::uint32_t pid, bool denied);  // its path and termination are refused
    // Terminating this process fails with the error (process_error::none: it works again).
    void set_terminate_fails(std::uint32_t pid, process_error error);
    void set_start_fails(bool fails);
    // Each waited start runs this long on the virtual clock (0 by default) and ends with the code.
    void set_waited_start(double seconds, int exit_code = 0);
    void set_waited_start_fails(bool fails);  // the program cannot be started
    void set_open_uri_fails(bool fails);      // the desktop takes no link
    // The Steam client's form; Windows' ("steam.exe", waited start) by default.
    void set_steam_client(steam_client form);
    std::vector<std::string> launched_uris() const;
    // Detached starts fail with this text as the system's reason (empty: they work again).
    void set_start_failure(std::string text);
    // The flushes and replacements asked for so far; not events, so input journals stay as they were.
    std::vector<file_step> file_steps() const;
    // Making a file owner-only fails with this error (none: it works again).
    void set_restrict_to_owner_fails(std::error_code error);
    // Code signing: whether the system has the check (not by default) and the publisher whose
    // valid signature every checked file carries (empty: none carries one).
    void set_code_signing(bool available, std::string signed_by = {});

    void advance(double seconds);
    void set_utc_offset(int seconds);  // the fixed local time zone, UTC by default

    std::vector<event> events() const;
    std::vector<event> events_of(event_kind kind) const;
    void clear_events();
    // Sum of recorded sleeps since the start (or since clear_events).
    double slept() const;
    // Did an event of the kind with this message/key happen? Handy for screen sources.
    bool happened(const std::function<bool(const event&)>& match) const;
    double now() const;  // monotonic time

    // The engine's start: each spawn writes these chunks and, with an exit code, ends.
    struct spawn_script {
        std::vector<std::string> chunks;
        std::optional<int> exit_code;  // none: it runs until ended
    };
    void set_spawn_script(spawn_script script);
    void set_spawn_fails(std::string error);  // empty: spawns work again
    std::shared_ptr<scripted_child> last_spawn() const;

    // Global hotkeys: a press of a registered combination queues WM_HOTKEY with its id; a
    // refused combination cannot be registered (another program holds it). A press, and a
    // message posted here, reach any waiting thread; quit_messages ends one message loop once;
    // replacing this desktop ends them all. Each thread has an id of its own (the first to ask
    // has engine_thread_id): PostThreadMessageW reaches that thread's wait alone, and is
    // refused, as on Windows, while the thread has no queue yet: a thread has one once a
    // RegisterHotKey of its own has got through, or it has waited for a message.
    void set_hotkey_refused(UINT modifiers, UINT vk, bool refused = true);
    // While held, RegisterHotKey waits, as on a starved X server, until let go (or the desktop
    // is replaced); the thread has no queue while it waits, and the wait holds the queue's lock:
    // PostThreadMessageW, to any thread, and the message counts below wait with it.
    void hold_hotkey_registrations(bool held);
    int registrations_held() const;  // threads waiting in a held RegisterHotKey right now
    bool press_hotkey(UINT modifiers, UINT vk);  // false when nothing holds the combination
    void post_message_to_listener(UINT message, WPARAM wparam);
    void quit_messages();
    int listeners_waiting() const;  // threads inside GetMessageW right now
    std::size_t messages_pending() const;  // posted and not yet taken
    // id, (modifiers, vk). A thread's go when its wait takes a quit, as the X11 layer forgets a
    // listener then (Windows frees them as the thread ends, which follows).
    std::vector<std::pair<int, std::pair<UINT, UINT>>> hotkeys() const;
    ~desktop() override;

    // --- backend ---
    std::vector<HWND> top_level_windows() override;
    bool is_window(HWND hwnd) override;
    bool is_window_visible(HWND hwnd) override;
    std::u16string window_title(HWND hwnd) override;
    std::optional<RECT> window_rect(HWND hwnd) override;
    DWORD window_thread_process(HWND hwnd, DWORD* process_id) override;
    bool set_foreground_window(HWND hwnd) override;
    HWND foreground_window() override;
    bool set_process_dpi_aware() override;
    bool dpi_aware() const;
    HWND find_window(const std::u16string& title) override;

    bool post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) override;
    LRESULT send_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) override;
    LRESULT send_message_timeout(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                                 DWORD_PTR* result) override;
    void key_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra_info) override;
    UINT send_input(UINT count, const INPUT* inputs, int record_size) override;
    void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) override;
    SHORT vk_key_scan(char ch) override;
    UINT map_virtual_key(UINT code, UINT map_type) override;
    HKL load_keyboard_layout(const std::u16string& layout_id, UINT flags) override;
    HKL keyboard_layout(DWORD thread_id) override;
    DWORD current_thread_id() override;

    std::vector<monitor> monitors() override;
    image capture_region(int left, int top, int width, int height) override;

    bool set_clipboard_text(const std::string& utf8) override;
    std::optional<std::string> clipboard_text() override;
    bool empty_clipboard() override;

    std::vector<process_info> processes() override;
    std::optional<std::string> process_executable_path(std::uint32_t pid) override;
    bool terminate_process(std::uint32_t pid, std::uint32_t exit_code) override;
    std::optional<std::uint32_t> start_detached(const std::string& program, const std::vector<std::string>& arguments,
                                                const std::string& working_directory) override;
    bool open_uri(const std::string& uri) override;
    std::optional<int> start_and_wait(const std::string& program, const std::vector<std::string>& arguments) override;
    steam_client steam_client_form() override;

    double time_now() override;
    double monotonic() override;
    void sleep(double seconds) override;
    std::string format_local_time(double epoch_seconds, const std::string& format) override;

    std::vector<RECT> monitor_work_areas() override;
    HWND ancestor(HWND hwnd, UINT flags) override;
    HRESULT dwm_set_window_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size) override;
    bool set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) override;

    bool show_window(HWND hwnd, int command) override;
    LONG window_long(HWND hwnd, int index) override;
    LONG set_window_long(HWND hwnd, int index, LONG value) override;
    bool set_window_display_affinity(HWND hwnd, DWORD affinity) override;

    HANDLE create_job_object() override;
    bool set_job_limit_flags(HANDLE job, DWORD limit_flags) override;
    bool assign_process_to_job(HANDLE job, std::uint32_t pid) override;
    bool terminate_job(HANDLE job, UINT exit_code) override;
    std::function<void()> job_member_setup(HANDLE job) override;
    std::optional<job_start> start_in_job(HANDLE job, const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::string& working_directory) override;

    std::vector<HANDLE> physical_monitor_handles() override;
    bool get_monitor_brightness(HANDLE monitor, DWORD& minimum, DWORD& current, DWORD& maximum) override;
    bool set_monitor_brightness(HANDLE monitor, DWORD brightness) override;
    bool destroy_physical_monitor(HANDLE monitor) override;

    void ensure_standard_streams() override {}

    // Real files, as on POSIX: tests of the store write into temporary folders.
    std::error_code restrict_to_owner(const std::filesystem::path& file) override;
    std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    std::error_code copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) override;
    std::error_code flush_to_disk(const std::filesystem::path& file_or_folder) override;
    std::uint32_t current_process_id() override;
    bool process_running(std::uint32_t pid) override;

    bool code_signing_available() override;
    bool verify_code_signature(const std::filesystem::path& file, const std::string& publisher) override;
    // A window's monitor from its rectangle. The toolkit's windows, which the fake does not
    // list, are placed by the lookup a test gives (none: they are on no monitor).
    HMONITOR monitor_from_window(HWND hwnd, DWORD flags) override;
    using window_rect_lookup = std::function<std::optional<RECT>(HWND)>;
    void set_toolkit_window_rects(window_rect_lookup lookup);
    // Physical pixels: nothing changes; the scopes are counted for the tests.
    std::uintptr_t enter_physical_pixels() override;
    void leave_physical_pixels(std::uintptr_t previous) override;
    int physical_pixel_scopes() const;  // entered so far
    int physical_pixels_depth() const;  // open now
    piped_spawn spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& working_directory) override;
    bool register_hotkey(HWND hwnd, int id, UINT modifiers, UINT vk) override;
    int get_message(MSG& msg, HWND hwnd, UINT first, UINT last) override;
    bool post_thread_message(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) override;
    bool is_iconic(HWND hwnd) override;
    void replaced() override;

    // The engine's own thread id in the fake, and the wall time the clock starts at.
    static constexpr DWORD engine_thread_id = 1;
    static constexpr double start_wall_time = 1767225600.0;  // 2026-01-01 00:00:00 UTC
    static constexpr double start_monotonic = 1000.0;

private:
    struct window {
        window_spec spec;
        std::u16string title;
    };
    void record(event e);
    void run_due_actions();
    bool clipboard_opens();

    mutable std::recursive_mutex mutex_;
    std::map<HWND, window> windows_;
    std::vector<HWND> z_order_;  // topmost first
    HWND next_handle_ = 0x10010;
    HWND foreground_ = 0;
    bool dpi_aware_ = false;
    std::multimap<double, std::function<void(desktop&)>> actions_;
    std::map<DWORD, HKL> layouts_;
    std::map<char, SHORT> vk_overrides_;
    send_handler send_handler_;
    std::set<HWND> hung_;
    std::vector<monitor> monitors_;
    std::shared_ptr<const image> frame_;
    // Captures fill buffers their images have let go, as the real capture does.
    std::shared_ptr<recycling_pixel_pool> pixels_ = std::make_shared<recycling_pixel_pool>();
    screen_source source_;
    bool capture_fails_ = false;
    std::optional<std::string> clipboard_ = std::string();
    bool clipboard_fails_ = false;
    std::deque<bool> clipboard_open_script_;
    event_listener listener_;
    window_rect_lookup toolkit_rects_;
    bool in_listener_ = false;
    std::vector<process_info> processes_;
    std::set<std::uint32_t> denied_processes_;
    std::map<std::uint32_t, process_error> terminate_errors_;
    std::uint32_t next_pid_ = 5000;
    bool start_fails_ = false;
    std::string start_failure_;
    std::error_code restrict_fails_;
    std::vector<file_step> file_steps_;
    bool code_signing_ = false;
    std::string signed_by_;
    double waited_seconds_ = 0;
    int waited_exit_code_ = 0;
    bool waited_start_fails_ = false;
    bool open_uri_fails_ = false;
    steam_client steam_{"steam.exe", steam_launch::waited_start};
    std::vector<std::string> uris_;
    std::vector<event> events_;
    std::vector<RECT> work_areas_;
    bool dwm_unsupported_ = false;
    struct shown_state {
        bool shown = false;
        bool minimised = false;
        LONG ex_style = 0;
        DWORD affinity = 0;
    };
    std::map<HWND, shown_state> shown_;
    bool visible_now(HWND hwnd) const;
    struct job {
        DWORD limit_flags = 0;
        std::vector<std::uint32_t> members;
    };
    std::map<HANDLE, job> jobs_;
    HANDLE next_job_ = 0x7000;
    bool job_create_fails_ = false;
    bool job_limit_fails_ = false;
    bool job_assign_fails_ = false;
    std::map<HANDLE, physical_monitor_state> physical_monitors_;
    HANDLE next_physical_monitor_ = 0x9000;
    bool monitor_configuration_missing_ = false;
    double monotonic_ = start_monotonic;
    int utc_offset_ = 0;
    int physical_pixel_scopes_ = 0;
    int physical_pixels_depth_ = 0;

    spawn_script spawn_script_;
    std::string spawn_error_;
    std::map<std::uint32_t, std::weak_ptr<scripted_child>> spawned_;
    std::shared_ptr<scripted_child> last_spawn_;
    struct message_queue {
        std::mutex mutex;
        std::condition_variable arrived;
        struct posted {
            MSG msg;
            DWORD thread = 0;  // 0: any waiting thread
        };
        std::deque<posted> messages;
        bool closed = false;  // the desktop is gone: every wait answers 0
        int waiting = 0;
        std::set<DWORD> queued_threads;  // the threads that have a queue
        std::mutex hold_mutex;  // taken inside mutex by a held registration, so never the other way
        std::condition_variable hold_changed;
        bool hold_registrations = false;
        bool hold_closed = false;  // the desktop is gone: held registrations go on
        int registrations_held = 0;
    };
    std::shared_ptr<message_queue> messages_ = std::make_shared<message_queue>();
    std::vector<std::pair<int, std::pair<UINT, UINT>>> hotkeys_;
    std::vector<DWORD> hotkey_threads_;  // the thread that registered each of hotkeys_
    std::set<std::pair<UINT, UINT>> refused_hotkeys_;
};

// Installs a fresh fake desktop as the backend and returns it. The previous one is dropped.
desktop& install();

}  // namespace platform::fake
