#include "utilities/brightness.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/brightness.hpp"

namespace launcher {

std::vector<platform::HANDLE> _enum_physical_monitor_handles() { return platform::enum_physical_monitor_handles(); }

int _adjust_screen_brightness(int delta) {
    const auto handles = _enum_physical_monitor_handles();
    int adjusted = 0;
    for (const platform::HANDLE handle : handles) {
        try {
            platform::DWORD minv = 0, cur = 0, maxv = 0;
            if (!platform::GetMonitorBrightness(handle, &minv, &cur, &maxv)) continue;
            const std::int64_t wanted = static_cast<std::int64_t>(cur) + delta;
            const std::int64_t new_val = std::max<std::int64_t>(minv, std::min<std::int64_t>(maxv, wanted));
            if (platform::SetMonitorBrightness(handle, static_cast<platform::DWORD>(new_val))) ++adjusted;
        } catch (...) {
            // one monitor's failure leaves the others to be handled
        }
    }
    for (const platform::HANDLE handle : handles) {
        try {
            platform::DestroyPhysicalMonitor(handle);
        } catch (...) {
        }
    }
    return adjusted;
}

}  // namespace launcher
