/*
 * Keeps one table of callables through which the station visits reach the game, filled at program
 * start with thin lambdas that forward to the real camera, input, screen and inventory functions.
 * Callers fetch the table with current() and call its members, while wait() uses the same table
 * for its sleep. install() swaps in another table and restore_defaults() brings the real
 * operations back. The table is a plain global without a lock, so it has to be replaced only while
 * no other thread is calling through it.
 */
#include "source/dudez_bot/visit_seams.hpp"

#include <utility>

#include "platform/clock.hpp"
#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/strucutres/inventory.hpp"
#include "source/settings.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/seam_defaults.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::dudez_bot::visit_seams {
namespace {

namespace utils = utility::utils;
namespace template_ = utility::template_;
namespace inventory = ASA::strucutres::inventory;
namespace player_inventory = ASA::player::player_inventory;
namespace player_state = ASA::player::player_state;

// These two give the screen tests a plain (item, threshold) form, so that the waits below can hand
// them over by name as the test to repeat.
bool shows(const std::string& item, double threshold) { return template_::check_template(item, threshold); }
bool shows_no_bounds(const std::string& item, double threshold) {
    return template_::check_template_no_bounds(item, threshold);
}

// Builds a new table at each call; the lambdas capture nothing, so no state passes from one table
// to the next. A member added to services needs a line here and another in install(), because
// calling an empty std::function throws std::bad_function_call.
services defaults() {
    services s;
    s.sleep = [](double seconds) { platform::sleep(seconds); };
    s.turn_right = [](double d) { utils::turn_right(d); };
    s.turn_left = [](double d) { utils::turn_left(d); };
    s.turn_up = [](double d) { utils::turn_up(d); };
    s.turn_down = [](double d) { utils::turn_down(d); };
    s.turn_to = [](double yaw, double pitch) { utils::turn_to(yaw, pitch); };
    s.set_pitch = [](double pitch) { utils::set_pitch(pitch); };
    s.set_yaw = [](const utils::yaw_value& yaw) { utils::set_yaw(yaw); };
    s.zero = [] { utils::zero(); };
    // The service returns nothing, so callers get only the effect of the reading; the cast marks
    // the dropped result as intended.
    s.get_yaw_pitch = [] { (void)utils::get_yaw_pitch(); };
    s.press_key = [](const std::string& action) { utils::press_key(action); };
    s.click = [](int x, int y) { utility::windows::click(x, y); };
    s.move_mouse = [](double x, double y) { utility::windows::move_mouse(x, y); };
    s.get_pixel_loc = [](std::string_view location) { return utility::variables::get_pixel_loc(location); };
    s.get_input_settings = [](const std::string& action) { return utility::local_player::get_input_settings(action); };
    s.check_template = [](const std::string& item, double threshold) { return shows(item, threshold); };
    s.inventory_first_slot = [](const std::string& item, double threshold) {
        return template_::inventory_first_slot(item, threshold);
    };
    // The argument order changes here: the service takes item, threshold, budget, while the wait
    // takes the test, the budget, then the test's own arguments. Threshold and budget are both
    // doubles, so swapping those two would still compile.
    s.await_template = [](const std::string& item, double threshold, double budget) {
        return template_::template_await_true(shows, budget, item, threshold);
    };
    s.await_no_bounds = [](const std::string& item, double threshold, double budget) {
        return template_::template_await_true(shows_no_bounds, budget, item, threshold);
    };
    s.await_template_gone = [](const std::string& item, double threshold, double budget) {
        return template_::template_await_false(shows, budget, item, threshold);
    };
    s.inventory_open = [] { inventory::open(); };
    s.inventory_is_open = [] { return inventory::is_open(); };
    s.inventory_close = [] { inventory::close(); };
    s.transfer_all_from = [] { inventory::transfer_all_from(); };
    s.search_in_object = [](const std::string& item) { inventory::search_in_object(item); };
    s.drop_all_obj = [] { inventory::drop_all_obj(); };
    s.popcorn_top_row = [] { inventory::popcorn_top_row(); };
    s.player_open = [] { player_inventory::open(); };
    s.player_is_open = [] { return player_inventory::is_open(); };
    s.player_close = [] { player_inventory::close(); };
    s.search_in_inventory = [](const std::string& item) { player_inventory::search_in_inventory(item); };
    s.transfer_all_inventory = [] { player_inventory::transfer_all_inventory(); };
    s.drop_all_inv = [] { player_inventory::drop_all_inv(); };
    s.force_recovery = [](const std::string& context) { player_state::force_recovery(context); };
    // The character record is named inside the lambda and so is touched only when the service is
    // called, not when the table is built.
    s.crouch = [] { player_state::human.crouch(); };
    s.reset_crouch = [] { player_state::human.reset_crouch(); };
    return s;
}

// Built during static initialisation, whose order between source files is not fixed. That order
// does not matter to the table, since defaults() only stores lambdas and calls none of the
// functions behind them.
services installed = defaults();

}  // namespace

// Taken by value so that the gaps can be filled in place and the result moved. The gaps are filled
// from the real operations, not from the table in place: after installing only a scripted sleep, a
// second install with only a scripted click has the real sleep again.
void install(services next) {
    using utility::keep_or_default;
    services d = defaults();
    keep_or_default(next.sleep, d.sleep);
    keep_or_default(next.turn_right, d.turn_right);
    keep_or_default(next.turn_left, d.turn_left);
    keep_or_default(next.turn_up, d.turn_up);
    keep_or_default(next.turn_down, d.turn_down);
    keep_or_default(next.turn_to, d.turn_to);
    keep_or_default(next.set_pitch, d.set_pitch);
    keep_or_default(next.set_yaw, d.set_yaw);
    keep_or_default(next.zero, d.zero);
    keep_or_default(next.get_yaw_pitch, d.get_yaw_pitch);
    keep_or_default(next.press_key, d.press_key);
    keep_or_default(next.click, d.click);
    keep_or_default(next.move_mouse, d.move_mouse);
    keep_or_default(next.get_pixel_loc, d.get_pixel_loc);
    keep_or_default(next.get_input_settings, d.get_input_settings);
    keep_or_default(next.check_template, d.check_template);
    keep_or_default(next.inventory_first_slot, d.inventory_first_slot);
    keep_or_default(next.await_template, d.await_template);
    keep_or_default(next.await_no_bounds, d.await_no_bounds);
    keep_or_default(next.await_template_gone, d.await_template_gone);
    keep_or_default(next.inventory_open, d.inventory_open);
    keep_or_default(next.inventory_is_open, d.inventory_is_open);
    keep_or_default(next.inventory_close, d.inventory_close);
    keep_or_default(next.transfer_all_from, d.transfer_all_from);
    keep_or_default(next.search_in_object, d.search_in_object);
    keep_or_default(next.drop_all_obj, d.drop_all_obj);
    keep_or_default(next.popcorn_top_row, d.popcorn_top_row);
    keep_or_default(next.player_open, d.player_open);
    keep_or_default(next.player_is_open, d.player_is_open);
    keep_or_default(next.player_close, d.player_close);
    keep_or_default(next.search_in_inventory, d.search_in_inventory);
    keep_or_default(next.transfer_all_inventory, d.transfer_all_inventory);
    keep_or_default(next.drop_all_inv, d.drop_all_inv);
    keep_or_default(next.force_recovery, d.force_recovery);
    keep_or_default(next.crouch, d.crouch);
    keep_or_default(next.reset_crouch, d.reset_crouch);
    // Done last, so an exception while the gaps are being filled leaves the previous table in
    // place.
    installed = std::move(next);
}

void restore_defaults() { installed = defaults(); }

// The reference stays valid for the whole run, but it refers to the one shared object: a caller
// that keeps it across an install() sees the new members.
const services& current() { return installed; }

// The setting is read at each call, and the scaled value is what the sleep service receives: a
// base of 0.3 with a lag_offset of 1.5 asks for 0.45 seconds, which is also the figure a scripted
// sleep would record.
void wait(double base_seconds) { installed.sleep(base_seconds * settings::current().lag_offset); }

}  // namespace source::dudez_bot::visit_seams
