#pragma once
// The system services of a POSIX machine (clock, processes, URIs) with no desktop behind it:
// no windows, input goes nowhere, capture fails. Desktop backends derive from it.
#include <map>
#include <mutex>
#include <set>

#include "platform/backend.hpp"

namespace platform::native {

class posix_backend : public backend {
public:
    ~posix_backend() override;
    std::vector<HWND> top_level_windows() override { return {}; }
    bool is_window(HWND) override { return false; }
    bool is_window_visible(HWND) override { return false; }
    std::u16string window_title(HWND) override { return {}; }
    std::optional<RECT> window_rect(HWND) override { return std::nullopt; }
    DWORD window_thread_process(HWND, DWORD* process_id) override;
    bool set_foreground_window(HWND) override { return false; }
    HWND foreground_window() override { return 0; }
    bool set_process_dpi_aware() override { return true; }  // X11 and no desktop are physical pixels already
    HWND find_window(const std::u16string&) override { return 0; }

    bool post_message(HWND, UINT, WPARAM, LPARAM) override { return false; }
    LRESULT send_message(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    LRESULT send_message_timeout(HWND, UINT, WPARAM, LPARAM, UINT, UINT, DWORD_PTR* result) override {
        if (result) *result = 0;
        return 0;
    }
    void key_event(BYTE, BYTE, DWORD, ULONG_PTR) override {}
    UINT send_input(UINT, const INPUT*, int) override { return 0; }
    void mouse_event(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) override {}
    SHORT vk_key_scan(char ch) override;
    UINT map_virtual_key(UINT code, UINT map_type) override;
    HKL load_keyboard_layout(const std::u16string& layout_id, UINT flags) override;
    HKL keyboard_layout(DWORD) override { return 0x04090409; }
    DWORD current_thread_id() override;

    std::vector<monitor> monitors() override { return {}; }
    image capture_region(int left, int top, int width, int height) override;

    bool set_clipboard_text(const std::string&) override { return false; }
    std::optional<std::string> clipboard_text() override { return std::nullopt; }
    bool empty_clipboard() override { return false; }

    std::vector<process_info> processes() override;
    std::optional<std::string> process_executable_path(std::uint32_t pid) override;
    bool terminate_process(std::uint32_t pid, std::uint32_t exit_code) override;
    std::optional<std::uint32_t> start_detached(const std::string& program, const std::vector<std::string>& arguments,
                                                const std::string& working_directory) override;
    bool open_uri(const std::string& uri) override;
    std::optional<int> start_and_wait(const std::string& program, const std::vector<std::string>& arguments) override;
    // The native client "steam", reached through the desktop's link handler.
    steam_client steam_client_form() override { return {"steam", steam_launch::open_uri}; }

    double time_now() override;
    double monotonic() override;
    void sleep(double seconds) override;
    std::string format_local_time(double epoch_seconds, const std::string& format) override;

    // No desktop: no work areas and no native title bars.
    std::vector<RECT> monitor_work_areas() override { return {}; }
    HWND ancestor(HWND, UINT) override { return 0; }
    HRESULT dwm_set_window_attribute(HWND, DWORD, const void*, DWORD) override;
    bool set_window_pos(HWND, HWND, int, int, int, int, UINT) override { return false; }
    // Nor windows to show, style or keep out of capture.
    bool show_window(HWND, int) override { return false; }
    LONG window_long(HWND, int) override { return 0; }
    LONG set_window_long(HWND, int, LONG) override { return 0; }
    bool set_window_display_affinity(HWND, DWORD) override { return false; }

    // No windows, so no window's monitor.
    HMONITOR monitor_from_window(HWND, DWORD) override { return 0; }

    // Process groups with a parent-death signal (posix_jobs.cpp).
    HANDLE create_job_object() override;
    bool set_job_limit_flags(HANDLE job, DWORD limit_flags) override;
    bool assign_process_to_job(HANDLE job, std::uint32_t pid) override;
    bool terminate_job(HANDLE job, UINT exit_code) override;
    std::function<void()> job_member_setup(HANDLE job) override;
    std::optional<job_start> start_in_job(HANDLE job, const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::string& working_directory) override;

    // DDC/CI through libddcutil, loaded on first use (ddc_brightness.cpp).
    std::vector<HANDLE> physical_monitor_handles() override;
    bool get_monitor_brightness(HANDLE monitor, DWORD& minimum, DWORD& current, DWORD& maximum) override;
    bool set_monitor_brightness(HANDLE monitor, DWORD brightness) override;
    bool destroy_physical_monitor(HANDLE monitor) override;

    void ensure_standard_streams() override;

    std::error_code restrict_to_owner(const std::filesystem::path& file) override;
    std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    std::error_code copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) override;
    std::error_code flush_to_disk(const std::filesystem::path& file_or_folder) override;
    std::uint32_t current_process_id() override;
    bool process_running(std::uint32_t pid) override;

    bool code_signing_available() override;
    bool verify_code_signature(const std::filesystem::path& file, const std::string& publisher) override;
    // X11 and no desktop are physical pixels already.
    std::uintptr_t enter_physical_pixels() override { return 0; }
    void leave_physical_pixels(std::uintptr_t) override {}
    // The engine's start (posix_spawn_piped.cpp): a fork whose child joins the group first.
    piped_spawn spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& working_directory) override;
    // No desktop: no hotkey can be had, the message loop fails at once, no window is minimised.
    bool register_hotkey(HWND, int, UINT, UINT) override { return false; }
    int get_message(MSG&, HWND, UINT, UINT) override { return -1; }
    bool is_iconic(HWND) override { return false; }

protected:
    // killpg; tests see through it which groups a stop signals.
    virtual int signal_group(int group, int signal);

private:
    // A member leads its own process group. Its pidfd keeps the leader's id, and so the
    // group's, from being given to another process after the leader has been reaped.
    struct group_member {
        int pidfd = -1;
        unsigned long long start_time = 0;  // clock ticks after boot, from /proc: who had the id
    };
    struct job_record {
        bool kill_on_close = false;
        std::map<int, group_member> members;  // by the leader's process id
    };
    std::mutex jobs_mutex_;
    std::map<HANDLE, job_record> jobs_;
    HANDLE next_job_ = 0x4000;
};

}  // namespace platform::native
