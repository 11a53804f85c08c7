#pragma once
// The required-mods dialog: its join button.
#include <string>

#include "source/join_sim/source/menus/click_points.hpp"

namespace source::join_sim::source::menus::mod_menu {

extern const click_points::table buttons;  // mod_join

int get_pixel_loc(const std::string& location);

bool is_open();  // req_mods above 0.7
// When the dialog shows: logs "mod menu click", clicks its join button and waits up to 1 s
// for it to go.
void mod_menu_join();

}  // namespace source::join_sim::source::menus::mod_menu
