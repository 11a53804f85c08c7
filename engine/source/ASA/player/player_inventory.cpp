/*
 * Works the inventory screen through the shared screen loops, handing each of them is_open as the
 * test of whether the screen shows. implant_eat builds on open and close: it clicks a captured
 * point in the inventory, presses Use and repeats until the death screen shows or its attempts run
 * out. Between failed rounds it relies on the state check to bring the screens back to a known
 * start.
 */
#include "source/ASA/player/player_inventory.hpp"

#include <source_location>

#include "platform/clock.hpp"
#include "source/ASA/inventories/screen_loops.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::player::player_inventory {
namespace {

using source::logs::dudezlogs::logger;
namespace loops = inventories::screen_loops;
namespace template_ = source::utility::template_;
namespace utils = source::utility::utils;
namespace windows = source::utility::windows;
using source::utility::variables::get_pixel_loc;

constexpr int S_PRESSES = 30;
constexpr double IMPLANT_WAIT = 10;  // fixed: the game's use timer, not its lag
constexpr double DEATH_WAIT = 10;    // x lag by the wait

constexpr loops::close_style CLOSE_STYLE{.point_first = false, .check_state_at_limit = false, .closing_sleep = true};

bool death_screen() { return template_::check_template("death_regions", 0.7); }

}  // namespace

std::atomic<int> resets{0};

bool is_open() { return loops::inventory_shown(); }

void open(int attempts) { loops::open_player(is_open, attempts, std::source_location::current()); }

void close(int attempts) { loops::close(is_open, CLOSE_STYLE, attempts, std::source_location::current()); }

void search_in_inventory(const std::string& item) {
    loops::search(is_open, "search_inventory_x", item, "searching in inventory for " + item,
                  std::source_location::current());
}

void transfer_all_inventory() {
    loops::bulk(is_open, "transfer_all_inventory_x", "transfering all from our inventory into strucutre",
                std::source_location::current());
}

void drop_all_inv() {
    loops::bulk(is_open, "drop_all_x", "dropping all items from our inventory ", std::source_location::current());
}

void implant_eat(int attempts) {
    ++resets;
    int count = 0;
    while (!death_screen()) {
        // With 0 or fewer attempts nothing is pressed. A positive limit is tested at the end of a
        // round instead, so the last permitted round runs in full.
        if (attempts <= 0) {
            logger.error("unable to eat player implant");
            break;
        }
        ++count;
        logger.debug("trying to eat player implant " + std::to_string(count) + " / " + std::to_string(attempts));
        utils::press_key("ShowMyInventory");
        open();
        close();
        // These presses belong between the close and the next open, so that they go to the game
        // and not to the inventory screen.
        for (int i = 0; i < S_PRESSES; ++i) utils::press_key("s");
        open();
        const int x = get_pixel_loc("implant_eat_x");
        const int y = get_pixel_loc("implant_eat_y");
        windows::move_mouse(x, y);
        windows::click(x, y);
        // The full 10 seconds pass between the click and Use whatever the lag setting is; an
        // earlier press could come before the game's timer has run out.
        platform::sleep(IMPLANT_WAIT);
        utils::press_key("Use");
        const bool died = template_::template_await_true(death_screen, DEATH_WAIT);
        // The state check also closes the inventory left open above, so the next round starts from
        // reset screens. It runs after a failed last round too, before the loop ends.
        if (!died) player_state::check_state();
        if (count >= attempts) {
            // A last attempt that worked is no failure.
            if (!died) logger.error("unable to eat player implant");
            break;
        }
    }
    // A count of 0 means the death screen was already there on entry, or no attempt was allowed,
    // so no suicide is reported. The screen is tested again because the loop can also end without
    // a death.
    if (count > 0 && death_screen()) logger.info("suicide done: char died from the implant - respawning");
}

}  // namespace source::ASA::player::player_inventory
