#pragma once
// The dudez room visits: feeding one dudez with its crop plot beside it (drop_off) or without
// (drop_off_nocrop, faced by the profile's absolute angles), emptying one side of a
// collection station, and the Y-trap bot's room routine. Each starts on the room's
// teleporter facing its yaw, opens with bounded retries, then the forced recovery.
#include <vector>

#include "source/ASA/stations/custom_stations.hpp"
#include "source/dudez_bot/config.hpp"

namespace source::dudez_bot::dudez {

using record = ASA::stations::custom_stations::station_metadata;

// Absolute (yaw, pitch) sequences facing each dudez from the room's teleporter.
struct face_table {
    std::vector<double> right;
    std::vector<double> left;
};

// From the deposit_angles profile file, read at every call; fallbacks for a missing or blank
// file, a broken one (warned about once until it changes) and an absent key. Throws
// profile_files::profile_file_error for an unreadable file, a top level that is no object, or
// a value that is not a list of finite numbers.
face_table load_dudez_face();

void drop_off(const record& metadata, int attempts = config::dudez_attempts);
// Throws std::invalid_argument before any input for a side that is not "right" or "left" or a
// face entry without exactly two angles.
void drop_off_nocrop(const record& metadata, int attempts = config::dudez_attempts);
void collection(const record& metadata, int attempts = config::dudez_attempts);
void y_trap_harvest();

}  // namespace source::dudez_bot::dudez
