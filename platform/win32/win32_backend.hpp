#pragma once
// The real Windows desktop: every call of the layer forwarded to the Windows function of the
// same name. Windows handles travel as the layer's pointer-sized integers.
//
// The layer's headers come first: <windows.h> defines many of the layer's constant names as
// macros, so after it those names are spelt with the Windows macros or the copies below.
#include "platform/platform.hpp"
#include "platform/keyboard_tables.hpp"
#include "platform/utf.hpp"

namespace platform::win32 {
// The layer's access mask for OpenProcess, smaller than the SDK's PROCESS_ALL_ACCESS.
inline constexpr DWORD layer_process_all_access = PROCESS_ALL_ACCESS;
}  // namespace platform::win32

#include <windows.h>

#include <string>

// Windows macros that cast to HANDLE or HWND would take the layer's integer types of those
// names inside namespace platform: their values are taken here, outside it.
inline const ::HANDLE qv_invalid_handle_value = INVALID_HANDLE_VALUE;

namespace platform::win32 {

class win32_backend : public backend {
public:
    // Touches nothing process-wide: DPI awareness is the engine's own call at its start.
    win32_backend() = default;

    std::vector<HWND> top_level_windows() override;
    bool is_window(HWND hwnd) override;
    bool is_window_visible(HWND hwnd) override;
    std::u16string window_title(HWND hwnd) override;
    std::optional<RECT> window_rect(HWND hwnd) override;
    DWORD window_thread_process(HWND hwnd, DWORD* process_id) override;
    bool set_foreground_window(HWND hwnd) override;
    HWND foreground_window() override;
    bool set_process_dpi_aware() override;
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
    // The client's own "steam.exe", started again with the link and waited for.
    steam_client steam_client_form() override { return {"steam.exe", steam_launch::waited_start}; }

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

    void ensure_standard_streams() override;

    std::error_code restrict_to_owner(const std::filesystem::path& file) override;
    std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    std::error_code copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh) override;
    std::error_code flush_to_disk(const std::filesystem::path& file_or_folder) override;
    std::uint32_t current_process_id() override;
    bool process_running(std::uint32_t pid) override;

    bool code_signing_available() override;
    bool verify_code_signature(const std::filesystem::path& file, const std::string& publisher) override;
    // Windows' own choice (a minimised window counts at its restored place), as the layer's number.
    HMONITOR monitor_from_window(HWND hwnd, DWORD flags) override;
    std::uintptr_t enter_physical_pixels() override;
    void leave_physical_pixels(std::uintptr_t previous) override;
    // The engine's start, the hotkeys and the minimised test (engine_spawn.cpp).
    piped_spawn spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& working_directory) override;
    bool register_hotkey(HWND hwnd, int id, UINT modifiers, UINT vk) override;
    int get_message(MSG& msg, HWND hwnd, UINT first, UINT last) override;
    bool post_thread_message(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) override;
    bool is_iconic(HWND hwnd) override;
};

// Layer handles and Windows handles are the same bits.
inline ::HWND to_hwnd(HWND h) { return reinterpret_cast<::HWND>(h); }
inline HWND from_hwnd(::HWND h) { return reinterpret_cast<HWND>(h); }
inline ::HANDLE to_handle(HANDLE h) { return reinterpret_cast<::HANDLE>(h); }
inline HANDLE from_handle(::HANDLE h) { return reinterpret_cast<HANDLE>(h); }

inline std::wstring wide(const std::string& utf8) {
    const std::u16string u = utf8_to_utf16(utf8);
    return std::wstring(u.begin(), u.end());
}
inline std::string narrow(const wchar_t* text, std::size_t length) {
    return utf16_to_utf8(std::u16string(text, text + length));
}
inline std::string narrow(const std::wstring& text) { return narrow(text.data(), text.size()); }

// A kernel handle closed with CloseHandle.
class unique_handle {
public:
    unique_handle() = default;
    explicit unique_handle(::HANDLE h) : h_(h == qv_invalid_handle_value ? nullptr : h) {}
    unique_handle(unique_handle&& o) noexcept : h_(o.release()) {}
    unique_handle& operator=(unique_handle&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() { reset(); }
    ::HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    ::HANDLE release() {
        ::HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset(::HANDLE h = nullptr) {
        if (h_) ::CloseHandle(h_);
        h_ = h;
    }

private:
    ::HANDLE h_ = nullptr;
};

}  // namespace platform::win32
