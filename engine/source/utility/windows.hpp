#pragma once
// The mouse: button clicks posted to the game window, absolute pointer moves, and the camera
// turn by degrees as one relative mouse move.
#include <utility>

#include "platform/input.hpp"
#include "source/utility/screen.hpp"

namespace source::utility::windows {

inline constexpr platform::UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr platform::UINT WM_LBUTTONUP = 0x0202;
inline constexpr platform::UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr platform::UINT WM_RBUTTONUP = 0x0205;
inline constexpr platform::DWORD MOUSEEVENTF_MOVE = 0x0001;
inline constexpr platform::DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;
inline constexpr platform::DWORD MOUSEEVENTF_MOVE_NOCOALESCE = 0x2000;
inline constexpr platform::DWORD INPUT_MOUSE = 0;

// Mouse counts per degree at the reference settings, and those settings.
inline constexpr double PIXELS_PER_DEGREE = 1.4288888888888889;
inline constexpr double max_lr_sens = 3.2;
inline constexpr double max_ud_sens = 3.2;
inline constexpr double max_fov = 1.25;

// Left / right button press and release at (x, y), posted to the game window; the pointer
// does not move. x and y lie from 0 to 65535.
void click(int x, int y);
void right_click(int x, int y);
// Moves the system pointer to the screen pixel (x, y).
void move_mouse(double x, double y);
// The same to another window and over another screen record: the rejoin keeps its own.
void click(platform::HWND window, int x, int y);
void move_mouse(const screen::region& monitor, double x, double y);

// Turns the camera x degrees right and y degrees down, carrying the fraction of a count that
// could not be sent into the next turn. Reads the game's sensitivities and field of view.
void turn(double x, double y);

// The fraction of a count owed on each axis, x then y.
std::pair<double, double> turn_carry();

namespace testing {
void reset();  // carries back to 0
}

}  // namespace source::utility::windows
