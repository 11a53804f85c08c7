#pragma once
// Native title bars: the frame window of a toolkit window, caption attributes, frame refresh.
#include "platform/types.hpp"

namespace platform {

inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;  // the top-level window, then its owners up to one that has none

// Where SetWindowPos puts the window in the stacking order; any other value is the window to go behind.
inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_BOTTOM = 1;
inline constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
inline constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;

inline constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;  // a BOOL: dark caption when nonzero

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

HWND GetAncestor(HWND hwnd, UINT flags);
// Where the desktop has no such attribute the call answers E_NOTIMPL and changes nothing.
HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* value, DWORD value_size);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);

}  // namespace platform
