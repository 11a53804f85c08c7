#pragma once
// The rejoin's window handle and mouse. Every posted click goes to `hwnd` read at the moment
// of the click, so a handle re-bound after a game restart takes effect at once. The clicks
// and moves are the engine's own, aimed at this handle and the rejoin's screen record.
#include <atomic>
#include <string_view>

#include "platform/types.hpp"

namespace source::join_sim::source::utility::windows {

inline constexpr platform::DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr platform::DWORD MOUSEEVENTF_LEFTUP = 0x0004;

// The window that receives the rejoin's input: the rejoin's own lookup at load, re-bound
// only by a game restart. 0 means no window.
extern std::atomic<platform::HWND> hwnd;

// Takes the first value of hwnd from the rejoin's lookup.
void load();

// FindWindowW without a class: the first top-level window, shown or not, whose whole title is
// this one, letter case ignored; 0 when there is none.
platform::HWND find_window_by_title(std::string_view title);

// Left button down and up posted to hwnd at (x, y); the real cursor does not move.
void click(int x, int y);
// One absolute move of the real cursor to the desktop point, over the rejoin's screen record.
void move_mouse(int x, int y);
// The real cursor moved to the point and the left button pressed and released there: the
// click lands on whatever window is in front at that point. The cursor stays there.
void cursor_click(int x, int y);

namespace testing {
void reset();  // hwnd 0
}

}  // namespace source::join_sim::source::utility::windows
