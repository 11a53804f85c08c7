#pragma once
// The loops every inventory screen shares. The module operations of the player's and of a
// structure's inventory and the inventory objects run the same loop each, with their own test
// of the screen and their own differences as parameters. Each public operation hands in its
// own source location, so the records carry its name (open, close, ...).
#include <functional>
#include <source_location>
#include <string>

namespace source::ASA::inventories::screen_loops {

using screen_test = std::function<bool()>;

// Template "inventory" above 0.7: any inventory screen, the player's own or a structure's.
bool inventory_shown();

// Presses ShowMyInventory until the screen shows, at most `limit` times; 0.3 s x lag after.
void open_player(const screen_test& is_open, int limit, std::source_location where);
// Presses AccessInventory until the screen shows, at most `limit` times, with a state check
// after every miss; once open, waits out a remote inventory still loading; 0.3 s x lag after.
void open_structure(const screen_test& is_open, int limit, std::source_location where);

struct close_style {
    bool point_first = false;           // the pointer onto the button and a fixed 0.15 s first
    bool check_state_at_limit = false;  // a close that failed at the limit runs the state check
    bool closing_sleep = false;         // 0.3 s x lag on every way out
};
// Clicks the close button until the screen goes, at most `limit` times. A last click that did
// close the screen ends it as a success would.
void close(const screen_test& is_open, close_style style, int limit, std::source_location where);

// When the screen shows: clicks the search box at (box_x, transfer_all_y), selects its text
// and types `item` over it.
void search(const screen_test& is_open, const char* box_x, const std::string& item, const std::string& record,
            std::source_location where);
// When the screen shows: clicks a take-all, transfer-all or drop-all button on the button row
// and accepts the game's confirmation.
void bulk(const screen_test& is_open, const char* button_x, const std::string& record, std::source_location where);

// A structure's top row in pixels of a 2560x1440 window.
struct slot_row {
    int x;
    int y;
    int distance;
};
// When the screen shows: the pointer over each of the first six slots in turn and DropItem.
// The points are scaled only for a 1920x1080 window: every other size takes them as they are.
void popcorn_top_row(const screen_test& is_open, const slot_row& slots);

}  // namespace source::ASA::inventories::screen_loops
