/*
 * Answers a click point's name with a pixel in the measured window. The resolution picks one of
 * three routes: the built-in table as it stands, the table times three quarters, or a captured
 * fraction of the window from a JSON file. The first two never touch the file; the third never
 * falls back to the table. The file is read through a cache that lives for the run, so the first
 * lookup at a custom size decides what later ones see. Names without a point, malformed entries
 * and results that do not fit an int are thrown as std::runtime_error.
 */
#include "source/utility/variables.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "source/utility/screen.hpp"

namespace source::utility::variables {
namespace {

// Set by the first lookup at a custom size, then kept for the run.
std::optional<common::json> _custom_pixel_loc_cache;

// The size test comes first because size() - 2 would wrap around for a shorter name and substr
// would throw.
bool ends_with_x(std::string_view name) { return name.size() >= 2 && name.substr(name.size() - 2) == "_x"; }

// Halves go to the even neighbour, so they can move either way: 270 * 0.75 = 202.5 becomes 202,
// while 90 * 0.75 = 67.5 becomes 68.
int rounded_pixel(double value, std::string_view name) {
    const double r = common::round_half_even(value);
    // Checked before the cast, because converting a double that does not fit an int is undefined
    // behaviour. A huge captured fraction ends here.
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) {
        throw std::runtime_error("the click point '" + std::string(name) + "' is out of range");
    }
    return static_cast<int>(r);
}

// The map's transparent comparator lets find take the string_view without building a string.
int table_value(std::string_view location) {
    const auto it = data.find(location);
    if (it == data.end()) throw std::runtime_error("there is no click point named '" + std::string(location) + "'");
    return it->second;
}

// Null and {} both count as never captured and lead to the message about the capture page. Any
// other wrong shape goes on to the "pct" check and its message about the file.
bool missing_entry(const common::json& entry) { return entry.is_null() || (entry.is_object() && entry.empty()); }

}  // namespace

// The inventory tests spell out several of these numbers, such as 2400 and 90 for close_inv, so a
// changed entry needs its expected clicks changed there too.
const std::map<std::string, int, std::less<>> data = {
    {"transfer_all_from_x", 1935},
    {"transfer_all_y", 270},
    {"transfer_all_inventory_x", 550},
    {"drop_all_x", 610},
    {"search_inventory_x", 320},
    {"search_object_x", 1680},
    {"dedi_withdraw_x", 1290},
    {"dedi_withdraw_y", 1118},
    {"search_bar_bed_y", 1300},
    {"search_bar_bed_dead_x", 300},
    {"search_bar_bed_alive_x", 500},
    {"spawn_button_x", 2200},
    {"spawn_button_y", 1300},
    {"implant_eat_x", 295},
    {"implant_eat_y", 380},
    {"radical_laydown_x", 1550},
    {"radical_laydown_y", 620},
    {"first_bed_slot_x", 450},
    {"first_bed_slot_y", 300},
    {"close_inv_x", 2400},
    {"close_inv_y", 90},
    {"inv_slot_start_x", 230},
    {"inv_slot_start_y", 315},
    {"inv_slot_end_x", 350},
    {"inv_slot_end_y", 435},
    {"buff_button_x", 1280},
    {"buff_button_y", 1180},
    {"drop_all_obj_x", 1978},
    {"back_button_tp_x", 240},
    {"back_button_tp_y", 1285},
    {"craft_search_slot_x", 1789},
    {"craft_search_slot_y", 376},
    {"craft_all_option_x", 1807},
    {"craft_all_option_y", 516},
    {"craft_search_slot_replicator_x", 1664},
    {"craft_search_slot_replicator_y", 376},
    {"craft_all_option_replicator_x", 1688},
    {"craft_all_option_replicator_y", 516},
    {"craft_amount_option_x", 2158},
    {"craft_amount_option_y", 592},
    {"craft_amount_field_x", 2352},
    {"craft_amount_field_y", 605},
    {"craft_amount_ok_x", 2331},
    {"craft_amount_ok_y", 647},
    {"bulk_confirm_accept_x", 1133},
    {"bulk_confirm_accept_y", 973},
};

// The returned reference points into the cache and is good until forget_custom_pixel_locs empties
// it.
const common::json& _load_custom_pixel_locs() {
    if (_custom_pixel_loc_cache) return *_custom_pixel_loc_cache;
    const std::filesystem::path file = common::path_from_utf8(CUSTOM_PIXEL_LOC_FILE);
    const common::read_result read = common::read_json(file);
    // A file that is there but cannot be read is no empty table: the caller sees it and the
    // next lookup tries again.
    if (read.outcome == common::read_outcome::unreadable) throw std::runtime_error(read.error);
    // The document is kept whatever its JSON type; get_pixel_loc checks that it is an object.
    // Edits made to the file after this point are not seen during the run.
    _custom_pixel_loc_cache = read.ok() ? read.document : common::json::object();
    return *_custom_pixel_loc_cache;
}

int get_pixel_loc(std::string_view location) {
    // Only the two exact sizes compare equal to a number. 3440x1440 is held as text and takes the
    // custom route, although its height is 1440.
    const auto& resolution = screen::screen_resolution();
    if (resolution == 1080) return rounded_pixel(table_value(location) * 0.75, location);
    if (resolution == 1440) return table_value(location);

    const int width = screen::screen_width();
    const int height = screen::screen_height();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const common::json& custom = _load_custom_pixel_locs();
    if (!custom.is_object()) throw std::runtime_error(std::string(CUSTOM_PIXEL_LOC_FILE) + " does not hold an object");
    const auto size_it = custom.find(size);
    common::json entry;
    // A null under the size is treated like a size nobody captured, while a number, text or array
    // there is reported as a malformed file.
    if (size_it != custom.end() && !size_it->is_null()) {
        if (!size_it->is_object()) {
            throw std::runtime_error(std::string(CUSTOM_PIXEL_LOC_FILE) + ": the click points of " + size +
                                     " are not an object");
        }
        if (const auto it = size_it->find(location); it != size_it->end()) entry = *it;
    }
    if (missing_entry(entry)) {
        throw std::runtime_error("no captured click point for '" + std::string(location) + "' at " + size +
                                 " - open the control panel's \"Template Capture Tool\" page (نقاط الضغط) and capture "
                                 "it first");
    }
    const auto pct = entry.is_object() ? entry.find("pct") : entry.end();
    // The fraction must be a JSON number; a text such as "0.5" is refused and not converted.
    if (!entry.is_object() || pct == entry.end() || !pct->is_number()) {
        throw std::runtime_error(std::string(CUSTOM_PIXEL_LOC_FILE) + ": the click point '" + std::string(location) +
                                 "' at " + size + " has no number \"pct\"");
    }
    const int screen_size = ends_with_x(location) ? width : height;
    // With "pct" 0.25 at 3440x1440, a name ending in "_x" gives 860 and any other name 360.
    return rounded_pixel(pct->get<double>() * screen_size, location);
}

namespace testing {
void forget_custom_pixel_locs() { _custom_pixel_loc_cache.reset(); }
}  // namespace testing

}  // namespace source::utility::variables
