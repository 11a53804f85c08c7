/*
 * Opens a station by facing it, waiting and opening, and hands that sequence to the header's retry
 * loop together with what to do on a miss and at the limit. Each retry first resets the view and
 * the station's yaw.
 */
#include "source/dudez_bot/station_open.hpp"

#include <stdexcept>

#include "source/dudez_bot/visit_seams.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::dudez_bot::station_open {
namespace {

using source::logs::dudezlogs::logger;

void open_facing(const opening& how) {
    const auto& call = visit_seams::current();
    // Calling an empty std::function would throw, so a routine without its own turn is passed
    // over.
    if (how.face) how.face();
    visit_seams::wait(0.2);
    call.inventory_open();
}

}  // namespace

double yaw_of(const record& station) {
    // Reached only from a retry: a station without a yaw still works if its first open succeeds.
    if (!station.yaw) throw std::invalid_argument("the station " + name_of(station) + " has no yaw to face it again");
    return station.yaw->number();
}

std::string name_of(const record& station) { return station.name ? *station.name : "None"; }

bool open(const record& station, const opening& how, std::source_location where) {
    const auto& call = visit_seams::current();
    open_facing(how);
    return retry_until_open(
        how.limit, [&] { return call.inventory_is_open(); },
        [&](int attempt) {
            logger.debug(how.what + " could not be accessed retrying " + std::to_string(attempt) + " / " +
                             std::to_string(how.limit),
                         where);
            // The order matters: zero, then the station's yaw, then the routine's own turn on top
            // of it.
            call.zero();
            call.set_yaw(utility::utils::yaw_value(yaw_of(station)));
            open_facing(how);
        },
        [&](int attempt) {
            const std::string context = how.what + " could not be " + (how.recover ? "accessed" : "accesssed") +
                                        " after " + std::to_string(attempt) + " attempts";
            if (how.recover) {
                call.force_recovery(context);
            } else {
                logger.error(context, where);
            }
        });
}

}  // namespace source::dudez_bot::station_open
