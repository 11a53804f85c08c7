#pragma once
// Top-level windows: enumeration, titles, rectangles, owners, focus, DPI awareness.
#include <functional>
#include <string>
#include <string_view>

#include "platform/types.hpp"

namespace platform {

using WNDENUMPROC = std::function<BOOL(HWND, LPARAM)>;

BOOL EnumWindows(const WNDENUMPROC& callback, LPARAM lparam);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
int GetWindowTextLengthW(HWND hwnd);
// Copies at most max_count - 1 UTF-16 units and a terminator; returns the units copied.
int GetWindowTextW(HWND hwnd, char16_t* buffer, int max_count);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Thread id of the window's creator; writes the process id when process_id is not null.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// Makes the process see physical pixels; call before any window is measured.
BOOL SetProcessDPIAware();
// The first top-level window, visible or not, whose whole title is window_name, letter case
// ignored as Windows ignores it; 0 when there is none. Window classes are not matched: a
// class name other than null, or a null window name, finds nothing.
HWND FindWindowW(const char16_t* class_name, const char16_t* window_name);
// The title comparison FindWindowW makes: equal after each UTF-16 unit is upper-cased.
bool same_window_title(std::u16string_view a, std::u16string_view b);

// Convenience: the window's title as UTF-8 (empty for a stale handle).
std::string window_title_utf8(HWND hwnd);

}  // namespace platform
