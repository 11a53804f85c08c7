// The layer's own declarations of Windows records must be the SDK's, byte for byte.
#include "win32/win32_backend.hpp"

#include <cstddef>

namespace platform::win32 {

static_assert(sizeof(void*) == 8, "the Windows backend is built for x86_64 only");

static_assert(sizeof(platform::INPUT) == 40 && sizeof(::INPUT) == 40);
static_assert(offsetof(platform::INPUT, mi) == offsetof(::INPUT, mi));
static_assert(sizeof(platform::MOUSEINPUT) == sizeof(::MOUSEINPUT));
static_assert(offsetof(platform::MOUSEINPUT, dwFlags) == offsetof(::MOUSEINPUT, dwFlags));
static_assert(offsetof(platform::MOUSEINPUT, dwExtraInfo) == offsetof(::MOUSEINPUT, dwExtraInfo));

static_assert(sizeof(platform::JOBOBJECT_BASIC_LIMIT_INFORMATION) == 64 &&
              sizeof(::JOBOBJECT_BASIC_LIMIT_INFORMATION) == 64);
static_assert(offsetof(platform::JOBOBJECT_BASIC_LIMIT_INFORMATION, LimitFlags) ==
              offsetof(::JOBOBJECT_BASIC_LIMIT_INFORMATION, LimitFlags));
static_assert(offsetof(platform::JOBOBJECT_BASIC_LIMIT_INFORMATION, SchedulingClass) ==
              offsetof(::JOBOBJECT_BASIC_LIMIT_INFORMATION, SchedulingClass));
static_assert(sizeof(platform::IO_COUNTERS) == 48 && sizeof(::IO_COUNTERS) == 48);
static_assert(sizeof(platform::JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 144 &&
              sizeof(::JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 144);
static_assert(offsetof(platform::JOBOBJECT_EXTENDED_LIMIT_INFORMATION, PeakJobMemoryUsed) ==
              offsetof(::JOBOBJECT_EXTENDED_LIMIT_INFORMATION, PeakJobMemoryUsed));
static_assert(platform::JobObjectExtendedLimitInformation == ::JobObjectExtendedLimitInformation);

static_assert(sizeof(platform::MONITORINFO) == sizeof(::MONITORINFO));
static_assert(sizeof(platform::RECT) == sizeof(::RECT));
static_assert(sizeof(platform::HWND) == sizeof(::HWND) && sizeof(platform::HKL) == sizeof(::HKL));
static_assert(sizeof(platform::LPARAM) == sizeof(::LPARAM) && sizeof(platform::WPARAM) == sizeof(::WPARAM));
static_assert(sizeof(platform::LRESULT) == sizeof(::LRESULT));

static_assert(layer_process_all_access == 0x1F0FFF, "the layer's mask, not the SDK's 0x1FFFFF");

}  // namespace platform::win32
