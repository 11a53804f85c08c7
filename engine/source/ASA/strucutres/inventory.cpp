/*
 * Binds the structure side of the inventory screen to the shared screen loops. Every operation
 * hands over is_open as the screen test, along with the pixel names or slot row of its own side,
 * and the loops do the clicking.
 */
#include "source/ASA/strucutres/inventory.hpp"

#include <source_location>

namespace source::ASA::strucutres::inventory {
namespace {

namespace loops = inventories::screen_loops;

constexpr loops::close_style CLOSE_STYLE{.point_first = true, .check_state_at_limit = true, .closing_sleep = true};

}  // namespace

bool is_open() { return loops::inventory_shown(); }

// The location is taken here, so the loop is given this function's place and not its own.
void open(int attempts) { loops::open_structure(is_open, attempts, std::source_location::current()); }

void close(int attempts) { loops::close(is_open, CLOSE_STYLE, attempts, std::source_location::current()); }

void search_in_object(const std::string& item) {
    loops::search(is_open, "search_object_x", item, "searching in structure/dino for " + item,
                  std::source_location::current());
}

void drop_all_obj() { loops::bulk(is_open, "drop_all_obj_x", "dropping all items from object", std::source_location::current()); }

void transfer_all_from() {
    loops::bulk(is_open, "transfer_all_from_x", "transfering all from object", std::source_location::current());
}

void popcorn_top_row() { loops::popcorn_top_row(is_open, inv_slots); }

}  // namespace source::ASA::strucutres::inventory
