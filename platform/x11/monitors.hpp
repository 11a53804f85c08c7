#pragma once
// Monitors through XRandR. Desktop coordinates are Windows-shaped: the primary monitor's
// top-left corner is (0, 0), whatever its place on the X screen.
#include <vector>

#include "platform/screen.hpp"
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

}  // namespace platform::x11
