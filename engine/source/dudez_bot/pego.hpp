#pragma once
// The pego pickup: standing on a pego's teleporter, look up at it, open it (bounded retries,
// then the forced recovery), drop everything the character carries, take all the pego holds.
// The camera is left 15 degrees up; the next travel levels it.
#include "source/ASA/stations/custom_stations.hpp"
#include "source/dudez_bot/config.hpp"

namespace source::dudez_bot::pego {

void pego_pickup(const ASA::stations::custom_stations::station_metadata& metadata,
                 int attempts = config::pego_attempts);

}  // namespace source::dudez_bot::pego
