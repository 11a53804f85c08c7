// Top-level windows, focus, DPI awareness and the title-bar calls.

#include "win32/win32_backend.hpp"
// after the layer's headers
#include <dwmapi.h>

namespace platform::win32 {

namespace {
BOOL CALLBACK collect_window(::HWND hwnd, ::LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(from_hwnd(hwnd));
    return TRUE;
}
}  // namespace

std::vector<HWND> win32_backend::top_level_windows() {
    std::vector<HWND> list;
    ::EnumWindows(collect_window, reinterpret_cast<::LPARAM>(&list));
    return list;
}

bool win32_backend::is_window(HWND hwnd) { return ::IsWindow(to_hwnd(hwnd)) != FALSE; }

bool win32_backend::is_window_visible(HWND hwnd) { return ::IsWindowVisible(to_hwnd(hwnd)) != FALSE; }

std::u16string win32_backend::window_title(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(to_hwnd(hwnd));
    if (length <= 0) return {};
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(to_hwnd(hwnd), buffer.data(), length + 1);
    if (copied <= 0) return {};
    return std::u16string(buffer.begin(), buffer.begin() + copied);
}

std::optional<RECT> win32_backend::window_rect(HWND hwnd) {
    ::RECT r{};
    if (!::GetWindowRect(to_hwnd(hwnd), &r)) return std::nullopt;
    return RECT{r.left, r.top, r.right, r.bottom};
}

DWORD win32_backend::window_thread_process(HWND hwnd, DWORD* process_id) {
    ::DWORD pid = 0;
    const ::DWORD thread = ::GetWindowThreadProcessId(to_hwnd(hwnd), process_id ? &pid : nullptr);
    if (process_id) *process_id = pid;
    return thread;
}

bool win32_backend::set_foreground_window(HWND hwnd) { return ::SetForegroundWindow(to_hwnd(hwnd)) != FALSE; }

HWND win32_backend::foreground_window() { return from_hwnd(::GetForegroundWindow()); }

bool win32_backend::set_process_dpi_aware() { return ::SetProcessDPIAware() != FALSE; }

HWND win32_backend::find_window(const std::u16string& title) {
    const std::wstring name(title.begin(), title.end());
    return from_hwnd(::FindWindowW(nullptr, name.c_str()));
}

HWND win32_backend::ancestor(HWND hwnd, UINT flags) { return from_hwnd(::GetAncestor(to_hwnd(hwnd), flags)); }

HRESULT win32_backend::dwm_set_window_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size) {
    return ::DwmSetWindowAttribute(to_hwnd(hwnd), attribute, value, value_size);
}

bool win32_backend::set_window_pos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(to_hwnd(hwnd), to_hwnd(insert_after), x, y, cx, cy, flags) != FALSE;
}

bool win32_backend::show_window(HWND hwnd, int command) { return ::ShowWindow(to_hwnd(hwnd), command) != FALSE; }

LONG win32_backend::window_long(HWND hwnd, int index) { return ::GetWindowLongW(to_hwnd(hwnd), index); }

LONG win32_backend::set_window_long(HWND hwnd, int index, LONG value) {
    return ::SetWindowLongW(to_hwnd(hwnd), index, value);
}

bool win32_backend::set_window_display_affinity(HWND hwnd, DWORD affinity) {
    return ::SetWindowDisplayAffinity(to_hwnd(hwnd), affinity) != FALSE;
}

// --- physical pixels ---

std::uintptr_t win32_backend::enter_physical_pixels() {
    return reinterpret_cast<std::uintptr_t>(::SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
}

void win32_backend::leave_physical_pixels(std::uintptr_t previous) {
    if (previous != 0) ::SetThreadDpiAwarenessContext(reinterpret_cast<DPI_AWARENESS_CONTEXT>(previous));
}

}  // namespace platform::win32
