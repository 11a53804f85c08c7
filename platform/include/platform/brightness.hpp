#pragma once
// Brightness of physical monitors over DDC/CI (Windows: the monitor configuration functions;
// Linux: libddcutil). One desktop monitor may stand for several physical ones.
#include <stdexcept>
#include <vector>

#include "platform/types.hpp"

namespace platform {

// The monitor configuration facility itself cannot be reached (its library is missing).
class monitor_configuration_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every physical monitor's handle, by desktop monitor; the caller releases each with
// DestroyPhysicalMonitor. Throws monitor_configuration_error when the facility is missing.
std::vector<HANDLE> enum_physical_monitor_handles();
BOOL GetMonitorBrightness(HANDLE monitor, DWORD* minimum, DWORD* current, DWORD* maximum);
BOOL SetMonitorBrightness(HANDLE monitor, DWORD brightness);
BOOL DestroyPhysicalMonitor(HANDLE monitor);

}  // namespace platform
