#pragma once
// Monitors through XRandR. Desktop coordinates are Windows-shaped: the primary monitor's
// top-left corner is (0, 0), whatever its place on the X screen.
#include <vector>

#include "platform/screen.hpp"
#include "platform/types.hpp"
#include "x11/connection.hpp"

namespace platform::x11 {

// In X screen coordinates, the primary first; the whole screen when XRandR knows none.
std::vector<monitor> screen_monitors(connection& c);
// Where desktop (0, 0) lies on the X screen.
struct origin {
    int x = 0;
    int y = 0;
};
origin desktop_origin(connection& c);
// In desktop coordinates, the primary first.
std::vector<monitor> desktop_monitors(connection& c);
// The part of each monitor left to windows, in desktop coordinates and the order of
// desktop_monitors(): the running manager's _NET_WORKAREA of the current desktop cut to the
// monitor, else the whole monitor. EWMH gives one rectangle for the whole screen, so a panel
// on one monitor also narrows a neighbour that lies beside the panel's edge.
std::vector<RECT> desktop_work_areas(connection& c);

}  // namespace platform::x11
