/*
 * Sends each call to its installed double or, when that is empty, to the utility layer. The
 * doubles are plain globals without a lock, so they must be set while no other thread calls in.
 */
#include "source/core_seams.hpp"

#include "source/utility/screen.hpp"
#include "source/utility/utils.hpp"

namespace source::core_seams {
namespace {

std::function<void()> window_wait_double;
std::function<std::pair<std::string, std::string>()> yaw_pitch_double;

}  // namespace

void wait_for_game_window() {
    if (window_wait_double) return window_wait_double();
    utility::screen::load();
}

std::pair<std::string, std::string> get_yaw_pitch() {
    if (yaw_pitch_double) return yaw_pitch_double();
    return utility::utils::get_yaw_pitch();
}

void set_wait_for_game_window(std::function<void()> wait) { window_wait_double = std::move(wait); }

void set_get_yaw_pitch(std::function<std::pair<std::string, std::string>()> read) { yaw_pitch_double = std::move(read); }

}  // namespace source::core_seams
