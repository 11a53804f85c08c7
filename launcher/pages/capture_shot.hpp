#pragma once
// The screenshot a capture cuts from: exactly the game window's outer rectangle, its part on
// the primary monitor grabbed through the platform layer, the rest black.
#include <array>
#include <functional>

#include <QImage>

#include "platform/types.hpp"

namespace launcher {

// (left, top, right, bottom) in screen coordinates. Throws platform::capture_error when the
// rectangle has no area or the grab fails.
QImage window_screenshot(const std::array<platform::LONG, 4>& rect);

// Runs the grab with the launcher's own windows out of the picture: every visible top-level
// window is hidden, the desktop is given time to show the game beneath them again, and the
// windows are shown again once the grab has returned or thrown. Nothing of the launcher runs
// meanwhile (no timer, queued call or hotkey poll), so nothing else comes up in the picture;
// what fell due runs once the windows are back.
QImage grab_without_own_windows(const std::function<QImage()>& grab);

}  // namespace launcher
