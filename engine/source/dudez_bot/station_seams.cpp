/*
 * Every game operation the station tasks call goes through one table of std::function members,
 * held here as a single file-local object. defaults() fills the table with lambdas that forward to
 * the real player, travel, render and station routines. install() replaces it with a caller's
 * table after filling that table's empty members, restore_defaults() rebuilds it, and current()
 * hands out a reference to it. A new member of services needs a line in both defaults() and
 * install(), because calling an empty std::function throws std::bad_function_call.
 */
#include "source/dudez_bot/station_seams.hpp"

#include <utility>

#include "source/ASA/player/console.hpp"
#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/player/tribelog.hpp"
#include "source/ASA/strucutres/bed.hpp"
#include "source/ASA/strucutres/teleporter.hpp"
#include "source/dudez_bot/deposit.hpp"
#include "source/dudez_bot/dudez.hpp"
#include "source/dudez_bot/iguanadon.hpp"
#include "source/dudez_bot/pego.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/render.hpp"
#include "source/dudez_bot/y_trap.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/seam_defaults.hpp"

namespace source::dudez_bot::station_seams {
namespace {

namespace player_state = ASA::player::player_state;
namespace teleporter = ASA::strucutres::teleporter;

// Builds a fresh table on each call and touches no game state: the lambdas capture nothing and run
// their target only when invoked.
services defaults() {
    services s;
    s.check_state = [] { player_state::check_state(); };
    s.reset_state = [] { player_state::reset_state(); };
    s.check_disconnected = [] { return player_state::check_disconnected(); };
    s.get_station_metadata = [](const std::string& name) {
        return ASA::stations::custom_stations::get_station_metadata(name);
    };
    // The two teleport members reach overloads of the same function, one taking a station name and
    // the other a whole record; the lambda's parameter type picks the overload.
    s.teleport_to_name = [](const std::string& name) { teleporter::teleport_not_default(name); };
    s.teleport_to_record = [](const record& station) { teleporter::teleport_not_default(station); };
    s.fast_travel = [](const std::string& bed_name) { ASA::strucutres::bed::fast_travel(bed_name); };
    // Reads the flag at the moment of the call, so a task sees its present value and not the one
    // from when the table was built.
    s.render_flag = [] { return render::render_flag; };
    s.enter_tekpod = [] { render::enter_tekpod(); };
    s.leave_tekpod = [] { render::leave_tekpod(); };
    s.inventory_open = [] { ASA::player::player_inventory::open(); };
    s.inventory_drop_all = [] { ASA::player::player_inventory::drop_all_inv(); };
    s.inventory_close = [] { ASA::player::player_inventory::close(); };
    s.tribelog_open = [] { ASA::player::tribelog::open(); };
    // The console's result is dropped here, so a task cannot tell from this call whether the
    // command was written.
    s.console_write = [](const std::string& command) { (void)ASA::player::console::console_write(command); };

    s.pego_pickup = [](const record& station) { pego::pego_pickup(station); };
    s.collection = [](const record& station) { dudez::collection(station); };
    s.drop_off = [](const record& station) { dudez::drop_off(station); };
    s.drop_off_nocrop = [](const record& station) { dudez::drop_off_nocrop(station); };
    s.y_trap_harvest = [] { dudez::y_trap_harvest(); };
    s.berry_station = [] { iguanadon::berry_station(); };
    s.iguanadon = [](const record& station) { iguanadon::iguanadon(station); };
    s.y_trap_execute_all = [] { y_trap::execute_all(); };
    s.deposit_all = [](const record& drop_off) {
        auto station = drop_off;  // the run writes each vault's side into its own copy
        deposit::deposit_all(station);
    };
    s.dedi_deposit = [](std::int64_t height) { deposit::dedi_deposit(height); };
    s.megalabs_needed = [] { return polymer::megalabs_needed(); };
    s.craft_and_deposit = [] { polymer::craft_and_deposit(); };
    return s;
}

// Filled during static initialisation, so code in another file's static initialiser must not count
// on it being ready. No lock guards it.
services installed = defaults();

}  // namespace

// Takes the table by value, so it can fill gaps without touching the caller's copy. A test that
// sets just teleport_to_name gets its fake for that member and the real operation for the other
// 26. Gaps are filled from fresh defaults and not from the table in place, so two installs in a
// row do not add up: the second drops the fakes of the first.
void install(services next) {
    using utility::keep_or_default;
    services d = defaults();
    keep_or_default(next.check_state, d.check_state);
    keep_or_default(next.reset_state, d.reset_state);
    keep_or_default(next.check_disconnected, d.check_disconnected);
    keep_or_default(next.get_station_metadata, d.get_station_metadata);
    keep_or_default(next.teleport_to_name, d.teleport_to_name);
    keep_or_default(next.teleport_to_record, d.teleport_to_record);
    keep_or_default(next.fast_travel, d.fast_travel);
    keep_or_default(next.render_flag, d.render_flag);
    keep_or_default(next.enter_tekpod, d.enter_tekpod);
    keep_or_default(next.leave_tekpod, d.leave_tekpod);
    keep_or_default(next.inventory_open, d.inventory_open);
    keep_or_default(next.inventory_drop_all, d.inventory_drop_all);
    keep_or_default(next.inventory_close, d.inventory_close);
    keep_or_default(next.tribelog_open, d.tribelog_open);
    keep_or_default(next.console_write, d.console_write);
    keep_or_default(next.pego_pickup, d.pego_pickup);
    keep_or_default(next.collection, d.collection);
    keep_or_default(next.drop_off, d.drop_off);
    keep_or_default(next.drop_off_nocrop, d.drop_off_nocrop);
    keep_or_default(next.y_trap_harvest, d.y_trap_harvest);
    keep_or_default(next.berry_station, d.berry_station);
    keep_or_default(next.iguanadon, d.iguanadon);
    keep_or_default(next.y_trap_execute_all, d.y_trap_execute_all);
    keep_or_default(next.deposit_all, d.deposit_all);
    keep_or_default(next.dedi_deposit, d.dedi_deposit);
    keep_or_default(next.megalabs_needed, d.megalabs_needed);
    keep_or_default(next.craft_and_deposit, d.craft_and_deposit);
    // The swap comes last, after the gaps are filled. It must not happen while one of the
    // installed functions is running, since the assignment replaces the function object being
    // executed.
    installed = std::move(next);
}

void restore_defaults() { installed = defaults(); }

// The reference stays valid across install() and restore_defaults(), as they assign into the same
// object; what its members do changes with them.
const services& current() { return installed; }

}  // namespace source::dudez_bot::station_seams
