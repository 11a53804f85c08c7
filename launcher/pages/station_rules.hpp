#pragma once
// The widget-free rules of the station list pages: the Y-TRAP record and its repair, the
// dudez rooms (grouping, numbering, the room edits) and the pego list (delays, rows, edits).
// Every change works on a copy of the list as read and keeps key order and unknown keys.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_store.hpp"

namespace launcher::station_rules {

using common::json;

// A list file whose content is not a list of records: the operation stops with this text.
class shape_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Throws shape_error unless the content is an array of objects.
void check_record_list(const json& content, const std::string& path);

// ---- search ------------------------------------------------------------------------------
// Trimmed, lower-cased (Unicode lower case).
std::string search_query(std::string_view typed);
std::string lower(std::string_view text);
// A value as the lists show and search it: texts as they are, numbers in their plain form,
// True/False, None, other values in compact JSON.
std::string value_text(const json& value);

// ---- Y-TRAP ------------------------------------------------------------------------------
// The group keys with their labels, in display order.
const std::vector<std::pair<std::string, std::string>>& y_trap_groups();
// The default aim points: the three groups of 8 crouched rows.
const json& default_y_trap_points();
// 8 filler rows [0, 0, false].
json empty_y_trap_group();
// Adds what a record lacks (keys appended in table order), cuts and pads the groups to 8 rows;
// nothing is converted. A non-object, or a group that is neither a list nor empty, is left.
json& normalize_y_trap_entry(json& entry);
// False when the record cannot be shown as a card's groups (a hand-edited station).
bool showable_y_trap_entry(const json& entry);
// "trap" + (count + 1), at least three digits.
std::string default_trap_name(std::size_t count);
// The new record of an add: trimmed name and dudez station, the side, points copied from the
// first record held (a group it lacks gives an empty list), else the defaults; normalised.
json new_y_trap_station(std::string_view name, std::string_view dudez_station, std::string_view side_label,
                        const json& stations);
// "right" for "يمين", else "left"; the label of a record's side ("يمين" for anything but "left").
std::string side_of_label(std::string_view label);
std::string side_label_of(const json& record);

// ---- dudez rooms -------------------------------------------------------------------------
// A record's teleporter: missing is "", a non-text value its value_text.
std::string teleporter_of(const json& record);
struct dudez_room {
    std::string teleporter;
    int number = 0;                      // over all rooms of the file, from 1
    std::vector<std::size_t> positions;  // the room's records in file order
};
// Rooms in order of first appearance; the list must be a list of objects.
std::vector<dudez_room> dudez_rooms(const json& list);
// Some value of some record of the room holds the query (already trimmed and lower-cased).
bool room_matches(const json& list, const dudez_room& room, const std::string& query);
// The room's positions, stably sorted with the "right" records first.
std::vector<std::size_t> room_rows(const json& list, const dudez_room& room);
// The largest N of names "dudez<digits>" plus 1, or 1.
long long next_dudez_number(const json& list);
json add_dudez_room(json list, const std::string& teleporter, const std::string& berry_station);
// Nothing when no record carries the teleporter.
std::optional<json> edit_dudez_room(json list, const std::string& teleporter, const std::string& new_teleporter,
                                    const std::string& berry_station);
json delete_dudez_room(json list, const std::string& teleporter);
// The berry station the edit form starts with: the first record's, "" when it has none.
std::string room_berry_station(const json& list, const std::string& teleporter);

// ---- pego stations -----------------------------------------------------------------------
inline constexpr const char* DELAY_NOT_NUMBER = "التوقيت لازم يكون رقم";
inline constexpr const char* DELAY_BELOW_ONE = "التوقيت لازم يكون ثانية وحدة أو أكثر";
struct delay_read {
    std::optional<std::int64_t> seconds;
    std::string toast;  // the error toast when seconds is empty
};
delay_read read_pego_delay(std::string_view text);

struct pego_row {
    std::size_t position = 0;  // the record's place in the file when the row was made
    std::string name, teleporter, delay;
};
// The rows the query (trimmed, lower-cased) lets through, in file order.
std::vector<pego_row> pego_rows(const json& list, const std::string& query);
// The record a row stands for: the one at its position when it still shows the row's cells,
// else the first record of the row's name; nothing when none has it.
std::optional<std::size_t> pego_record_of(const json& list, const pego_row& row);
json add_pego(json list, const std::string& name, std::int64_t delay);
json edit_pego(json list, const pego_row& row, const std::string& teleporter, std::int64_t delay);
json delete_pego(json list, const pego_row& row);

}  // namespace launcher::station_rules

// ---- Y-TRAP card rows --------------------------------------------------------------------
namespace launcher::station_rules {

inline constexpr const char* Y_TRAP_POINTS_INVALID = "نقاط محطة trap لازم تكون صحيحة (yaw pitch)";
// One row of a card as typed: the "yaw pitch" text and the crouch box.
struct y_trap_point_text {
    std::string angle;
    bool crouched = false;
};
using y_trap_card_texts = std::vector<std::pair<std::string, std::vector<y_trap_point_text>>>;  // by group key
// Puts the card's rows into the record, each group as [yaw, pitch, crouched] with the numbers
// as read (floating point), after every row has been read. A row that gives no yaw and pitch
// pair leaves the record as it was and answers false: the engine would aim at 0, 0.
bool sync_y_trap_record(json& record, const y_trap_card_texts& groups);
// Why a card cannot show the record's groups as point rows, or nothing when it can: a
// record showable_y_trap_entry refuses, or a row that is not three values.
std::optional<std::string> y_trap_card_refusal(const json& record);

}  // namespace launcher::station_rules
