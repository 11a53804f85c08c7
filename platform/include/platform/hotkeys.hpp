#pragma once
// System-wide hotkeys and the registering thread's message loop, and whether a window is
// minimised. A hotkey registered without a window posts WM_HOTKEY to the thread that
// registered it; that thread's GetMessageW delivers it.
#include "platform/types.hpp"

namespace platform {

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_NOREPEAT = 0x4000;  // holding the combination down gives one press
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_HOTKEY = 0x0312;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;  // the hotkey's id for WM_HOTKEY
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Zero when the combination cannot be had (another program holds it, or no desktop).
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
// Waits for the next message of this thread: greater than 0 with a message, 0 for a quit,
// -1 on an error (no desktop, a null record).
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT first, UINT last);
// Puts a message into a thread's queue (the thread's id from its GetCurrentThreadId); WM_QUIT
// ends that thread's GetMessageW with 0. Zero when the thread has no queue to take it yet (it
// has neither registered a hotkey nor waited for a message); the desktop layers take WM_QUIT
// alone.
BOOL PostThreadMessageW(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL IsIconic(HWND hwnd);

}  // namespace platform
