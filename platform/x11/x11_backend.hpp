#pragma once
// The real Linux desktop through X11 (or XWayland): windows through EWMH, input as X events
// and XTest, capture through MIT-SHM, the CLIPBOARD selection, monitors through XRandR, work
// areas and title bars through the manager's hints. The clock, processes, URIs, process
// groups and brightness are the POSIX backend's, and so are the keyboard-layout answers: the
// input here names keys by their US-layout virtual keys whatever the server's layout.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "native/posix_backend.hpp"
#include "x11/capture.hpp"
#include "x11/clipboard.hpp"
#include "x11/connection.hpp"
#include "x11/hotkeys.hpp"
#include "x11/input.hpp"

namespace platform::x11 {

class x11_backend : public native::posix_backend {
public:
    // "" connects to $DISPLAY. Throws desktop_unreachable when no X server answers.
    explicit x11_backend(const std::string& display_name = {});
    ~x11_backend() override;

    std::vector<HWND> top_level_windows() override;
    bool is_window(HWND hwnd) override;
    bool is_window_visible(HWND hwnd) override;
    std::u16string window_title(HWND hwnd) override;
    std::optional<RECT> window_rect(HWND hwnd) override;
    DWORD window_thread_process(HWND hwnd, DWORD* process_id) override;
    bool set_foreground_window(HWND hwnd) override;
    HWND foreground_window() override;
    // Among the windows top_level_windows lists, in its order, mapped or not.
    HWND find_window(const std::u16string& title) override;

    bool post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) override;
    LRESULT send_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) override;
    LRESULT send_message_timeout(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                                 DWORD_PTR* result) override;
    void key_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra_info) override;
    UINT send_input(UINT count, const INPUT* inputs, int record_size) override;
    void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) override;

    std::vector<monitor> monitors() override;
    image capture_region(int left, int top, int width, int height) override;

    bool set_clipboard_text(const std::string& utf8) override;
    std::optional<std::string> clipboard_text() override;
    bool empty_clipboard() override;

    std::vector<RECT> monitor_work_areas() override;
    HWND ancestor(HWND hwnd, UINT flags) override;
    HRESULT dwm_set_window_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size) override;
    bool set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) override;

    bool show_window(HWND hwnd, int command) override;
    LONG window_long(HWND hwnd, int index) override;
    LONG set_window_long(HWND hwnd, int index, LONG value) override;
    // X has no way to keep a window out of another client's capture.
    bool set_window_display_affinity(HWND, DWORD) override { return false; }

    // From the window's outer rectangle, as MonitorFromRect picks.
    HMONITOR monitor_from_window(HWND hwnd, DWORD flags) override;
    // Hotkeys without a window only, on a connection of the registering thread's own.
    bool register_hotkey(HWND hwnd, int id, UINT modifiers, UINT vk) override;
    int get_message(MSG& msg, HWND hwnd, UINT first, UINT last) override;
    // WM_QUIT alone: it stops the wait of the thread's listener.
    bool post_thread_message(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) override;
    // The window's manager keeps it in the iconic state.
    bool is_iconic(HWND hwnd) override;
    void replaced() override;

private:
    std::shared_ptr<hotkey_listener> listener();  // this thread's; none when no connection opens
    std::mutex listeners_mutex_;
    std::map<std::thread::id, std::shared_ptr<hotkey_listener>> listeners_;
    std::map<DWORD, std::shared_ptr<hotkey_listener>> listeners_by_id_;  // the same, by thread id
    bool replaced_ = false;  // another backend is installed: a listener made late stops at once

    clipboard_owner* clipboard();

    std::string display_name_;
    std::mutex mutex_;  // one caller at a time on the main connection
    connection main_;
    input input_;
    capturer capturer_;
    std::mutex clipboard_mutex_;
    std::unique_ptr<clipboard_owner> clipboard_;  // started on first use
};

}  // namespace platform::x11
