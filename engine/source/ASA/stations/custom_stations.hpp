#pragma once
// The station records: looked up by teleporter name in the active profile's station file,
// which the launcher writes and this reads anew at every lookup. A teleporter the file does
// not list gets the profile's default facing, the setting station_yaw.
#include <optional>
#include <stdexcept>
#include <string>

#include "common/json_store.hpp"
#include "source/utility/utils.hpp"

namespace source::ASA::stations::custom_stations {

// One station. `pitch` is always 0; `side` is set by the routine that hands the record on.
class station_metadata {
public:
    station_metadata() = default;

    std::optional<std::string> name;
    common::json xpos;  // as stored; no routine reads the coordinates
    common::json ypos;
    common::json zpos;
    std::optional<utility::utils::yaw_value> yaw;  // a finite number or a text holding one
    double pitch = 0;
    std::optional<std::string> side;
    std::optional<std::string> resource;
};

// The station file cannot serve a lookup: it cannot be read, or its content or the matching
// element is not what a lookup needs. Names the file, and the station and key when it is one.
class station_file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The active profile's file, json_files/stations_<profile>.json.
std::string station_file();
// The file's content, or an empty array for a missing, blank or broken file (a broken one is
// named in one WARNING until it changes). Throws station_file_error for a file that cannot
// be read at all.
common::json get_custom_stations();
// A new record of the named teleporter: the first element of that exact name, else the
// default record (the name, coordinates 0, yaw station_yaw). Throws station_file_error.
station_metadata get_station_metadata(const std::string& teleporter_name);

namespace testing {
void forget_warning();  // the next broken file is warned about again
}

}  // namespace source::ASA::stations::custom_stations
