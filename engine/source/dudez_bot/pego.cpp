/*
 * Gives station_open the aiming step, label, retry limit and recovery flag it needs to open the
 * pego, then swaps the character's load for the pego's through the visit_seams table.
 */
#include "source/dudez_bot/pego.hpp"

#include "source/dudez_bot/station_open.hpp"
#include "source/dudez_bot/visit_seams.hpp"

namespace source::dudez_bot::pego {

void pego_pickup(const ASA::stations::custom_stations::station_metadata& metadata, int attempts) {
    const auto& call = visit_seams::current();
    const station_open::opening how{.face = [&call] { call.turn_up(15); },
                                    .what = "the pego at " + station_open::name_of(metadata),
                                    .limit = attempts,
                                    .recover = true};
    station_open::open(metadata, how);
    // The inventory's state is asked for afresh, since the attempts may have run out without
    // opening it.
    if (call.inventory_is_open()) {
        call.drop_all_inv();  // only with the pego open: a failed visit drops nothing
        visit_seams::wait(0.2);
        // Must follow the drop: in the reverse order the items just taken would be thrown away.
        call.transfer_all_from();
        visit_seams::wait(0.2);
        call.inventory_close();
    }
    visit_seams::wait(0.1);
}

}  // namespace source::dudez_bot::pego
