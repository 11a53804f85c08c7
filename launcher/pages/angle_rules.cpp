/*
 * Turns the text of the angle fields into numbers and JSON and back, with no widgets involved.
 * Stored content comes in as JSON or through callbacks, gaps are filled with defaults, and the
 * results are returned for the caller to show or write. For a save, check_angle_save reads the
 * fields section by section and stops at the first failure; its values then feed the merge
 * functions, which change the known keys and keep the rest of the content. Readers of required
 * fields throw invalid_value on bad text, while the helpers that rewrite a field during typing
 * return nothing instead.
 */
#include "pages/angle_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/field_numbers.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "common/truth.hpp"
#include "constants/default_tables.hpp"

namespace launcher::angle_rules {

namespace {

// Tests the six ASCII blanks directly. std::isspace depends on the locale and is undefined for
// negative char values, which the bytes of Arabic UTF-8 text can be.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text and must not outlive it. Text of blanks alone gives
// an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Declared noreturn so the compiler knows that read_angle_text does not go on to dereference an
// empty pair.
[[noreturn]] void bad_pair(std::string_view text) {
    throw invalid_value("not a valid yaw/pitch pair: " + common::quoted_text(std::string(text)));
}

// Rows of a stored stack copied, cut to count; a value that holds nothing gives no rows.
json stored_rows(const json& content, const std::string& key, std::size_t count) {
    json rows = json::array();
    const auto it = content.find(key);
    // A missing key and a value that is not truthy both mean no rows; only a truthy value of the
    // wrong type is an error.
    if (it == content.end() || !common::truthy(*it)) return rows;
    if (!it->is_array()) throw invalid_value(key + ": not a list of rows");
    for (const auto& row : *it) {
        // Rows beyond the count are dropped: five stored rows with a count of 3 give the first
        // three. The rows themselves are not checked here.
        if (rows.size() == count) break;
        rows.push_back(row);
    }
    return rows;
}

// Yaw, pitch and crouched, in the order that stack_json writes.
json zero_row() { return json::array({0, 0, false}); }

// Only adds rows; a list that is already longer is left uncut, so callers cut first.
void pad(json& rows, std::size_t count) {
    while (rows.size() < count) rows.push_back(zero_row());
}

}  // namespace

// Runs of blanks count as one separator, and blanks at either end give no empty parts.
std::vector<std::string> split_parts(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        // After trailing blanks the scan reaches the end with nothing between start and i, and no
        // part may be added then.
        if (i > start) parts.emplace_back(text.substr(start, i - start));
    }
    return parts;
}

// Takes the last two numbers as yaw and pitch, so "10 20 30 90.5 -12" gives 90.5 and -12, and a
// plain "90.5 -12" gives the same.
std::optional<angle_pair> parse_ccc_numbers(std::string_view text) {
    const auto parts = split_parts(text);
    if (parts.size() < 2) return std::nullopt;
    std::vector<double> numbers;
    numbers.reserve(parts.size());
    for (const auto& part : parts) {
        const auto value = common::read_real_field(part);
        // One part that is not a number rejects the whole text; skipping it could shift which two
        // numbers come last.
        if (!value) return std::nullopt;
        numbers.push_back(*value);
    }
    return angle_pair{numbers[numbers.size() - 2], numbers.back()};
}

// Two decimals in every case: 90 becomes 90.00 and 12.3456 becomes 12.35. Further digits are lost
// once a shown value is read back and saved.
std::string fixed2(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The single space between the numbers is what split_parts needs to read the pair back.
std::string angle_text(double yaw, double pitch) { return fixed2(yaw) + " " + fixed2(pitch); }

// Numeric strings are accepted as well as numbers. Booleans and null are neither, so they throw.
double number_of(const json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        if (const auto number = common::read_real_field(value.get_ref<const std::string&>())) return *number;
    }
    throw invalid_value("not a number: " + common::compact_json(value));
}

// Needs three parts, so its own two-part result is not rewritten again: "1 2 3 90 -5" becomes
// "90.00 -5.00" and then stays.
std::optional<std::string> normalized_angle(std::string_view text) {
    if (split_parts(text).size() < 3) return std::nullopt;
    const auto pair = parse_ccc_numbers(text);
    if (!pair) return std::nullopt;
    return angle_text(pair->first, pair->second);
}

// The result is one number, which parse_ccc_numbers refuses, so a second pass changes nothing.
std::optional<std::string> yaw_only(std::string_view text) {
    const auto pair = parse_ccc_numbers(text);
    if (!pair) return std::nullopt;
    return fixed2(pair->first);
}

angle_pair read_angle_text(std::string_view text) {
    const auto pair = parse_ccc_numbers(text);
    if (!pair) bad_pair(text);
    return *pair;
}

// Only blank text counts as no pair. A lone "90" is not blank and throws, so a half-typed pair is
// not taken for an empty one.
std::optional<angle_pair> parse_optional_angle_pair(std::string_view text) {
    const auto trimmed_text = trimmed(text);
    if (trimmed_text.empty()) return std::nullopt;
    return read_angle_text(trimmed_text);
}

// Throws instead of falling back to a default, so a mistyped field stops the save.
double read_number_field(std::string_view text) {
    const auto value = common::read_real_field(text);
    if (!value) throw invalid_value("not a number: " + common::quoted_text(std::string(text)));
    return *value;
}

// The counterpart for fields such as the heights, which are stored as whole numbers.
long long read_whole_field(std::string_view text) {
    const auto value = common::read_integer_field(text);
    if (!value) throw invalid_value("not a whole number: " + common::quoted_text(std::string(text)));
    return *value;
}

// ---- deposit angles ----------------------------------------------------------------------

json load_deposit_angles(const json& content) {
    // Content that is not an object is treated as empty, so every key then comes from the
    // defaults.
    json data = content.is_object() ? content : json::object();
    const json& defaults = DEFAULT_DEPOSIT_ANGLES();
    for (const char* key : {"grinder_deposit", "grinder_collect", "dudez_face_right", "dudez_face_left"}) {
        // Only missing keys are filled. A stored null or malformed pair stays, and the card that
        // shows it reports the error.
        if (!data.contains(key)) data[key] = defaults.at(key);
    }
    if (!data.contains("dudez_seed_dedi")) data["dudez_seed_dedi"] = json::array({93.98, 3.33});
    // The first entry names the pair type because the type of the list cannot be deduced from bare
    // braces.
    for (const auto& [key, count] : {std::pair<const char*, std::size_t>{"right_dedi_stack", 3}, {"rear_dedi_stack", 4}}) {
        json rows = stored_rows(data, key, count);
        // Missing rows come from the same positions in the defaults: with one stored row of three,
        // default rows 2 and 3 are added, and the stored one stays first.
        const json& default_rows = defaults.at(key);
        while (rows.size() < count) rows.push_back(default_rows.at(rows.size()));
        data[key] = std::move(rows);
    }
    return data;
}

json pair_json(const angle_pair& pair) { return json::array({pair.first, pair.second}); }

// Writes rows as [yaw, pitch, crouched], the three-value form that _build_y_trap_group_rows
// insists on.
json stack_json(const std::vector<stack_row>& rows) {
    json out = json::array();
    for (const auto& row : rows) out.push_back(json::array({row.yaw, row.pitch, row.crouched}));
    return out;
}

// Works on a copy of the stored content and replaces seven keys; other keys in the file come
// through unchanged.
json merge_deposit_angles(json content, const deposit_values& values) {
    if (!content.is_object()) content = json::object();
    content["dudez_face_right"] = pair_json(values.dudez_face_right);
    content["dudez_face_left"] = pair_json(values.dudez_face_left);
    content["dudez_seed_dedi"] = pair_json(values.dudez_seed_dedi);
    content["grinder_deposit"] = pair_json(values.grinder_deposit);
    content["grinder_collect"] = pair_json(values.grinder_collect);
    content["right_dedi_stack"] = values.right_dedi_stack;
    content["rear_dedi_stack"] = values.rear_dedi_stack;
    return content;
}

// ---- the shared pego yaw -----------------------------------------------------------------

std::vector<std::string> station_names(const json& list) {
    std::vector<std::string> names;
    if (!list.is_array()) return names;
    for (const auto& record : list) {
        if (!record.is_object()) continue;
        const auto it = record.find("teleporter");
        // Records without a usable teleporter name are passed over, so one incomplete entry does
        // not spoil the list.
        if (it == record.end() || !common::truthy(*it) || !it->is_string()) continue;
        const auto& name = it->get_ref<const std::string&>();
        // Names keep the order of their first appearance, and repeats are dropped.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// Gives a text only when all the yaws found agree. Names without a record, or whose record has no
// yaw, are skipped: yaws of 90, none and 90 show 90.00, while 90 and 45 show an empty text.
std::string shared_angle_text(const json& stations, const std::vector<std::string>& names) {
    if (!stations.is_array()) return {};
    std::optional<double> shared;
    for (const auto& name : names) {
        // The engine finds a name's first record, so that one is shown.
        const json* record = nullptr;
        for (const auto& element : stations) {
            // The default null cannot equal a name, so records without a name do not match.
            if (element.is_object() && element.value("name", json()) == json(name)) {
                record = &element;
                break;
            }
        }
        if (!record) continue;
        const auto yaw = record->find("yaw");
        if (yaw == record->end()) continue;
        if (!yaw->is_number()) return {};
        const double value = yaw->get<double>();
        // The comparison is exact: 90 and 90.001 count as different although both would be shown
        // as 90.00.
        if (shared && *shared != value) return {};
        shared = value;
    }
    return shared ? fixed2(*shared) : std::string();
}

// Sets the yaw on every record bearing a listed name, not just the first one that
// shared_angle_text reads. Other records and other fields are kept.
json apply_shared_angle(json stations, const std::vector<std::string>& names, double yaw) {
    if (!stations.is_array()) stations = json::array();
    for (const auto& name : names) {
        bool found = false;
        for (auto& element : stations) {
            if (!element.is_object() || element.value("name", json()) != json(name)) continue;
            element["yaw"] = yaw;
            // The shared angle is a yaw only, so the pitch is set level with it, even where
            // another pitch was stored.
            element["pitch"] = 0;
            found = true;
        }
        // A name without a record gets a new one at position 0, 0, 0. It is appended only after
        // the inner loop has ended, because push_back may invalidate that loop's iterators.
        if (!found) {
            json record = json::object();
            record["name"] = name;
            record["xpos"] = 0;
            record["ypos"] = 0;
            record["zpos"] = 0;
            record["yaw"] = yaw;
            record["pitch"] = 0;
            stations.push_back(std::move(record));
        }
    }
    return stations;
}

// ---- front dedis -------------------------------------------------------------------------

std::string dedi_id_key(const json& record) {
    const auto it = record.find("dediID");
    if (it == record.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    return common::compact_json(*it);
}

json merge_dedis(json content, const std::vector<front_dedi_record>& records) {
    if (!content.is_array()) content = json::array();
    for (const auto& shown : records) {
        // The file may have become shorter since the card was built, so a position past its end is
        // skipped, as is a stack that had no rows on the card.
        if (shown.angles.empty() || shown.position >= content.size()) continue;
        json& record = content[shown.position];
        if (!record.is_object()) continue;
        const auto id = record.find("dediID");
        // The position alone could point at another stack if the list has been reordered. The id
        // must therefore match too, and a record shown without an id must still have none.
        const bool same_id = shown.id ? (id != record.end() && *id == *shown.id) : id == record.end();
        if (!same_id) continue;
        auto boxes = record.find("dediBoxes");
        if (boxes == record.end() || !boxes->is_array()) continue;
        // Stops at the shorter of the two lists: with four boxes and three shown angles, the
        // fourth box is left alone.
        for (std::size_t i = 0; i < boxes->size() && i < shown.angles.size(); ++i) {
            json& box = (*boxes)[i];
            if (!box.is_object()) continue;
            // The location is replaced only if it is missing or not an object; otherwise its other
            // keys survive and just yaw and pitch change.
            if (!box.contains("location") || !box["location"].is_object()) box["location"] = json::object();
            box["location"]["yaw"] = shown.angles[i].first;
            box["location"]["pitch"] = shown.angles[i].second;
            if (i < shown.resources.size()) box["resource"] = shown.resources[i];
        }
    }
    return content;
}

// ---- polymer angles ----------------------------------------------------------------------

double mirror_yaw(double megalab_yaw, double station_yaw) {
    // Reflects the yaw about the station's yaw, then wraps it into -180 up to but not including
    // 180 before rounding. For 170 and a station at -100 this gives -370, and wrapping turns that
    // into -10.
    const double m = 2 * station_yaw - megalab_yaw;
    return common::round_half_even(common::floor_mod(m + 180, 360.0) - 180, 2);
}

// True once any row has a yaw or pitch other than zero. The crouched state does not count, so [0,
// 0, true] is still uncalibrated.
bool calibrated(const json& rows) {
    for (const auto& row : rows) {
        if (!row.is_array() || row.size() < 2) continue;
        // A value that is not a number counts as set, so a damaged row is kept and reported later
        // instead of being silently replaced by the fallback.
        const auto non_zero = [](const json& v) { return !v.is_number() || v.get<double>() != 0; };
        if (non_zero(row[0]) || non_zero(row[1])) return true;
    }
    return false;
}

json dedi_group_rows(const json& dedis, const std::string& group) {
    json rows = json::array();
    if (!dedis.is_array()) return rows;
    for (const auto& record : dedis) {
        if (!record.is_object() || record.value("dediID", json()) != json(group)) continue;
        // The list starts afresh at each matching record, so the last one with this id decides,
        // even if it has no boxes.
        rows = json::array();
        const auto boxes = record.find("dediBoxes");
        if (boxes == record.end() || !boxes->is_array()) continue;
        for (const auto& box : *boxes) {
            if (rows.size() == 6) break;
            const json location = box.is_object() ? box.value("location", json::object()) : json::object();
            // Missing angles, or a location that is not an object, become 0 here instead of an
            // error.
            const auto member = [&](const char* key) { return location.is_object() ? location.value(key, json(0)) : json(0); };
            const bool crouched = box.is_object() && common::truthy(box.value("crouched", json(false)));
            rows.push_back(json::array({member("yaw"), member("pitch"), crouched}));
        }
    }
    return rows;
}

// Returns a new object holding just the keys set at the end, so other keys of the content do not
// appear in it.
json load_polymer_angles(const json& content, const std::function<json()>& read_dedis, const json& station_yaw) {
    const json data = content.is_object() ? content : json::object();
    json megalab = DEFAULT_POLYMER_MEGALAB();
    // A stored value that is not truthy leaves the default pair in place.
    if (const auto it = data.find("megalab"); it != data.end() && common::truthy(*it)) megalab = *it;
    if (!megalab.is_array()) throw invalid_value("megalab: not a yaw/pitch pair");

    json stacks = json::object();
    for (const auto& [key, count] : {std::pair<const char*, std::size_t>{"polymer_dedi_stack", 3},
                                     {"tek_ceiling_dedi_stack", 3},
                                     {"replicator_rear_dedi_stack", 4}}) {
        json rows = stored_rows(data, key, count);
        pad(rows, count);
        stacks[key] = std::move(rows);
    }
    // The dedis are read through the callback only when the stored rows are uncalibrated, so a
    // fully calibrated file does not depend on them. The test comes before the padding, and the
    // final list has six rows.
    const auto with_fallback = [&](const char* key, const char* group) {
        json rows = stored_rows(data, key, 6);
        if (!calibrated(rows)) rows = dedi_group_rows(read_dedis(), group);
        pad(rows, 6);
        return rows;
    };
    json shard = with_fallback("shard_dedi_stack", "grindables");

    json left = json::array();
    if (const auto it = data.find("megalab_left"); it != data.end() && common::truthy(*it)) {
        if (!it->is_array()) throw invalid_value("megalab_left: not a yaw/pitch pair");
        for (const auto& value : *it) {
            if (left.size() == 2) break;
            left.push_back(value);
        }
    }
    const auto is_zero = [](const json& v) { return v.is_number() && v.get<double>() == 0; };
    // A left pair that is missing, short or 0, 0 counts as unset and is mirrored from the right
    // one. With megalab at [30, -5] and the station at 90, the yaw is 2 * 90 - 30 = 150 and the
    // pitch is copied, giving [150, -5].
    if (left.size() < 2 || (is_zero(left[0]) && is_zero(left[1]))) {
        if (megalab.size() < 2) throw invalid_value("megalab: not a yaw/pitch pair");
        left = json::array({mirror_yaw(number_of(megalab[0]), number_of(station_yaw)), megalab[1]});
    }
    json lab = with_fallback("lab_dedi_stack", "deposit");

    // Only the first two values are passed on, whatever follows them in the stored array.
    json first_two = json::array();
    for (const auto& value : megalab) {
        if (first_two.size() == 2) break;
        first_two.push_back(value);
    }
    json out = json::object();
    out["megalab"] = std::move(first_two);
    out["megalab_left"] = std::move(left);
    out["lab_dedi_stack"] = std::move(lab);
    out["polymer_dedi_stack"] = stacks["polymer_dedi_stack"];
    out["tek_ceiling_dedi_stack"] = stacks["tek_ceiling_dedi_stack"];
    out["replicator_rear_dedi_stack"] = stacks["replicator_rear_dedi_stack"];
    out["shard_dedi_stack"] = std::move(shard);
    return out;
}

}  // namespace launcher::angle_rules

namespace launcher::angle_rules {

namespace {

// One unreadable angle throws and fails the whole stack, so rows cannot move up and take each
// other's places.
std::vector<stack_row> collect_stack(const std::vector<row_text>& rows) {
    std::vector<stack_row> out;
    for (const auto& row : rows) {
        const auto [yaw, pitch] = read_angle_text(row.angle);
        out.push_back({yaw, pitch, row.crouched});
    }
    return out;
}

std::string trimmed_copy(const std::string& text) { return std::string(trimmed(text)); }

}  // namespace

save_check check_angle_save(const save_fields& f) {
    save_values v;
    // Returns the message to show, or nothing when the section passed. A refusal recorded while
    // the card was built wins over the fields, because those fields do not show what is in the
    // file.
    const auto section = [&](int number, const char* toast, const std::function<void()>& read) -> std::optional<std::string> {
        if (const auto it = f.refusals.find(number); it != f.refusals.end()) return it->second;
        try {
            read();
        } catch (const std::invalid_argument&) {
            // The exception's own text is dropped; the user sees the section's fixed message.
            return std::string(toast);
        } catch (const std::runtime_error&) {  // the store's errors, inside the polymer loader
            return std::string(toast);
        }
        return std::nullopt;
    };
    // The order of the entries decides which message appears when several sections are wrong. The
    // numbers must match those given to _angle_card_in_holder.
    const std::pair<int, std::pair<const char*, std::function<void()>>> sections[] = {
        {1, {"زاوية سرير التك لازم تكون أرقام صحيحة", [&] {
                 v.station_yaw = read_number_field(f.station_yaw);
                 v.render_pushout = read_number_field(f.render_pushout);
             }}},
        {2, {"ارتفاعات ديدي التخزين لازم تكون أرقام صحيحة", [&] {
                 v.height_ele = read_whole_field(f.height_ele);
                 v.height_grind = read_whole_field(f.height_grind);
             }}},
        {3, {"زاوية فتح الدودز لازم تكون صحيحة (yaw pitch)", [&] {
                 v.deposit.dudez_face_right = read_angle_text(f.dudez_face_right);
                 v.deposit.dudez_face_left = read_angle_text(f.dudez_face_left);
             }}},
        {4, {"زاوية البيغو لازم تكون رقم صحيح", [&] {
                 // Without the field, or with it blank, v.pego stays unset. That differs from 0,
                 // which is a valid yaw.
                 if (!f.pego) return;
                 const auto text = trimmed_copy(*f.pego);
                 if (!text.empty()) v.pego = read_number_field(text);
             }}},
        {5, {"زاوية ددي البذور لازم تكون صحيحة (yaw pitch)", [&] { v.deposit.dudez_seed_dedi = read_angle_text(f.seed_dedi); }}},
        {6, {"زاوية القرينبر أو الديديات الجانبية لازم تكون صحيحة", [&] {
                 v.deposit.grinder_deposit = read_angle_text(f.grinder_deposit);
                 v.deposit.grinder_collect = read_angle_text(f.grinder_collect);
                 v.deposit.right_dedi_stack = stack_json(collect_stack(f.right_stack));
                 v.deposit.rear_dedi_stack = stack_json(collect_stack(f.rear_stack));
             }}},
        {7, {"زاوية الديديات الأمامية لازم تكون صحيحة (yaw pitch)", [&] {
                 // Every angle of every stack is read first, in the order shown, so entry i of
                 // v.front_dedis belongs to entry i of f.front_dedis when the names are added
                 // below.
                 for (const auto& shown : f.front_dedis) {
                     front_dedi_record record{shown.position, shown.id, {}, {}};
                     for (const auto& text : shown.angles) record.angles.push_back(read_angle_text(text));
                     v.front_dedis.push_back(std::move(record));
                 }
                 // The resource names are never tested: trimmed, the empty text included.
                 for (std::size_t i = 0; i < f.front_dedis.size(); ++i) {
                     for (const auto& name : f.front_dedis[i].resources) v.front_dedis[i].resources.push_back(trimmed_copy(name));
                 }
             }}},
        {8, {"زاوية Polymer أو الصناعة لازم تكون صحيحة", [&] {
                 json polymer = json::object();
                 polymer["megalab"] = pair_json(read_angle_text(f.megalab));
                 polymer["megalab_left"] = pair_json(read_angle_text(f.megalab_left));
                 const json polymer_rows = stack_json(collect_stack(f.polymer_stack));
                 const json tek_rows = stack_json(collect_stack(f.tek_ceiling_stack));
                 const json rear_rows = stack_json(collect_stack(f.replicator_rear_stack));
                 polymer["lab_dedi_stack"] = stack_json(collect_stack(f.lab_stack));
                 polymer["polymer_dedi_stack"] = polymer_rows;
                 polymer["tek_ceiling_dedi_stack"] = tek_rows;
                 polymer["replicator_rear_dedi_stack"] = rear_rows;
                 // The shard rows have no field among those read here; they are carried over
                 // through the loader so that saving keeps them. Without a loader the stack
                 // becomes an empty list.
                 polymer["shard_dedi_stack"] = f.load_polymer ? f.load_polymer().at("shard_dedi_stack") : json::array();
                 v.polymer = std::move(polymer);
             }}},
    };
    // The first failing section ends the check, and no values are returned with its message, so a
    // caller cannot write a half-read set.
    for (const auto& [number, step] : sections) {
        if (auto toast = section(number, step.first, step.second)) return {std::nullopt, std::move(*toast)};
    }
    return {std::move(v), {}};
}

// The yaw goes to the key of the selected world and to station_yaw, while the other world's key is
// untouched. In single player a yaw of 90 sets station_yaw_singleplayer and station_yaw, and
// station_yaw_official keeps its value.
json settings_after_save(json settings, const save_values& values) {
    settings["render_pushout"] = values.render_pushout;
    settings["height_ele"] = values.height_ele;
    settings["height_grind"] = values.height_grind;
    const auto it = settings.find("singleplayer");
    const bool singleplayer = it != settings.end() ? common::truthy(*it) : common::truthy(DEFAULT_SETTINGS().value("singleplayer", json(false)));
    settings[singleplayer ? "station_yaw_singleplayer" : "station_yaw_official"] = values.station_yaw;
    settings["station_yaw"] = values.station_yaw;
    return settings;
}

}  // namespace launcher::angle_rules

namespace launcher::angle_rules {

// Anything but a stored "left" reads as the right side, including a missing side or a record that
// is not an object.
std::string vault_side_label(const json& record) {
    const auto it = record.is_object() ? record.find("side") : record.end();
    return it != record.end() && *it == "left" ? "يسار" : "يمين";
}

// The reverse of vault_side_label. It compares the displayed word itself, so a change of wording
// there has to be made here too.
std::string side_of_label(const std::string& label) { return label == "يسار" ? "left" : "right"; }

// Half a pair counts as no angle and gives an empty text. Values that are present but not numbers
// throw through number_of.
std::string vault_angle_text(const json& record) {
    if (!record.is_object() || !record.contains("yaw") || !record.contains("pitch")) return {};
    return angle_text(number_of(record["yaw"]), number_of(record["pitch"]));
}

std::vector<std::string> vault_words(const json& record) {
    std::vector<std::string> words;
    const auto it = record.is_object() ? record.find("items") : record.end();
    if (it == record.end() || !it->is_array()) return words;
    // A word that is not a string is shown as its JSON text, so it is not lost from the list.
    for (const auto& word : *it) words.push_back(word.is_string() ? word.get<std::string>() : common::compact_json(word));
    return words;
}

// The skipped index counts the rows as given, before blank ones are dropped: from "a", " ", "b"
// with 2 skipped, only "a" remains.
std::vector<std::string> synced_words(const std::vector<std::string>& rows, std::optional<std::size_t> skipped) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (skipped && *skipped == i) continue;
        auto word = std::string(trimmed(rows[i]));
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

// Starts from the stored record, so fields that the card does not show survive the save.
json saved_vault(json record, const std::string& name, const std::string& side_label, const std::optional<angle_pair>& angle,
                 const std::vector<std::string>& words) {
    if (!record.is_object()) record = json::object();
    record["name"] = name;
    record["side"] = side_of_label(side_label);
    record["items"] = words;
    if (angle) {
        record["yaw"] = angle->first;
        record["pitch"] = angle->second;
    } else {
        // Without an angle both keys are removed, since a stale yaw and pitch would otherwise come
        // back as the vault's angle when the card is next built.
        record.erase("yaw");
        record.erase("pitch");
    }
    return record;
}

// A new vault starts with no words and without yaw and pitch, which vault_angle_text shows as an
// empty field.
json new_vault(const std::string& name, const std::string& side_label) {
    json record = json::object();
    record["name"] = name;
    record["side"] = side_of_label(side_label);
    record["items"] = json::array();
    return record;
}

// The number follows from the count alone: with two vaults the next is vault3.
std::string next_vault_name(std::size_t count) { return "vault" + std::to_string(count + 1); }

}  // namespace launcher::angle_rules
