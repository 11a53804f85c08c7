/*
 * Holds the rules for three JSON record lists: Y-TRAP stations, dudez rooms and pego stations. The
 * list edits take the list by value and hand back a changed copy, so loading and saving stay with
 * the caller. check_record_list belongs before them, since they take each element for an object.
 * Dudez rooms are not stored but derived by grouping records on their teleporter text, and a pego
 * row is matched back to its record at edit time. Y-TRAP records are first repaired to a fixed
 * shape, then checked for the card and filled from its texts.
 */
#include "pages/station_rules.hpp"

#include <algorithm>
#include <cstdio>

#include <QString>

#include "common/field_numbers.hpp"
#include "common/unicode.hpp"
#include "pages/angle_rules.hpp"
#include "pages/template_library.hpp"
#include "utilities/json_store.hpp"

namespace launcher::station_rules {

namespace {

std::string trimmed(std::string_view text) { return std::string(common::trim_unicode_white_space(text)); }

// The record's value under the key as a list cell: missing is "".
std::string cell(const json& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() ? std::string() : value_text(*found);
}

// Stricter than cell: the value must be a stored string, so the number 5 does not equal the text
// "5" here, while cell shows both alike.
bool is_text(const json& record, const char* key, const std::string& wanted) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() && found->get_ref<const std::string&>() == wanted;
}

}  // namespace

// Stops at the first bad element and quotes it as JSON after the path, so it can be found in the
// file. An empty list passes.
void check_record_list(const json& content, const std::string& path) {
    if (!content.is_array()) throw shape_error(path + ": the file does not hold a list");
    for (const auto& record : content) {
        if (!record.is_object()) throw shape_error(path + ": the list holds " + common::json(record).dump() + ", not a record");
    }
}

std::string lower(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

std::string search_query(std::string_view typed) { return lower(common::trim_unicode_white_space(typed)); }

std::string value_text(const json& value) { return json_text(value); }

// ---- Y-TRAP ------------------------------------------------------------------------------

const std::vector<std::pair<std::string, std::string>>& y_trap_groups() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. This is also the order in which missing group keys are appended to a record.
    static const std::vector<std::pair<std::string, std::string>> groups{
        {"crop_right", "يمين"}, {"crop_front", "أمام"}, {"crop_left", "يسار"}};
    return groups;
}

const json& default_y_trap_points() {
    static const json points = [] {
        const double pitches_side[8] = {-27.0, -18.6, -11.1, -1.75, 8.9, 16.4, 24.1, 31.5};
        const double front[8][2] = {{-86.9, -45.5},  {-86.9, -35.0},  {-86.9, -23.0},  {-86.9, -3.5},
                                    {-87.34, 18.96}, {-87.69, 36.75}, {-87.16, 47.0}, {-86.46, 55.83}};
        json right = json::array(), centre = json::array(), left = json::array();
        for (int i = 0; i < 8; ++i) {
            right.push_back(json::array({4.0, pitches_side[i], true}));
            centre.push_back(json::array({front[i][0], front[i][1], true}));
            left.push_back(json::array({-179.0, pitches_side[i], true}));
        }
        json all = json::object();
        all["crop_right"] = right;
        all["crop_front"] = centre;
        all["crop_left"] = left;
        return all;
    }();
    return points;
}

json empty_y_trap_group() {
    json rows = json::array();
    for (int i = 0; i < 8; ++i) rows.push_back(json::array({0, 0, false}));
    return rows;
}

// A missing group, or a falsy value such as null, becomes eight filler rows. A list keeps its
// leading rows: of 10 the last 2 go, and 3 gain 5 fillers. What the rows contain is not looked at;
// showable_y_trap_entry tests that.
json& normalize_y_trap_entry(json& entry) {
    if (!entry.is_object()) return entry;
    if (!entry.contains("dudez_station")) entry["dudez_station"] = "";
    if (!entry.contains("dudez_side")) entry["dudez_side"] = "right";
    for (const auto& [key, label] : y_trap_groups()) {
        const auto found = entry.find(key);
        json rows = json::array();
        if (found != entry.end() && found->is_array()) {
            rows = *found;
        } else if (found != entry.end() && launcher::truthy(*found)) {
            continue;  // hand-edited: left for the card to report
        }
        if (rows.size() > 8) rows.erase(rows.begin() + 8, rows.end());
        while (rows.size() < 8) rows.push_back(json::array({0, 0, false}));
        entry[key] = std::move(rows);
    }
    return entry;
}

// The row count is not tested, and two numbers in a row are enough here; y_trap_card_refusal asks
// for exactly three values.
bool showable_y_trap_entry(const json& entry) {
    if (!entry.is_object()) return false;
    for (const auto& [key, label] : y_trap_groups()) {
        const auto found = entry.find(key);
        if (found == entry.end() || !found->is_array()) return false;
        for (const auto& row : *found) {
            if (!row.is_array() || row.size() < 2 || !row[0].is_number() || !row[1].is_number()) return false;
        }
    }
    return true;
}

// A count of 0 gives trap001 and 9 gives trap010; the width is a minimum, so 999 gives trap1000.
std::string default_trap_name(std::size_t count) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%03zu", count + 1);
    return std::string("trap") + digits;
}

std::string side_of_label(std::string_view label) { return label == "يمين" ? "right" : "left"; }

// Falls back the opposite way from side_of_label: an unknown side shows as the right label, while
// an unknown label is stored as "left".
std::string side_label_of(const json& record) {
    const auto found = record.find("dudez_side");
    if (found == record.end()) return "يمين";
    return (found->is_string() && found->get_ref<const std::string&>() == "left") ? "يسار" : "يمين";
}

json new_y_trap_station(std::string_view name, std::string_view dudez_station, std::string_view side_label,
                        const json& stations) {
    json record = json::object();
    record["name"] = trimmed(name);
    record["dudez_station"] = trimmed(dudez_station);
    record["dudez_side"] = side_of_label(side_label);
    const json* first = stations.is_array() && !stations.empty() && stations[0].is_object() ? &stations[0] : nullptr;
    for (const auto& [key, label] : y_trap_groups()) {
        if (first) {
            const auto found = first->find(key);
            // The rows are copied with their crouch flags. A group that is no list in the first
            // record starts empty and leaves the final normalising as eight fillers, not as the
            // default points.
            record[key] = found != first->end() && found->is_array() ? *found : json::array();
        } else {
            record[key] = default_y_trap_points().at(key);
        }
    }
    return normalize_y_trap_entry(record);
}

// ---- dudez rooms -------------------------------------------------------------------------

std::string teleporter_of(const json& record) { return cell(record, "teleporter"); }

// Teleporters A, B, A give room 1 for A with positions 0 and 2, and room 2 for B with position 1.
// Records without a teleporter share one room. Positions are indexes into this list, so they go
// stale once it changes.
std::vector<dudez_room> dudez_rooms(const json& list) {
    std::vector<dudez_room> rooms;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string teleporter = teleporter_of(list[i]);
        auto room = std::find_if(rooms.begin(), rooms.end(), [&](const dudez_room& r) { return r.teleporter == teleporter; });
        if (room == rooms.end()) {
            rooms.push_back({teleporter, static_cast<int>(rooms.size()) + 1, {}});
            // push_back may move the vector's storage, so the iterator is taken anew before it is
            // used.
            room = rooms.end() - 1;
        }
        room->positions.push_back(i);
    }
    return rooms;
}

bool room_matches(const json& list, const dudez_room& room, const std::string& query) {
    if (query.empty()) return true;
    for (const std::size_t position : room.positions) {
        for (const auto& [key, value] : list[position].items()) {
            if (lower(value_text(value)).find(query) != std::string::npos) return true;
        }
    }
    return false;
}

std::vector<std::size_t> room_rows(const json& list, const dudez_room& room) {
    std::vector<std::size_t> rows = room.positions;
    // True only for a right record against one that is not, so two right records count as equal
    // and keep file order. Sides left, right, left, right give positions 1, 3, 0, 2.
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        return is_text(list[a], "side", "right") && !is_text(list[b], "side", "right");
    });
    return rows;
}

// Gaps are not filled: dudez3 and dudez12 give 13. Names with anything but digits after the prefix
// are passed over, and so is the bare prefix.
long long next_dudez_number(const json& list) {
    long long largest = 0;
    for (const auto& record : list) {
        const auto found = record.find("name");
        if (found == record.end() || !found->is_string()) continue;
        const std::string& name = found->get_ref<const std::string&>();
        if (name.size() <= 5 || name.compare(0, 5, "dudez") != 0) continue;
        const std::string rest = name.substr(5);
        if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        // For all zeros the search gives npos, on which substr would throw; capping it at the size
        // leaves an empty text, read as 0 below. Leading zeros do not count towards the length
        // limit: dudez007 is 7.
        const std::string digits = rest.substr(std::min(rest.find_first_not_of('0'), rest.size()));
        if (digits.size() > 17) continue;  // beyond any room count
        largest = std::max(largest, digits.empty() ? 0LL : std::stoll(digits));
    }
    return largest + 1;
}

// A room is two records with consecutive numbers: if the largest so far is 4, dudez5 is the right
// side and dudez6 the left. With a teleporter already in the list they join that room in
// dudez_rooms.
json add_dudez_room(json list, const std::string& teleporter, const std::string& berry_station) {
    const long long number = next_dudez_number(list);
    const std::string berry = berry_station.empty() ? std::string("DUDEZBERRYSTATION") : berry_station;
    for (int i = 0; i < 2; ++i) {
        json record = json::object();
        record["name"] = "dudez" + std::to_string(number + i);
        record["teleporter"] = teleporter;
        record["resource_type"] = "element";
        record["side"] = i == 0 ? "right" : "left";
        record["berry_station"] = berry;
        list.push_back(std::move(record));
    }
    return list;
}

// Changes each record of the room but keeps its name and side. Giving a teleporter that another
// room uses merges the two, since the teleporter alone makes a room.
std::optional<json> edit_dudez_room(json list, const std::string& teleporter, const std::string& new_teleporter,
                                    const std::string& berry_station) {
    bool found = false;
    for (auto& record : list) {
        if (teleporter_of(record) != teleporter) continue;
        record["teleporter"] = new_teleporter;
        record["berry_station"] = berry_station;
        found = true;
    }
    if (!found) return std::nullopt;
    return list;
}

// The survivors are moved into a new array in their old order; the moves empty only this
// function's own copy.
json delete_dudez_room(json list, const std::string& teleporter) {
    json kept = json::array();
    for (auto& record : list) {
        if (teleporter_of(record) != teleporter) kept.push_back(std::move(record));
    }
    return kept;
}

std::string room_berry_station(const json& list, const std::string& teleporter) {
    for (const auto& record : list) {
        if (teleporter_of(record) == teleporter) return cell(record, "berry_station");
    }
    return {};
}

// ---- pego stations -----------------------------------------------------------------------

delay_read read_pego_delay(std::string_view text) {
    // The result fills either seconds or toast, so testing seconds is enough. A delay of 0 is a
    // number but still refused.
    const auto value = common::read_integer_field(text);
    if (!value) return {std::nullopt, DELAY_NOT_NUMBER};
    // The engine skips a station whose delay is below one second.
    if (*value < 1) return {std::nullopt, DELAY_BELOW_ONE};
    return {value, {}};
}

std::vector<pego_row> pego_rows(const json& list, const std::string& query) {
    std::vector<pego_row> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // position is the index in the file, not among the rows let through, so a filtered row
        // still leads to its record.
        pego_row row{i, cell(list[i], "name"), cell(list[i], "teleporter"), cell(list[i], "delay")};
        if (!query.empty() && lower(row.name).find(query) == std::string::npos &&
            lower(row.teleporter).find(query) == std::string::npos && lower(row.delay).find(query) == std::string::npos) {
            continue;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The list may have changed since the row was made. Position is tried first because it tells
// records of the same name apart; the cells are compared so that another record now in that place
// is not taken for it.
std::optional<std::size_t> pego_record_of(const json& list, const pego_row& row) {
    if (row.position < list.size()) {
        const json& record = list[row.position];
        if (is_text(record, "name", row.name) && cell(record, "teleporter") == row.teleporter &&
            cell(record, "delay") == row.delay) {
            return row.position;
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (is_text(list[i], "name", row.name)) return i;
    }
    return std::nullopt;
}

json add_pego(json list, const std::string& name, std::int64_t delay) {
    json record = json::object();
    record["name"] = name;
    record["teleporter"] = name;
    record["delay"] = delay;
    list.push_back(std::move(record));
    return list;
}

json edit_pego(json list, const pego_row& row, const std::string& teleporter, std::int64_t delay) {
    // The position is looked up in the list passed in, not taken from the row. If nothing matches,
    // the list comes back unchanged.
    if (const auto position = pego_record_of(list, row)) {
        list[*position]["teleporter"] = teleporter;
        list[*position]["delay"] = delay;
    }
    return list;
}

json delete_pego(json list, const pego_row& row) {
    if (const auto position = pego_record_of(list, row)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*position));
    return list;
}

}  // namespace launcher::station_rules

// ---- Y-TRAP card rows --------------------------------------------------------------------
namespace launcher::station_rules {

// Reads every row into a side list before the record is touched, so a bad row in the last group
// cannot leave the earlier groups already overwritten.
bool sync_y_trap_record(json& record, const y_trap_card_texts& groups) {
    std::vector<std::pair<std::string, json>> read;
    for (const auto& [key, rows] : groups) {
        json group = json::array();
        for (const auto& row : rows) {
            const auto pair = angle_rules::parse_ccc_numbers(row.angle);
            if (!pair) return false;
            group.push_back(json::array({pair->first, pair->second, row.crouched}));
        }
        read.emplace_back(key, std::move(group));
    }
    for (auto& [key, group] : read) record[key] = std::move(group);
    return true;
}

// Reports the first problem in group order, with rows counted from 1: a bad second row in
// crop_left gives "crop_left: row 2 is not [yaw, pitch, crouched]". An empty group passes.
std::optional<std::string> y_trap_card_refusal(const json& record) {
    if (!record.is_object()) return std::string("the station is not a record");
    for (const auto& [key, label] : y_trap_groups()) {
        const auto found = record.find(key);
        if (found == record.end() || !found->is_array()) return key + ": not a list of rows";
        for (std::size_t i = 0; i < found->size(); ++i) {
            const json& row = (*found)[i];
            if (!row.is_array() || row.size() != 3 || !row[0].is_number() || !row[1].is_number()) {
                return key + ": row " + std::to_string(i + 1) + " is not [yaw, pitch, crouched]";
            }
        }
    }
    if (!showable_y_trap_entry(record)) return std::string("the station cannot be shown");
    return std::nullopt;
}

}  // namespace launcher::station_rules
