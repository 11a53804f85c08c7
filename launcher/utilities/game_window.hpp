#pragma once
// The running game's window among the desktop's top-level windows, looked up afresh on every
// call: the topmost visible window whose lower-cased title starts with "ark: survival ascended".
#include <array>
#include <optional>

#include "platform/types.hpp"

namespace launcher {

std::optional<platform::HWND> find_ark_window_hwnd();
// (left, top, right, bottom) of the whole window in screen coordinates, frame included.
std::optional<std::array<platform::LONG, 4>> find_ark_window_rect();

}  // namespace launcher
