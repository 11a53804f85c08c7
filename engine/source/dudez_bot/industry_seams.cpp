/*
 * Holds the one table of operations through which the industry trip and the crafting engine reach
 * the rest of the program. defaults() builds a table that forwards to the real functions,
 * install() completes a caller's table from it and puts it in place, and current() hands out the
 * result. That table is a single object shared by all callers, with no locking here, so a
 * replacement affects every later call made through it. It should be swapped between trips, not
 * while one of its functions is running.
 */
#include "source/dudez_bot/industry_seams.hpp"

#include <utility>

#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/strucutres/inventory.hpp"
#include "source/ASA/strucutres/teleporter.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/utility/seam_defaults.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/windows.hpp"

namespace source::dudez_bot::industry_seams {
namespace {

namespace structure = ASA::strucutres::inventory;
namespace own = ASA::player::player_inventory;
namespace player_state = ASA::player::player_state;
namespace tpl = utility::template_;
namespace utils = utility::utils;
namespace windows = utility::windows;

// Building the table calls none of the operations; each lambda does its work when invoked. A new
// member of services needs an entry here and a matching line in install().
services defaults() {
    services s;
    s.inventory_is_open = [] { return structure::is_open(); };
    s.inventory_open = [] { structure::open(); };
    s.inventory_close = [] { structure::close(); };
    s.search_in_object = [](const std::string& item) { structure::search_in_object(item); };
    s.transfer_all_from = [] { structure::transfer_all_from(); };
    s.player_inventory_open = [] { own::open(); };
    s.player_inventory_drop_all = [] { own::drop_all_inv(); };
    s.player_inventory_close = [] { own::close(); };
    s.check_template = [](const std::string& name, double threshold) { return tpl::check_template(name, threshold); };
    s.check_template_no_bounds = [](const std::string& name, double threshold, int dx, int dy) {
        return tpl::check_template_no_bounds(name, threshold, dx, dy);
    };
    s.roi_brightness = [](const std::string& name) { return tpl::roi_brightness(name); };
    // These three lead back into polymer, whose own code calls them through this table. A
    // replacement therefore also changes what pull_and_verify() and craft_by_key() see.
    s.tmpl_available = [](const std::string& name) { return polymer::_tmpl_available(name); };
    s.find_slot_by_icon = [](const std::string& icon, int x, int y) { return polymer::_find_slot_by_icon(icon, x, y); };
    s.count_result_items = [](const std::string& suffix) { return polymer::_count_result_items(suffix); };
    s.move_mouse = [](int x, int y) { windows::move_mouse(x, y); };
    s.click = [](int x, int y) { windows::click(x, y); };
    s.right_click = [](int x, int y) { windows::right_click(x, y); };
    s.turn_to = [](double yaw, double pitch) { utils::turn_to(yaw, pitch); };
    s.set_yaw = [](double yaw) { utils::set_yaw(yaw); };
    s.set_pitch = [](double pitch) { utils::set_pitch(pitch); };
    s.turn_left = [](double degrees) { utils::turn_left(degrees); };
    s.press_key = [](const std::string& action) { utils::press_key(action); };
    // Reads the flag at the time of the call, so it follows the character's state instead of
    // keeping the value from when the table was built.
    s.crouched = [] { return player_state::human.crouched; };
    s.crouch = [] { player_state::human.crouch(); };
    s.reset_crouch = [] { player_state::human.reset_crouch(); };
    s.get_station_metadata = [](const std::string& name) {
        return ASA::stations::custom_stations::get_station_metadata(name);
    };
    s.teleport = [](const record& station) { ASA::strucutres::teleporter::teleport_not_default(station); };
    s.force_recovery = [](const std::string& context) { player_state::force_recovery(context); };
    return s;
}

// Filled during static initialisation, so initialisers of globals in other source files cannot
// count on it being ready.
services installed = defaults();

}  // namespace

// Gaps are filled from the real operations, not from the table installed before. Installing a
// table with just press_key set makes click real again even if an earlier call had replaced it.
void install(services next) {
    using utility::keep_or_default;
    services d = defaults();
    // Each member needs its own line in this list. One left out would stay empty when the caller
    // did not set it, and calling an empty std::function throws std::bad_function_call.
    keep_or_default(next.inventory_is_open, d.inventory_is_open);
    keep_or_default(next.inventory_open, d.inventory_open);
    keep_or_default(next.inventory_close, d.inventory_close);
    keep_or_default(next.search_in_object, d.search_in_object);
    keep_or_default(next.transfer_all_from, d.transfer_all_from);
    keep_or_default(next.player_inventory_open, d.player_inventory_open);
    keep_or_default(next.player_inventory_drop_all, d.player_inventory_drop_all);
    keep_or_default(next.player_inventory_close, d.player_inventory_close);
    keep_or_default(next.check_template, d.check_template);
    keep_or_default(next.check_template_no_bounds, d.check_template_no_bounds);
    keep_or_default(next.roi_brightness, d.roi_brightness);
    keep_or_default(next.tmpl_available, d.tmpl_available);
    keep_or_default(next.find_slot_by_icon, d.find_slot_by_icon);
    keep_or_default(next.count_result_items, d.count_result_items);
    keep_or_default(next.move_mouse, d.move_mouse);
    keep_or_default(next.click, d.click);
    keep_or_default(next.right_click, d.right_click);
    keep_or_default(next.turn_to, d.turn_to);
    keep_or_default(next.set_yaw, d.set_yaw);
    keep_or_default(next.set_pitch, d.set_pitch);
    keep_or_default(next.turn_left, d.turn_left);
    keep_or_default(next.press_key, d.press_key);
    keep_or_default(next.crouched, d.crouched);
    keep_or_default(next.crouch, d.crouch);
    keep_or_default(next.reset_crouch, d.reset_crouch);
    keep_or_default(next.get_station_metadata, d.get_station_metadata);
    keep_or_default(next.teleport, d.teleport);
    keep_or_default(next.force_recovery, d.force_recovery);
    // Assigned last, once the gaps are filled, so current() does not expose a half-completed
    // table.
    installed = std::move(next);
}

// Drops every replacement at once by building a fresh table.
void restore_defaults() { installed = defaults(); }

// Returns a reference to the shared object, not a snapshot: a holder sees the members change after
// a later install().
const services& current() { return installed; }

}  // namespace source::dudez_bot::industry_seams
