#pragma once
// The choice MonitorFromRect makes, over a given list of monitors, for the backends that pick a
// window's monitor from its rectangle.
#include <vector>

#include "platform/monitor_info.hpp"
#include "platform/screen.hpp"

namespace platform {

// Most overlap wins (the earlier monitor on a tie); with none, what the flag asks for, where
// nearest is by the gap between the rectangles. Numbers count from 1; 0 for none.
HMONITOR monitor_from_rect(const std::vector<monitor>& all, const RECT& rect, DWORD flags);

}  // namespace platform
