#pragma once
// The rejoin's own lookup of the game window, made once when the package loads, apart from
// the engine's w_handle::HWND. It is the first value of windows::hwnd.
#include <atomic>

#include "platform/types.hpp"

namespace source::join_sim::source::utility::w_handle {

// 0 when no game window was found; the screen module's wait looks it up again while it waits.
extern std::atomic<platform::HWND> HWND;

// The engine's lookup rule: the first visible window whose lower-cased title starts with
// "ark: survival ascended".
void load();

namespace testing {
void reset();
}

}  // namespace source::join_sim::source::utility::w_handle
