#pragma once
// Nudging every physical monitor's brightness over DDC/CI. Each read and write is a slow
// exchange over the monitor cable: callers run it on a worker thread.
#include <vector>

#include "platform/types.hpp"

namespace launcher {

// The caller releases every handle. Throws platform::monitor_configuration_error when the
// monitor configuration facility cannot be reached at all.
std::vector<platform::HANDLE> _enum_physical_monitor_handles();

// Moves each monitor by delta within its own bounds (the minimum wins when a monitor reports
// a maximum below it), releases every handle and returns how many accepted the change.
int _adjust_screen_brightness(int delta);

}  // namespace launcher
