#pragma once
// Where the engine core meets the game-window layer: the window wait and the camera read,
// with test doubles so the core's tests run without a game window or a console.
#include <functional>
#include <string>
#include <utility>

namespace source::core_seams {

// Blocks until the game window is there (up to 120 s) and fixes the screen geometry for the
// run; throws std::runtime_error with the wait's message when it does not appear.
void wait_for_game_window();
// Reads the camera's yaw and pitch from the game console and tracks them; gives the two
// texts as the console printed them. Throws when the console cannot be read.
std::pair<std::string, std::string> get_yaw_pitch();

// Test doubles; an empty function puts the built-in behaviour back.
void set_wait_for_game_window(std::function<void()> wait);
void set_get_yaw_pitch(std::function<std::pair<std::string, std::string>()> read);

}  // namespace source::core_seams
