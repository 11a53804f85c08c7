#pragma once
// The server list: search for the server, select the first row, press Join; back out of a
// list whose Join button has not shown for STUCK_ROUNDS rounds.
#include <string>

#include "source/join_sim/source/menus/click_points.hpp"

namespace source::join_sim::source::menus::multiplayer_menu {

extern const click_points::table buttons;  // sixteen values, the failure dialogs' too

inline constexpr int STUCK_ROUNDS = 8;

int get_pixel_loc(const std::string& location);

bool is_open();      // multiplayer above 0.7
bool mod_menu();     // req_mods above 0.7: the required-mods dialog over the list
bool join_button();  // join_button above 0.75

// Waits while the required-mods dialog shows; otherwise, with the list open, searches,
// selects the first row and clicks Join when it shows. Counts the rounds without Join for the
// whole process; the STUCK_ROUNDS-th backs out of the list.
void join_server(const std::string& server);
void search_bar_search(const std::string& server);
void exit_menu();

// Rounds that saw the list open without a Join click since the last reset.
int rounds_without_join();

namespace testing {
void set_rounds_without_join(int rounds);
}

}  // namespace source::join_sim::source::menus::multiplayer_menu
