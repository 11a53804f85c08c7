#pragma once
// The Y-trap station run: for each record of the y_trap_stations profile file, in file order,
// harvest the trap station's 24 crop plots, then at its dudez station deposit into the seed
// storage and feed the dudez without a crop plot. Nothing is caught: an error ends the run.
#include <string>
#include <utility>

#include "common/json_store.hpp"

namespace source::dudez_bot::y_trap {

// The seed storage's absolute (yaw, pitch) from the deposit_angles profile file, read at every
// call; (93.98, 3.33) for a missing, blank or broken file (a broken one warned about once
// until it changes) or an absent key. Throws for an unreadable file, a top level that is no
// object, or a value that is not two finite numbers.
std::pair<double, double> load_dudez_seed_dedi();
// The station file's value; an empty list for a blank file, or with one ERROR for a missing or
// broken one. Throws for an unreadable file.
common::json load_traps();
void harvest_and_deposit(const common::json& trap_entry);
// Throws std::invalid_argument, before any travel, for a file value that is not a list of
// records ({} visits nothing).
void execute_all();

}  // namespace source::dudez_bot::y_trap
