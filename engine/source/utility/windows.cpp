/*
 * Turns clicks, pointer moves and camera turns into Windows mouse input. Clicks are posted to a
 * window and return without waiting for it to handle them; moves go through the system's input. A
 * camera turn is rounded to whole mouse counts and the remainder is kept per axis, so what one
 * turn sends depends on those before it.
 */
#include "source/utility/windows.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/w_handle.hpp"

namespace source::utility::windows {
namespace {

// Lives for the whole run; only the game-driving thread turns the camera.
double _turn_carry_x = 0.0;
// Each carry stays within half a count of zero, since a turn sends the nearest whole number and
// keeps the difference.
double _turn_carry_y = 0.0;

// x fills the low 16 bits and y the bits above: (2400, 90) becomes 90 * 65536 + 2400 = 5900640. A
// larger x would spill into y.
void post_click(platform::HWND window, platform::UINT down, platform::UINT up, int x, int y) {
    const auto lparam = static_cast<platform::LPARAM>((static_cast<long long>(y) << 16) | x);
    platform::PostMessageW(window, down, 0, lparam);
    platform::PostMessageW(window, up, 0, lparam);
}

// A value that fits the 32-bit field of a mouse record; anything else is a caller's fault.
platform::LONG mouse_field(double value, const char* what) {
    if (!std::isfinite(value) || value < std::numeric_limits<platform::LONG>::min() ||
        value > std::numeric_limits<platform::LONG>::max()) {
        throw std::out_of_range(std::string(what) + " out of range: " + common::float_text(value));
    }
    return static_cast<platform::LONG>(value);
}

}  // namespace

void click(int x, int y) { click(w_handle::HWND, x, y); }
void click(platform::HWND window, int x, int y) { post_click(window, WM_LBUTTONDOWN, WM_LBUTTONUP, x, y); }
void right_click(int x, int y) { post_click(w_handle::HWND, WM_RBUTTONDOWN, WM_RBUTTONUP, x, y); }

void move_mouse(double x, double y) { move_mouse(screen::mon(), x, y); }

void move_mouse(const screen::region& monitor, double x, double y) {
    // Absolute moves span 0 to 65535 over the monitor. The fraction is cut, not rounded: y 350 of
    // 1440 gives 15928.6 and is sent as 15928.
    const platform::LONG dx = mouse_field(std::trunc(x * 65535 / monitor.width), "pointer x");
    const platform::LONG dy = mouse_field(std::trunc(y * 65535 / monitor.height), "pointer y");
    platform::mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, static_cast<platform::DWORD>(dx),
                          static_cast<platform::DWORD>(dy), 0, 0);
}

void turn(double x, double y) {
    // Half the reference sensitivity doubles the counts needed for the same angle. At the
    // reference settings 10 degrees are 14.29 counts: 14 are sent and 0.29 carried, so the next 10
    // degrees make 14.58 and send 15.
    const double scale_x = PIXELS_PER_DEGREE * (max_lr_sens / local_player::get_look_lr_sens()) *
                           (max_fov / local_player::get_fov());
    const double scale_y = PIXELS_PER_DEGREE * (max_ud_sens / local_player::get_look_ud_sens()) *
                           (max_fov / local_player::get_fov());
    const double want_x = x * scale_x + _turn_carry_x;
    const double want_y = y * scale_y + _turn_carry_y;
    // Both axes are converted before either carry changes, so a refused turn leaves the carries as
    // they were.
    const platform::LONG dx = mouse_field(common::round_half_even(want_x), "camera turn x");
    const platform::LONG dy = mouse_field(common::round_half_even(want_y), "camera turn y");
    _turn_carry_x = want_x - dx;
    _turn_carry_y = want_y - dy;
    // A turn too small to send is not lost; its carries are already stored.
    if (dx == 0 && dy == 0) return;

    platform::INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = dx;
    move.mi.dy = dy;
    move.mi.mouseData = 0;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_MOVE_NOCOALESCE;
    move.mi.time = 0;
    move.mi.dwExtraInfo = 0;
    platform::SendInput(1, &move, static_cast<int>(sizeof move));
}

std::pair<double, double> turn_carry() { return {_turn_carry_x, _turn_carry_y}; }

namespace testing {
void reset() {
    _turn_carry_x = 0.0;
    _turn_carry_y = 0.0;
}
}  // namespace testing

}  // namespace source::utility::windows
