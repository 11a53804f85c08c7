#pragma once
// Top-level windows: enumeration, titles, rectangles, owners, focus, DPI awareness.
#include <functional>
#include <string>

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

// Convenience: the window's title as UTF-8 (empty for a stale handle).
std::string window_title_utf8(HWND hwnd);

}  // namespace platform
