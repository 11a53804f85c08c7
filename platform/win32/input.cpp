// Window messages, injected input and keyboard layouts.
#include "win32/win32_backend.hpp"

namespace platform::win32 {

bool win32_backend::post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return ::PostMessageW(to_hwnd(hwnd), msg, wparam, lparam) != FALSE;
}

LRESULT win32_backend::send_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return ::SendMessageW(to_hwnd(hwnd), msg, wparam, lparam);
}

LRESULT win32_backend::send_message_timeout(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                                            UINT timeout_ms, DWORD_PTR* result) {
    ::DWORD_PTR answer = 0;
    const ::LRESULT handled = ::SendMessageTimeoutW(to_hwnd(hwnd), msg, wparam, lparam, flags, timeout_ms, &answer);
    if (result) *result = answer;
    return handled;
}

void win32_backend::key_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra_info) {
    ::keybd_event(vk, scan, flags, extra_info);
}

UINT win32_backend::send_input(UINT count, const INPUT* inputs, int) {
    std::vector<::INPUT> records(count);
    for (UINT i = 0; i < count; ++i) {
        records[i].type = inputs[i].type;
        records[i].mi.dx = inputs[i].mi.dx;
        records[i].mi.dy = inputs[i].mi.dy;
        records[i].mi.mouseData = inputs[i].mi.mouseData;
        records[i].mi.dwFlags = inputs[i].mi.dwFlags;
        records[i].mi.time = inputs[i].mi.time;
        records[i].mi.dwExtraInfo = inputs[i].mi.dwExtraInfo;
    }
    return ::SendInput(count, records.data(), sizeof(::INPUT));
}

void win32_backend::mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) {
    ::mouse_event(flags, dx, dy, data, extra_info);
}

SHORT win32_backend::vk_key_scan(char ch) { return ::VkKeyScanA(ch); }

UINT win32_backend::map_virtual_key(UINT code, UINT map_type) { return ::MapVirtualKeyW(code, map_type); }

HKL win32_backend::load_keyboard_layout(const std::u16string& layout_id, UINT flags) {
    const std::wstring id(layout_id.begin(), layout_id.end());
    return reinterpret_cast<HKL>(::LoadKeyboardLayoutW(id.c_str(), flags));
}

HKL win32_backend::keyboard_layout(DWORD thread_id) { return reinterpret_cast<HKL>(::GetKeyboardLayout(thread_id)); }

DWORD win32_backend::current_thread_id() { return ::GetCurrentThreadId(); }

}  // namespace platform::win32
