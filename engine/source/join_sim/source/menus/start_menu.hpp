#pragma once
// The start screen and the two notices the game shows over it after a lost connection.
#include <string>

#include "source/join_sim/source/menus/click_points.hpp"

namespace source::join_sim::source::menus::start_menu {

extern const click_points::table buttons;  // accept, join_last_session, start

int get_pixel_loc(const std::string& location);

// The start screen's button (colour-filtered test), or either notice.
bool is_open();
bool is_disconnected();     // the connection time-out notice
bool is_network_failure();  // the network failure notice
// When the screen shows: accepts each notice that shows (up to 1 s for each to go), logs
// "clicking start", clicks accept again and then start, and waits up to 1 s for the screen
// to go. Two, three or four clicks.
void click_start();

}  // namespace source::join_sim::source::menus::start_menu
