#pragma once
// The inventory screen of the structure or creature the character faces: opened with
// AccessInventory (waiting out a remote inventory still loading), closed with the pointer on
// the close button, and the structure side's search box, take-all, drop-all and top row.
// The screen test is the player inventory's: any inventory screen counts. Failure is told in
// the log only; errors of the services below reach the caller.
#include <string>

#include "source/ASA/config.hpp"
#include "source/ASA/inventories/screen_loops.hpp"

namespace source::ASA::strucutres::inventory {

// The structure's top row at 2560x1440.
inline constexpr inventories::screen_loops::slot_row inv_slots{.x = 1660, .y = 320, .distance = 125};

bool is_open();
// A state check follows every press that did not open the screen.
void open(int attempts = config::inventory_open_attempts);
// A close that fails at the limit runs the state check.
void close(int attempts = config::inventory_close_attempts);
// The side operations do nothing at all while no inventory screen shows.
void search_in_object(const std::string& item);
void drop_all_obj();
void transfer_all_from();  // everything of the structure into the player's inventory
void popcorn_top_row();    // drops the first six items of the structure's top row

}  // namespace source::ASA::strucutres::inventory
