#pragma once
// Showing and minimising top-level windows, their extended styles, and leaving a window out
// of screen capture.
#include "platform/types.hpp"

namespace platform {

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;  // minimised, the active window stays active
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;  // out of the minimised state, shown and activated

inline constexpr int GWL_EXSTYLE = -20;

inline constexpr LONG WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr LONG WS_EX_TOPMOST = 0x00000008;
inline constexpr LONG WS_EX_TRANSPARENT = 0x00000020;  // the pointer passes through
inline constexpr LONG WS_EX_TOOLWINDOW = 0x00000080;   // no taskbar button, no Alt+Tab entry
inline constexpr LONG WS_EX_APPWINDOW = 0x00040000;    // a taskbar button whatever else is set
inline constexpr LONG WS_EX_LAYERED = 0x00080000;
inline constexpr LONG WS_EX_NOACTIVATE = 0x08000000;   // a click does not take the focus

// SetWindowDisplayAffinity values.
inline constexpr DWORD WDA_NONE = 0x00;
inline constexpr DWORD WDA_MONITOR = 0x01;
inline constexpr DWORD WDA_EXCLUDEFROMCAPTURE = 0x11;

// Nonzero when the window was visible before the call.
BOOL ShowWindow(HWND hwnd, int command);
// Only GWL_EXSTYLE has a meaning everywhere; another index reads 0 and sets nothing where the
// desktop has no such thing. 0 also for a stale window.
LONG GetWindowLongW(HWND hwnd, int index);
// Returns the previous value (0 also when the call failed).
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
// FALSE where the desktop cannot keep a window out of capture (X11, no desktop).
BOOL SetWindowDisplayAffinity(HWND hwnd, DWORD affinity);

}  // namespace platform
