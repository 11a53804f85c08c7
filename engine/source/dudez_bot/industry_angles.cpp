// The angle tables the launcher's industry page records, as the trip reads them.
#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/truth.hpp"
#include "source/dudez_bot/industry.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/settings.hpp"

namespace source::dudez_bot::industry {
namespace {

// The return value is the argument itself, so a caller that wants nothing but the check can ignore
// it. A blank, missing or malformed file passes, because load_polymer_angles() turns those into an
// empty object; valid JSON of another type, such as a list, throws.
const common::json& object_of(const common::json& angles) {
    if (!angles.is_object()) {
        throw angle_table_error(settings::profile_path("polymer_angles") + ": the angles are not an object");
    }
    return angles;
}

// A megalab value as a list: absent, null or empty read as `fallback`.
common::json pair_of(const common::json& angles, const char* key, const common::json& fallback) {
    const auto it = angles.find(key);
    // Null and an empty list fall back, but an empty object, a number or a string goes on to the
    // throw below.
    if (it == angles.end() || it->is_null() || (it->is_array() && it->empty())) return fallback;
    if (!it->is_array()) throw angle_table_error(std::string(key) + " is not a list of [yaw, pitch]");
    return *it;
}

// The size is tested before indexing, since reading past the end of a const array is undefined.
// The key serves the error text and nothing else.
double number_at(const common::json& pair, std::size_t index, const char* key) {
    if (pair.size() <= index) throw angle_table_error(std::string(key) + " holds fewer than two values");
    const auto& value = pair[index];
    if (!value.is_number()) throw angle_table_error(std::string(key) + " holds a value that is not a number");
    return value.get<double>();
}

}  // namespace

// Reflects a yaw across the station's facing, then wraps it into -180 up to, but not including,
// 180. With station_yaw 170 and yaw 100 the reflection is 240; adding 180 gives 420, modulo 360
// leaves 60, and the result is -120.
double mirror_yaw(double yaw) {
    const double mirrored = 2 * settings::current().station_yaw - yaw;
    return common::floor_mod(mirrored + 180, 360.0) - 180;
}

// One row with a non-zero yaw or pitch makes the whole table calibrated: [[0,0],[90,0]] is true,
// [[0,0]] is false. Rows that are no list or are too short are passed over here rather than
// rejected, while a table that is neither null nor a list throws.
bool _calibrated(const common::json& rows) {
    if (rows.is_null()) return false;
    if (!rows.is_array()) throw angle_table_error("an angle table is not a list of rows");
    for (const auto& row : rows) {
        if (row.is_array() && row.size() >= 2 && (common::truthy(row[0]) || common::truthy(row[1]))) return true;
    }
    return false;
}

// Gives zero, one or two entries, left before right. A side whose yaw and pitch are both 0 counts
// as not set and is left out.
std::vector<megalab_entry> megalab_angles() {
    const common::json angles = polymer::load_polymer_angles();
    object_of(angles);
    const common::json right = pair_of(angles, "megalab", common::json::array({0, 0}));
    common::json left = pair_of(angles, "megalab_left", common::json::array());
    // Each pair is wrapped in a one-row list because _calibrated() expects rows. A recorded left
    // pair wins; the mirror stands in for it when the right side alone is set.
    if (!_calibrated(common::json::array({left})) && _calibrated(common::json::array({right}))) {
        // Mirroring turns the view sideways, so the pitch carries over unchanged. _calibrated()
        // has already shown that right holds at least two values, which makes right[1] a valid
        // index.
        left = common::json::array({mirror_yaw(number_at(right, 0, "megalab")), right[1]});
    }
    std::vector<megalab_entry> out;
    const auto add = [&out](const char* side, const common::json& pair, const char* key) {
        // An absent left pair arrives as an empty list; reading it as 0,0 drops it below instead
        // of raising the "fewer than two values" error.
        const double yaw = pair.empty() ? 0 : number_at(pair, 0, key);
        const double pitch = pair.empty() ? 0 : number_at(pair, 1, key);
        if (yaw != 0 || pitch != 0) out.push_back({side, yaw, pitch});
    };
    add("left", left, "megalab_left");
    add("right", right, "megalab");
    return out;
}

// The lab's own table is used whole once any of its rows is calibrated, including rows still at
// 0,0, which _deposit_stack() skips later. Otherwise the boxes of the "deposit" group take its
// place.
common::json lab_dedi_angles() {
    const common::json angles = polymer::load_polymer_angles();
    object_of(angles);
    // The default covers an absent key, and the next line covers a key stored as null; both become
    // an empty list.
    common::json rows = angles.value("lab_dedi_stack", common::json());
    if (rows.is_null()) rows = common::json::array();
    if (_calibrated(rows)) return rows;
    return _dedi_group_angles("deposit");
}

// Converts the first stack with this dediID into [yaw, pitch, crouched] rows, the three-value
// shape read_row() demands. Stacks after the match are not examined.
common::json _dedi_group_angles(const std::string& dedi_id) {
    const std::string path = settings::profile_path("dedis");
    const auto read = common::read_json(common::path_from_utf8(path));
    // Text that is not UTF-8 stops the trip with an error, while the other read failures below
    // count as having no dedis.
    if (read.outcome == common::read_outcome::unreadable && read.cause == common::unreadable_cause::not_utf8) {
        throw angle_table_error("cannot read the dedis: " + read.error);
    }
    if (!read.ok()) return common::json::array();  // missing, unopenable, blank or not JSON
    const auto& stacks = read.document;
    const auto broken = [&](const std::string& what) { return angle_table_error(path + ": " + what); };
    if (!stacks.is_array()) throw broken("the content is not a list of dedi stacks");
    for (const auto& stack : stacks) {
        if (!stack.is_object()) throw broken("a dedi stack is not an object");
        const auto id = stack.find("dediID");
        // A stack with a missing or non-string id is skipped, not treated as broken.
        if (id == stack.end() || !id->is_string() || id->get<std::string>() != dedi_id) continue;
        common::json rows = common::json::array();
        const auto boxes = stack.find("dediBoxes");
        if (boxes == stack.end() || boxes->is_null()) return rows;
        if (!boxes->is_array()) throw broken("dediBoxes of '" + dedi_id + "' is not a list");
        for (const auto& box : *boxes) {
            if (!box.is_object()) throw broken("a box of '" + dedi_id + "' is not an object");
            const auto location = box.find("location");
            if (location == box.end() || !location->is_object()) throw broken("a box of '" + dedi_id + "' has no location");
            const auto yaw = location->find("yaw");
            const auto pitch = location->find("pitch");
            if (yaw == location->end() || pitch == location->end() || !yaw->is_number() || !pitch->is_number()) {
                throw broken("a box of '" + dedi_id + "' has no yaw or pitch");
            }
            const auto crouched = box.find("crouched");
            // A missing crouched flag means standing. A box with yaw 90, pitch -10 and no flag
            // becomes [90, -10, false].
            rows.push_back(common::json::array({*yaw, *pitch, crouched != box.end() && common::truthy(*crouched)}));
        }
        return rows;
    }
    // An unknown id looks the same to the caller as a stack without boxes: no rows.
    return common::json::array();
}

}  // namespace source::dudez_bot::industry
