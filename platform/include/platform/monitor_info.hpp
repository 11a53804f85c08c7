#pragma once
// Desktop monitors as rectangles with their work areas (the part not taken by task bars).
#include "platform/types.hpp"

namespace platform {

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;  // right and bottom one past the last pixel
    DWORD dwFlags = 0;
};
static_assert(sizeof(MONITORINFO) == 40, "Windows layout");

// The monitor that holds most of the rectangle; with none, what the flag asks for.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// The monitor that holds most of the window's rectangle, chosen as MonitorFromRect does (a
// minimised Windows window counts at its restored place); 0 when there is no such window.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// Fills the record, whose cbSize must be set; FALSE for a stale handle.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

}  // namespace platform
