#pragma once
// The interface every backend implements. The free functions of the layer dispatch to the
// installed backend; a program that installs none gets the default for its system.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine_spawn.hpp"
#include "platform/hotkeys.hpp"
#include "platform/input.hpp"
#include "platform/job.hpp"
#include "platform/process.hpp"
#include "platform/screen.hpp"
#include "platform/types.hpp"

namespace platform {

class backend {
public:
    virtual ~backend() = default;

    // windows
    virtual std::vector<HWND> top_level_windows() = 0;  // topmost first, as EnumWindows delivers them
    virtual bool is_window(HWND hwnd) = 0;
    virtual bool is_window_visible(HWND hwnd) = 0;
    virtual std::u16string window_title(HWND hwnd) = 0;
    virtual std::optional<RECT> window_rect(HWND hwnd) = 0;
    virtual DWORD window_thread_process(HWND hwnd, DWORD* process_id) = 0;
    virtual bool set_foreground_window(HWND hwnd) = 0;
    virtual HWND foreground_window() = 0;
    virtual bool set_process_dpi_aware() = 0;
    virtual HWND find_window(const std::u16string& title) = 0;  // FindWindowW without a class

    // input
    virtual bool post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) = 0;
    virtual LRESULT send_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) = 0;
    // Nonzero when the window handled the message within timeout_ms; the answer goes to *result.
    virtual LRESULT send_message_timeout(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                                         UINT timeout_ms, DWORD_PTR* result) = 0;
    virtual void key_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra_info) = 0;
    virtual UINT send_input(UINT count, const INPUT* inputs, int record_size) = 0;
    virtual void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) = 0;
    virtual SHORT vk_key_scan(char ch) = 0;
    virtual UINT map_virtual_key(UINT code, UINT map_type) = 0;
    virtual HKL load_keyboard_layout(const std::u16string& layout_id, UINT flags) = 0;
    virtual HKL keyboard_layout(DWORD thread_id) = 0;
    virtual DWORD current_thread_id() = 0;

    // screen
    virtual std::vector<monitor> monitors() = 0;
    virtual image capture_region(int left, int top, int width, int height) = 0;

    // clipboard
    virtual bool set_clipboard_text(const std::string& utf8) = 0;
    virtual std::optional<std::string> clipboard_text() = 0;
    virtual bool empty_clipboard() = 0;

    // processes
    virtual std::vector<process_info> processes() = 0;
    virtual std::optional<std::string> process_executable_path(std::uint32_t pid) = 0;
    virtual bool terminate_process(std::uint32_t pid, std::uint32_t exit_code) = 0;
    virtual std::optional<std::uint32_t> start_detached(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        const std::string& working_directory) = 0;
    virtual bool open_uri(const std::string& uri) = 0;
    virtual std::optional<int> start_and_wait(const std::string& program, const std::vector<std::string>& arguments) = 0;
    virtual steam_client steam_client_form() = 0;

    // clock
    virtual double time_now() = 0;
    virtual double monotonic() = 0;
    virtual void sleep(double seconds) = 0;
    virtual std::string format_local_time(double epoch_seconds, const std::string& format) = 0;

    // monitors' work areas, in the order of monitors()
    virtual std::vector<RECT> monitor_work_areas() = 0;

    // native title bars
    virtual HWND ancestor(HWND hwnd, UINT flags) = 0;
    virtual HRESULT dwm_set_window_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size) = 0;
    virtual bool set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) = 0;

    // showing, extended styles and capture exclusion of top-level windows
    virtual bool show_window(HWND hwnd, int command) = 0;  // true when it was visible before
    virtual LONG window_long(HWND hwnd, int index) = 0;
    virtual LONG set_window_long(HWND hwnd, int index, LONG value) = 0;  // the previous value
    virtual bool set_window_display_affinity(HWND hwnd, DWORD affinity) = 0;

    // kill-on-close process groups
    virtual HANDLE create_job_object() = 0;
    virtual bool set_job_limit_flags(HANDLE job, DWORD limit_flags) = 0;
    virtual bool assign_process_to_job(HANDLE job, std::uint32_t pid) = 0;
    virtual bool terminate_job(HANDLE job, UINT exit_code) = 0;
    virtual std::function<void()> job_member_setup(HANDLE job) = 0;
    // job is not 0 here.
    virtual std::optional<job_start> start_in_job(HANDLE job, const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& working_directory) = 0;

    // monitor brightness over DDC/CI
    virtual std::vector<HANDLE> physical_monitor_handles() = 0;  // throws monitor_configuration_error
    virtual bool get_monitor_brightness(HANDLE monitor, DWORD& minimum, DWORD& current, DWORD& maximum) = 0;
    virtual bool set_monitor_brightness(HANDLE monitor, DWORD brightness) = 0;
    virtual bool destroy_physical_monitor(HANDLE monitor) = 0;

    // standard streams
    virtual void ensure_standard_streams() = 0;

    // the system-specific steps of a whole-file write
    virtual std::error_code restrict_to_owner(const std::filesystem::path& file) = 0;
    virtual std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual std::error_code copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) = 0;
    virtual std::error_code flush_to_disk(const std::filesystem::path& file_or_folder) = 0;
    virtual std::uint32_t current_process_id() = 0;
    virtual bool process_running(std::uint32_t pid) = 0;

    // the system's code-signing check of executable files; publisher is not empty here
    virtual bool code_signing_available() = 0;
    virtual bool verify_code_signature(const std::filesystem::path& file, const std::string& publisher) = 0;
    // the monitor of a window, as a number of monitors() counted from 1; 0 for no window
    virtual HMONITOR monitor_from_window(HWND hwnd, DWORD flags) = 0;
    // the calling thread in physical pixels: the previous state as a token for the leave
    // (0: nothing to put back)
    virtual std::uintptr_t enter_physical_pixels() = 0;
    virtual void leave_physical_pixels(std::uintptr_t previous) = 0;
    // the engine's start, the global hotkeys and the minimised test
    virtual piped_spawn spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& working_directory) = 0;  // job 0: no group
    virtual bool register_hotkey(HWND hwnd, int id, UINT modifiers, UINT vk) = 0;
    virtual int get_message(MSG& msg, HWND hwnd, UINT first, UINT last) = 0;
    virtual bool post_thread_message(DWORD, UINT, WPARAM, LPARAM) { return false; }  // no queues: none
    virtual bool is_iconic(HWND hwnd) = 0;
    // Another backend took this one's place: a wait for messages ends with 0 (the backend
    // itself lives on while a call is still inside it).
    virtual void replaced() {}
};

// Replaces the installed backend and returns the previous one (may be null).
std::shared_ptr<backend> install(std::shared_ptr<backend> next);
// The installed backend; installs the system default on first use.
backend& current();
// A shared owner of the installed backend, for a call that may outlast its replacement.
std::shared_ptr<backend> current_owner();
// The system default: the real desktop when one can be reached, else the desktop-less one.
std::unique_ptr<backend> make_default_backend();
// The real desktop; throws desktop_unreachable saying why when there is none to reach
// (for a program that cannot work without one).
class desktop_unreachable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
std::unique_ptr<backend> make_desktop_backend();

}  // namespace platform
