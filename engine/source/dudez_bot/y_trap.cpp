/*
 * Reads the station list, checks all of it, then takes each record through two teleports: one to
 * the trap for the harvest, one to its dudez station for the seed deposit and the drop-off. Travel
 * goes through station_seams, camera, keys and waits through visit_seams, so both can be scripted.
 * No state is kept here between calls; the profile files are read again when needed.
 */
#include "source/dudez_bot/y_trap.hpp"

#include <stdexcept>

#include "source/dudez_bot/dudez.hpp"
#include "source/dudez_bot/profile_files.hpp"
#include "source/dudez_bot/station_seams.hpp"
#include "source/dudez_bot/structures/crop_plots.hpp"
#include "source/dudez_bot/visit_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"

namespace source::dudez_bot::y_trap {
namespace {

using source::logs::dudezlogs::logger;
using common::json;
using profile_files::profile_file_error;

const visit_seams::services& call() { return visit_seams::current(); }
void wait(double base) { visit_seams::wait(base); }

// Serves the names a visit cannot do without, so an absent key and a value of another type both
// throw, each with its own message.
std::string text_key(const json& entry, const std::string& key) {
    const auto it = entry.find(key);
    if (it == entry.end()) throw std::invalid_argument("the Y-trap station record has no \"" + key + "\"");
    if (!it->is_string()) throw std::invalid_argument("the Y-trap station record's \"" + key + "\" is not a name");
    return it->get<std::string>();
}

// For the log line only, so it accepts what text_key() refuses: a record without a name shows as
// "None" and a name of 7 as "7". The visit is thus logged before its bad name raises an error.
std::string shown_name(const json& entry) {
    const auto it = entry.find("name");
    if (it == entry.end()) return "None";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

std::pair<double, double> load_dudez_seed_dedi() {
    const std::string path = settings::profile_path("deposit_angles");
    const auto read = profile_files::read(path);
    // Starting from an empty object lets a missing, blank or malformed file fall through to the
    // absent-key case below, which holds the built-in angles.
    json document = json::object();
    if (read.outcome == common::read_outcome::malformed) {
        profile_files::warn_broken_once(path, "the seed storage's built-in angles are used", read.error);
    } else if (read.outcome == common::read_outcome::document) {
        document = read.document;
    }
    // Has to come before the lookup: find() on a JSON list reports the key as absent, and the
    // built-in angles would then hide the wrong content.
    if (!document.is_object()) throw profile_file_error(path + ": the content is not an object of angles");
    const auto it = document.find("dudez_seed_dedi");
    if (it == document.end()) return {93.98, 3.33};
    // For example, [90, 5] gives yaw 90 and pitch 5, while [90] or "90,5" throws.
    if (!it->is_array() || it->size() != 2) {
        throw profile_file_error(path + ": dudez_seed_dedi holds " + it->dump() + ", not a yaw and a pitch");
    }
    return {profile_files::angle((*it)[0], path, "dudez_seed_dedi"),
            profile_files::angle((*it)[1], path, "dudez_seed_dedi")};
}

json load_traps() {
    const std::string path = settings::profile_path("y_trap_stations");
    const auto read = profile_files::read(path);
    switch (read.outcome) {
        case common::read_outcome::blank: return json::array();
        case common::read_outcome::missing:
            logger.error("error loading Y-TRAP stations from " + path + ": the file does not exist");
            return json::array();
        case common::read_outcome::malformed:
            logger.error("error loading Y-TRAP stations from " + path + ": " + read.error);
            return json::array();
        case common::read_outcome::unreadable:  // raised by the read
        case common::read_outcome::document: break;
    }
    // Returned whatever its JSON type; execute_all() does the type checks.
    return read.document;
}

void harvest_and_deposit(const json& trap_entry) {
    const auto& travel = station_seams::current();
    const auto trap = travel.get_station_metadata(text_key(trap_entry, "name"));
    travel.teleport_to_record(trap);
    structures::crop_plots::harvest_trap_station(trap_entry);

    // A changeable copy, because the side is set from the trap record before the drop-off gets it.
    auto dudez_station = travel.get_station_metadata(text_key(trap_entry, "dudez_station"));
    travel.teleport_to_record(dudez_station);
    const auto [yaw, pitch] = load_dudez_seed_dedi();
    call().turn_to(yaw, pitch);
    wait(0.3);
    call().press_key("Use");  // deposits into the seed storage
    wait(0.3);
    // Leaves the storage's angles for the configured station yaw at level pitch, so the drop-off
    // starts from a known heading.
    call().turn_to(settings::current().station_yaw, 0);
    wait(0.2);
    // Only an absent key means "right"; a key that is present with null or a number throws.
    dudez_station.side = trap_entry.contains("dudez_side") ? text_key(trap_entry, "dudez_side") : "right";
    dudez::drop_off_nocrop(dudez_station);
}

void execute_all() {
    const json stations = load_traps();
    if (stations.is_object() && stations.empty()) return;
    const std::string path = settings::profile_path("y_trap_stations");
    if (!stations.is_array()) throw std::invalid_argument(path + ": the content is not a list of Y-trap stations");
    // Kept apart from the visiting loop: in one loop, a bad fourth entry would surface only after
    // three stations had been visited.
    for (const auto& entry : stations) {
        if (!entry.is_object()) throw std::invalid_argument(path + ": " + entry.dump() + " is not a Y-trap station");
    }
    for (const auto& entry : stations) {
        logger.debug("Y-TRAP visiting " + shown_name(entry));
        harvest_and_deposit(entry);
    }
}

}  // namespace source::dudez_bot::y_trap
