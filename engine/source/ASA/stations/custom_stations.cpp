/*
 * Turns the profile's station file into one record for a given teleporter name. A lookup reads the
 * file, checks the shape of the whole list and then takes the first element whose name matches, or
 * builds a default record when none does. Missing, blank and malformed files all become an empty
 * array, so such lookups still succeed with the default facing. An unreadable file, a wrong shape
 * or a missing key ends in station_file_error instead. The only state kept between lookups is the
 * mark of the last broken file warned about.
 */
#include "source/ASA/stations/custom_stations.hpp"

#include <filesystem>
#include <mutex>

#include "common/paths.hpp"
#include "platform/files.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"

namespace source::ASA::stations::custom_stations {
namespace {

namespace fs = std::filesystem;
using source::logs::dudezlogs::logger;

// The broken file last warned about, by path, size and time of change.
struct file_mark {
    std::string path;
    std::uintmax_t size = 0;
    std::int64_t changed = 0;
    friend bool operator==(const file_mark&, const file_mark&) = default;
};
// Guards the mark below, which lookups and forget_warning both touch.
std::mutex warned_mutex;
std::optional<file_mark> warned;

void warn_broken_once(const fs::path& path, const std::string& parser_message) {
    std::error_code ec;
    // Errors of the two queries are not looked at: a failed file_size gives the largest uintmax_t,
    // which still compares like any other size.
    file_mark mark{common::path_to_utf8(path), fs::file_size(path, ec), platform::write_stamp(path, ec)};
    {
        std::lock_guard lock(warned_mutex);
        // The same path, size and change time mean the same broken content, so repeated lookups
        // stay quiet; an edit that leaves the file broken changes the mark and warns again.
        if (warned == mark) return;
        warned = mark;
    }
    logger.warning("the station file is not valid JSON, every station gets the default facing until it is mended: " +
                   parser_message);
}

// Null, [] and {} all count as no stations; a non-empty object such as {"a": 1} does not, and the
// lookup refuses it as not a list.
bool empty_content(const common::json& content) {
    return content.is_null() || ((content.is_array() || content.is_object()) && content.empty());
}

const common::json& key_of(const common::json& element, const char* key, const std::string& file,
                           const std::string& station) {
    const auto it = element.find(key);
    if (it == element.end()) {
        throw station_file_error(file + ": the station \"" + station + "\" has no \"" + key + "\"");
    }
    return *it;
}

utility::utils::yaw_value yaw_of(const common::json& yaw, const std::string& file, const std::string& station) {
    const auto refuse = [&] {
        return station_file_error(file + ": the \"yaw\" of the station \"" + station + "\" is not a number: " +
                                  yaw.dump());
    };
    // A JSON number is taken as it is; a string is kept as text, but only after number() has
    // parsed it once, so a bad one fails here with file and station named and not later while
    // turning.
    if (yaw.is_number()) return utility::utils::yaw_value(yaw.get<double>());
    if (!yaw.is_string()) throw refuse();
    utility::utils::yaw_value text(yaw.get<std::string>());
    try {
        (void)text.number();
    } catch (const std::exception&) {
        throw refuse();
    }
    return text;
}

}  // namespace

std::string station_file() { return settings::profile_path("stations"); }

common::json get_custom_stations() {
    const fs::path path = common::path_from_utf8(station_file());
    const auto read = common::read_json(path);
    switch (read.outcome) {
        case common::read_outcome::missing:
        case common::read_outcome::blank:
            return common::json::array();
        case common::read_outcome::malformed:
            warn_broken_once(path, read.error);
            return common::json::array();
        case common::read_outcome::unreadable:
            throw station_file_error(read.error);
        case common::read_outcome::document:
            break;
    }
    return read.document;
}

station_metadata get_station_metadata(const std::string& teleporter_name) {
    const std::string file = station_file();
    const common::json stations = get_custom_stations();
    station_metadata record;
    if (!empty_content(stations)) {
        if (!stations.is_array()) throw station_file_error(file + ": the content is not a list of stations");
        // The whole list is checked before the search, so a non-object after the matching station
        // is refused too.
        for (const auto& element : stations) {
            if (!element.is_object()) throw station_file_error(file + ": an element of the list is not a station");
        }
        for (const auto& element : stations) {
            const auto name = element.find("name");
            // Only elements up to the match are asked for a name: a nameless one behind it goes
            // unnoticed, one before it throws.
            if (name == element.end()) {
                throw station_file_error(file + ": a station before \"" + teleporter_name + "\" has no \"name\"");
            }
            // A name that is not a string cannot match and is skipped without an error.
            if (!name->is_string() || name->get<std::string>() != teleporter_name) continue;
            record.name = teleporter_name;
            record.xpos = key_of(element, "xpos", file, teleporter_name);
            record.ypos = key_of(element, "ypos", file, teleporter_name);
            record.zpos = key_of(element, "zpos", file, teleporter_name);
            record.yaw = yaw_of(key_of(element, "yaw", file, teleporter_name), file, teleporter_name);
            return record;
        }
    }
    record.name = teleporter_name;
    record.xpos = 0;
    record.ypos = 0;
    record.zpos = 0;
    record.yaw = utility::utils::yaw_value(settings::current().station_yaw);
    return record;
}

namespace testing {
void forget_warning() {
    std::lock_guard lock(warned_mutex);
    warned.reset();
}
}  // namespace testing

}  // namespace source::ASA::stations::custom_stations
