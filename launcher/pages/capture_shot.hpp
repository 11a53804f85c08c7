#pragma once
// The screenshot a capture cuts from: exactly the game window's outer rectangle, its part on
// the primary monitor grabbed through the platform layer, the rest black.
#include <array>

#include <QImage>

#include "platform/types.hpp"

namespace launcher {

// (left, top, right, bottom) in screen coordinates. Throws platform::capture_error when the
// rectangle has no area or the grab fails.
QImage window_screenshot(const std::array<platform::LONG, 4>& rect);

}  // namespace launcher
