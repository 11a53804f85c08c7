#pragma once
// The game window's handle. Every sender reads `HWND` at the moment of use and keeps no copy,
// so a handle replaced after a game restart takes effect at the next message.
#include <atomic>
#include <string_view>

#include "platform/types.hpp"

namespace source::utility::w_handle {

// The game window, or 0 when none was found. Replaced by the window wait and by the rejoin.
extern std::atomic<platform::HWND> HWND;

// First visible top-level window, in enumeration order, whose lower-cased title starts with
// "ark: survival ascended"; 0 when there is none. The argument takes no part in the match.
platform::HWND find_window_by_title(std::string_view title);

// Resolves `HWND` once per run (later calls do nothing).
void load();

namespace testing {
void reset();  // unloaded, `HWND` 0
}

}  // namespace source::utility::w_handle
