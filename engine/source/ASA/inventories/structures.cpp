/*
 * Ties the structure side of an inventory screen to the shared loops, with the pixel names of that
 * side's search box and buttons. Closing and the player-side operations come from the base class,
 * and every loop tests the screen through the same virtual is_open.
 */
#include "source/ASA/inventories/structures.hpp"

#include <source_location>

namespace source::ASA::inventories::structures {

// Unlike the base's open, this one also waits for a remote inventory to finish loading.
void structure_inventory::open(int attempts) {
    screen_loops::open_structure([this] { return is_open(); }, attempts, std::source_location::current());
}

void structure_inventory::search_in_object(const std::string& item) {
    screen_loops::search([this] { return is_open(); }, "search_object_x", item,
                         "searching in structure/dino for " + item, std::source_location::current());
}

void structure_inventory::drop_all_obj() {
    screen_loops::bulk([this] { return is_open(); }, "drop_all_obj_x", "dropping all items from object",
                       std::source_location::current());
}

void structure_inventory::transfer_all_from() {
    screen_loops::bulk([this] { return is_open(); }, "transfer_all_from_x", "transfering all from object",
                       std::source_location::current());
}

// The slot positions are given for 2560x1440; the shared loop scales them for a 1080 screen.
void structure_inventory::popcorn_top_row() { screen_loops::popcorn_top_row([this] { return is_open(); }, inv_slots); }

}  // namespace source::ASA::inventories::structures
