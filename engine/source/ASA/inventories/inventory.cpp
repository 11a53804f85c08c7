/*
 * Ties the player's inventory object to the shared screen loops. Each operation passes a lambda
 * around the virtual is_open, so an override in a derived class is what the loop tests, along with
 * the pixel names and log text for its button. The source location is taken inside each method, so
 * log records name that method and not the loop.
 */
#include "source/ASA/inventories/inventory.hpp"

#include <source_location>

#include "source/ASA/inventories/screen_loops.hpp"

namespace source::ASA::inventories {
namespace {

constexpr screen_loops::close_style CLOSE_STYLE{.point_first = false, .check_state_at_limit = false,
                                                .closing_sleep = false};

}  // namespace

bool inventory::is_open() { return screen_loops::inventory_shown(); }

// An overridden is_open decides only whether the loop goes on; after a key press, open_player
// waits on inventory_shown itself.
void inventory::open(int attempts) {
    screen_loops::open_player([this] { return is_open(); }, attempts, std::source_location::current());
}

void inventory::close(int attempts) {
    screen_loops::close([this] { return is_open(); }, CLOSE_STYLE, attempts, std::source_location::current());
}

void inventory::search_in_inventory(const std::string& item) {
    screen_loops::search([this] { return is_open(); }, "search_inventory_x", item, "searching in inventory for " + item,
                         std::source_location::current());
}

void inventory::drop_all_inv() {
    screen_loops::bulk([this] { return is_open(); }, "drop_all_x", "dropping all items from our inventory ",
                       std::source_location::current());
}

void inventory::transfer_all_inventory() {
    screen_loops::bulk([this] { return is_open(); }, "transfer_all_inventory_x",
                       "transfering all from our inventory into strucutre", std::source_location::current());
}

}  // namespace source::ASA::inventories
