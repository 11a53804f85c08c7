/*
 * Opens, closes, searches and empties inventory screens by matching templates on the screen and
 * sending keys and clicks. The open and close loops act, wait for the template to change, and stop
 * on success or at the limit; the other operations test the screen once and do nothing when it is
 * not shown. None of them returns a result: failed opens and closes are only logged, so a caller
 * that needs the outcome has to test the screen afterwards. Most pauses are multiplied by the
 * current lag setting.
 */
#include "source/ASA/inventories/screen_loops.hpp"

#include "common/text.hpp"
#include "platform/clock.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::inventories::screen_loops {
namespace {

using source::logs::dudezlogs::logger;
namespace template_ = source::utility::template_;
namespace utils = source::utility::utils;
namespace windows = source::utility::windows;
using source::utility::variables::get_pixel_loc;

constexpr double INVENTORY_THRESHOLD = 0.7;
constexpr double WAITING_THRESHOLD = 0.8;
constexpr double SHOW_WAIT = 2;          // for the screen to show or to go, x lag by the wait
constexpr double WAITING_SHOW_WAIT = 1;  // for the remote inventory's loading notice
constexpr double WAITING_GO_WAIT = 10;
constexpr double CLOSING_SLEEP = 0.3;  // x lag
constexpr double POINTER_SETTLE = 0.15;  // fixed: the pointer, not the game
constexpr double FIELD_SLEEP = 0.2;      // x lag
constexpr double AFTER_SLEEP = 0.1;      // x lag
constexpr double SLOT_SLEEP = 0.1;       // x lag
constexpr int TOP_ROW_SLOTS = 6;
constexpr int SLOT_OFFSET = 30;  // into the slot from its corner

// Read from the settings at each call rather than kept, so each pause uses the value current at
// that moment.
double lag() { return settings::current().lag_offset; }

bool waiting_shown() { return template_::check_template("waiting_inv", WAITING_THRESHOLD); }

std::string progress(int count, int limit) { return std::to_string(count) + " / " + std::to_string(limit); }

}  // namespace

bool inventory_shown() { return template_::check_template("inventory", INVENTORY_THRESHOLD); }

// A screen that is already open gets no key press, only the final sleep. With limit 3 and a screen
// that never shows, the key is pressed three times, each followed by a wait, and the error is
// logged after the third.
void open_player(const screen_test& is_open, int limit, std::source_location where) {
    int count = 0;
    while (!is_open()) {
        // Tested inside the loop, so a limit of zero or less is an error only when the screen is
        // not already open; no key is pressed.
        if (limit <= 0) {
            logger.error("unable to open up the players inventory", where);
            break;
        }
        ++count;
        logger.debug("trying to open player inventory " + progress(count, limit), where);
        utils::press_key("ShowMyInventory");
        if (template_::template_await_true(inventory_shown, SHOW_WAIT)) {
            logger.debug("inventory opened", where);
            break;
        }
        if (count >= limit) {
            logger.error("unable to open up the players inventory", where);
            break;
        }
    }
    // Reached on every way out, failures included.
    platform::sleep(CLOSING_SLEEP * lag());
}

void open_structure(const screen_test& is_open, int limit, std::source_location where) {
    int count = 0;
    while (!is_open()) {
        if (limit <= 0) {
            logger.error("unable to open up the objects inventory", where);
            break;
        }
        ++count;
        logger.debug("trying to open strucuture inventory " + progress(count, limit), where);
        utils::press_key("AccessInventory");
        if (template_::template_await_true(inventory_shown, SHOW_WAIT)) {
            logger.debug("inventory opened", where);
            // The loading notice can appear a little after the screen does, so it gets a moment to
            // show. If it never shows, the open is finished without the long wait.
            if (template_::template_await_true(waiting_shown, WAITING_SHOW_WAIT)) {
                // Noted only to log how long the notice stayed. A notice still there when the wait
                // runs out does not make the open a failure.
                const double noted = platform::time_now();
                logger.debug("waiting for up too 10 seconds due to the reciving remote inventory is present", where);
                (void)template_::template_await_false(waiting_shown, WAITING_GO_WAIT);
                logger.debug(common::float_text(platform::time_now() - noted) +
                                 " seconds taken for the reciving remote inventory to go away",
                             where);
            }
            break;
        }
        // Comes before the limit test, so the last miss runs the state check too.
        player::player_state::check_state();
        if (count >= limit) {
            logger.error("unable to open up the objects inventory", where);
            break;
        }
    }
    platform::sleep(CLOSING_SLEEP * lag());
}

void close(const screen_test& is_open, close_style style, int limit, std::source_location where) {
    // Shared by both failures: a limit that allows no click, where the count is 0, and a last
    // click that left the screen up.
    const auto give_up = [&](int count) {
        logger.error("unable to close the objects inventory after " + std::to_string(count) + " attempts", where);
        if (style.check_state_at_limit) player::player_state::check_state();
    };
    int count = 0;
    while (is_open()) {
        if (limit <= 0) {
            give_up(count);
            break;
        }
        ++count;
        logger.debug("trying to close objects inventory " + progress(count, limit), where);
        const int x = get_pixel_loc("close_inv_x");
        const int y = get_pixel_loc("close_inv_y");
        if (style.point_first) {
            windows::move_mouse(x, y);
            platform::sleep(POINTER_SETTLE);
        }
        windows::click(x, y);
        // True means the inventory template was still on screen when the wait ended.
        const bool still_shown = template_::template_await_false(inventory_shown, SHOW_WAIT);
        // Before the limit the loop condition tests the screen again, so `still_shown` matters
        // only here. With limit 3, a third click that closes the screen leaves without an error,
        // and one that does not calls give_up(3).
        if (count >= limit) {
            if (still_shown) give_up(count);
            break;
        }
    }
    if (style.closing_sleep) platform::sleep(CLOSING_SLEEP * lag());
}

void search(const screen_test& is_open, const char* box_x, const std::string& item, const std::string& record,
            std::source_location where) {
    if (!is_open()) return;
    logger.debug(record, where);
    platform::sleep(FIELD_SLEEP * lag());
    // The search box is clicked at the same height as the transfer buttons, so only its x has a
    // name of its own.
    windows::click(get_pixel_loc(box_x), get_pixel_loc("transfer_all_y"));
    // Selects whatever an earlier search left in the box, so that typing replaces it instead of
    // adding to it.
    utils::ctrl_a();
    platform::sleep(FIELD_SLEEP * lag());
    utils::write(item);
    platform::sleep(AFTER_SLEEP * lag());
}

void bulk(const screen_test& is_open, const char* button_x, const std::string& record, std::source_location where) {
    if (!is_open()) return;
    logger.debug(record, where);
    platform::sleep(FIELD_SLEEP * lag());
    windows::click(get_pixel_loc(button_x), get_pixel_loc("transfer_all_y"));
    // Has to follow the click that brings the confirmation up.
    template_::accept_bulk_confirm();
    platform::sleep(AFTER_SLEEP * lag());
}

void popcorn_top_row(const screen_test& is_open, const slot_row& slots) {
    // The screen is tested once, before the first slot; the loop does not notice if it closes part
    // way through.
    if (!is_open()) return;
    const bool scaled = utility::screen::screen_resolution() == 1080;
    for (int n = 0; n < TOP_ROW_SLOTS; ++n) {
        platform::sleep(SLOT_SLEEP * lag());
        // With x 1660, y 320 and distance 125, the first point is (1690, 350) and the sixth is
        // (2315, 350). On a 1080 screen these become (1267.5, 262.5) and (1736.25, 262.5).
        const double x = slots.x + n * slots.distance + SLOT_OFFSET;
        const double y = slots.y + SLOT_OFFSET;
        if (scaled) {
            windows::move_mouse(x * 0.75, y * 0.75);
        } else {
            windows::move_mouse(x, y);
        }
        // DropItem acts on the slot under the pointer, so the game gets time to register the move
        // before the key is pressed.
        platform::sleep(SLOT_SLEEP * lag());
        utils::press_key("DropItem");
    }
}

}  // namespace source::ASA::inventories::screen_loops
