#pragma once
// The widget-free rules of the angle pages: reading "yaw pitch" texts and pasted ccc lines,
// the two-decimal form, the loaders of the deposit and polymer angle files with their
// defaults and fallbacks, the shared pego yaw, and the merges the angle save writes.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_store.hpp"

namespace launcher::angle_rules {

using common::json;
using angle_pair = std::pair<double, double>;

// The invalid-value error: a field that does not read as its kind. Number readers' failures
// are reported with it too, so one handler covers every field.
class invalid_value : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Parts of a text split at runs of white space.
std::vector<std::string> split_parts(std::string_view text);
// The last two numbers of a text of two or more numbers; nothing when a part is no number.
std::optional<angle_pair> parse_ccc_numbers(std::string_view text);
// "%.2f" of the exact binary value (2.675 gives 2.67).
std::string fixed2(double value);
// "yaw pitch", two decimals each.
std::string angle_text(double yaw, double pitch);
// A number or a numeric text, as a double; throws invalid_value otherwise.
double number_of(const json& value);
// The rewrite the angle field's normaliser makes, or nothing: three or more parts, all numbers.
std::optional<std::string> normalized_angle(std::string_view text);
// The rewrite of a yaw-only field: any text of two or more numbers becomes its yaw.
std::optional<std::string> yaw_only(std::string_view text);
// The pair of an angle field, or invalid_value "not a valid yaw/pitch pair: '...'".
angle_pair read_angle_text(std::string_view text);
// Blank text: nothing; otherwise as read_angle_text on the trimmed text.
std::optional<angle_pair> parse_optional_angle_pair(std::string_view text);
// Readers of the number fields, failing with invalid_value.
double read_number_field(std::string_view text);
long long read_whole_field(std::string_view text);

// ---- deposit angles ----------------------------------------------------------------------
// The file's content (anything) as the cards show it: the seven keys present, the stacks cut
// or padded to 3 and 4 rows with copies of the defaults; other keys kept.
json load_deposit_angles(const json& content);
struct deposit_values {
    angle_pair dudez_face_right, dudez_face_left, dudez_seed_dedi, grinder_deposit, grinder_collect;
    json right_dedi_stack = json::array(), rear_dedi_stack = json::array();
};
// The file's content with the seven keys set; a non-object starts from an empty object.
json merge_deposit_angles(json content, const deposit_values& values);
json pair_json(const angle_pair& pair);
struct stack_row {
    double yaw = 0, pitch = 0;
    bool crouched = false;
};
json stack_json(const std::vector<stack_row>& rows);

// ---- the shared pego yaw -----------------------------------------------------------------
std::vector<std::string> station_names(const json& list);
// The shown text: the one yaw every named station's first record stores, two decimals; else "".
std::string shared_angle_text(const json& stations, const std::vector<std::string>& names);
// Every record of each name gets the yaw and pitch 0; names without a record are appended.
json apply_shared_angle(json stations, const std::vector<std::string>& names, double yaw);

// ---- front dedis -------------------------------------------------------------------------
// The fields of one shown stack record: its place in the file and its id (missing included).
struct front_dedi_record {
    std::size_t position = 0;
    std::optional<json> id;  // nothing: the record had no dediID
    std::vector<angle_pair> angles;
    std::vector<std::string> resources;  // trimmed
};
// The id's text for the card's maps: the empty text when missing.
std::string dedi_id_key(const json& record);
// Angles and resources go only into the record at that position that still has that id.
json merge_dedis(json content, const std::vector<front_dedi_record>& records);

// ---- polymer angles ----------------------------------------------------------------------
// Floored modulo and half-to-even rounding to two places: 2s - yaw folded into [-180, 180).
double mirror_yaw(double megalab_yaw, double station_yaw);
// At least one row has two or more values and a yaw or pitch other than 0.
bool calibrated(const json& rows);
// The first six rows of the last group of that id, [yaw, pitch, crouched].
json dedi_group_rows(const json& dedis, const std::string& group);
// The loaded object of seven keys; read_dedis is called only for a fallback. Throws
// invalid_value for a value the mirror cannot read.
json load_polymer_angles(const json& content, const std::function<json()>& read_dedis, const json& station_yaw);

// ---- the checks of the angle save -------------------------------------------------------
struct row_text {
    std::string angle;
    bool crouched = false;
};
struct front_dedi_texts {
    std::size_t position = 0;
    std::optional<json> id;
    std::vector<std::string> angles, resources;
};
// What the save reads from the pages, as texts.
struct save_fields {
    std::string station_yaw, render_pushout, height_ele, height_grind;
    std::string dudez_face_right, dudez_face_left;
    std::optional<std::string> pego;  // nothing: no pego field
    std::string seed_dedi, grinder_deposit, grinder_collect;
    std::vector<row_text> right_stack, rear_stack;
    std::vector<front_dedi_texts> front_dedis;
    std::string megalab, megalab_left;
    std::vector<row_text> polymer_stack, tek_ceiling_stack, replicator_rear_stack, lab_stack;
    // The polymer loader, for the stored shard stack; may throw.
    std::function<json()> load_polymer;
    // A card that could not show its file refuses the save at its section with this text.
    std::map<int, std::string> refusals;
};
struct save_values {
    double station_yaw = 0, render_pushout = 0;
    long long height_ele = 0, height_grind = 0;
    std::optional<double> pego;
    deposit_values deposit;
    std::vector<front_dedi_record> front_dedis;
    json polymer;  // the seven keys, in order
};
struct save_check {
    std::optional<save_values> values;
    std::string toast;  // the first bad section's, when values is empty
};
// The sections in order; the first bad one names the toast and nothing is read after it.
save_check check_angle_save(const save_fields& fields);
// The settings record the save writes: render_pushout, the heights, and the tek-bed yaw under
// station_yaw and the key of the record's own world.
json settings_after_save(json settings, const save_values& values);

// ---- vaults ------------------------------------------------------------------------------
// "يمين" for "right" and for anything but "left".
std::string vault_side_label(const json& record);
std::string side_of_label(const std::string& label);  // "يسار" -> "left", else "right"
// "yaw pitch" when both keys are present, else blank.
std::string vault_angle_text(const json& record);
std::vector<std::string> vault_words(const json& record);
// The rows' words, trimmed, blank ones and the skipped row left out.
std::vector<std::string> synced_words(const std::vector<std::string>& rows, std::optional<std::size_t> skipped = std::nullopt);
// The record with name, side and words set in place and the angle keys added or removed together.
json saved_vault(json record, const std::string& name, const std::string& side_label, const std::optional<angle_pair>& angle,
                 const std::vector<std::string>& words);
json new_vault(const std::string& name, const std::string& side_label);
std::string next_vault_name(std::size_t count);

}  // namespace launcher::angle_rules
