#pragma once
// The teleporter screen and travel between named teleporters. A teleport starts facing the
// default station yaw, comes from the render bed when the character last arrived at a bed,
// searches the destination by name, spawns there, waits for the world through the tribe log
// and ends level, facing the station's yaw, marked as on a teleporter.
#include <string>

#include "source/ASA/config.hpp"
#include "source/ASA/stations/custom_stations.hpp"

namespace source::ASA::strucutres::teleporter {

inline constexpr int NAME_TYPINGS = 3;

bool is_open();  // template "teleporter_title" above 0.7
// Presses Use until the screen shows: `attempts` presses, one forced recovery, `attempts`
// more, then it gives up. Each miss runs the state check and aims down again.
void open(int attempts = config::teleporter_open_attempts);
// Clicks the back button until the screen goes.
void close(int attempts = config::teleporter_close_attempts);
// Travels to the named teleporter (its record looked up), or to the record's teleporter as
// the record stands.
void teleport_not_default(const std::string& teleporter_name);
void teleport_not_default(const stations::custom_stations::station_metadata& record);

}  // namespace source::ASA::strucutres::teleporter
