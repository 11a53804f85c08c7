#pragma once
// Windows-shaped value types with the widths the game-facing code relies on.
#include <cstdint>

namespace platform {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using HWND = std::uintptr_t;   // pointer-sized window handle, 0 is null
using HKL = std::uintptr_t;    // pointer-sized keyboard-layout handle
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = std::uintptr_t;    // pointer-sized kernel or device handle, 0 is null
using HMONITOR = std::uintptr_t;  // pointer-sized desktop-monitor handle, 0 is null
using HRESULT = std::int32_t;

inline constexpr BOOL FALSE_ = 0;
inline constexpr BOOL TRUE_ = 1;

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

}  // namespace platform
