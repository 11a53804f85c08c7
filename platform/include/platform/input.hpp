#pragma once
// Window messages, injected keyboard and mouse input, keyboard layouts.
#include <cstddef>

#include "platform/types.hpp"

namespace platform {

inline constexpr UINT WM_CLOSE = 0x0010;  // a request: the window's program may refuse it
inline constexpr UINT WM_INPUTLANGCHANGEREQUEST = 0x0050;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;

inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

inline constexpr DWORD INPUT_MOUSE = 0;
inline constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
inline constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
inline constexpr DWORD MOUSEEVENTF_MOVE_NOCOALESCE = 0x2000;
inline constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;

inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
inline constexpr UINT SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
inline constexpr UINT SMTO_ERRORONEXIT = 0x0020;

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT KLF_ACTIVATE = 0x0001;

struct MOUSEINPUT {
    LONG dx = 0;
    LONG dy = 0;
    DWORD mouseData = 0;
    DWORD dwFlags = 0;
    DWORD time = 0;
    ULONG_PTR dwExtraInfo = 0;
};

// The mouse member of the Windows INPUT union; the union's other members are never used.
struct INPUT {
    DWORD type = INPUT_MOUSE;
    MOUSEINPUT mi;
};
static_assert(sizeof(void*) != 8 || sizeof(INPUT) == 40, "INPUT must match the 64-bit Windows layout");

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// A send that gives up after timeout_ms (or at once for a hung window with SMTO_ABORTIFHUNG).
// Nonzero when the window handled the message; its answer goes to *result when not null.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                            DWORD_PTR* result);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra_info);
UINT SendInput(UINT count, const INPUT* inputs, int record_size);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info);
// Low byte virtual-key code, high byte shift state, -1 when the layout lacks the character.
SHORT VkKeyScanA(char ch);
UINT MapVirtualKeyW(UINT code, UINT map_type);
HKL LoadKeyboardLayoutW(const char16_t* layout_id, UINT flags);
HKL GetKeyboardLayout(DWORD thread_id);
DWORD GetCurrentThreadId();

}  // namespace platform
