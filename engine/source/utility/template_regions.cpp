// The region table, its scaling to the measured window, the capture file of custom sizes
// and the template path rule.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/template_regions_internal.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::utility::template_ {
namespace {

using source::logs::dudezlogs::logger;

// The transparent comparator std::less<> lets region() look a name up by string_view without
// building a string. emplace keeps the first row if a name occurs twice.
std::map<std::string, RoiRegion, std::less<>> build_table() {
    std::map<std::string, RoiRegion, std::less<>> table;
    for (const auto& [name, row] : roi_region_rows) table.emplace(std::string(name), row);
    return table;
}

// map is read and replaced only under mutex. The document itself is const and shared, so a lookup
// that already holds it may go on reading after the lock is released or the cache reset.
struct custom_roi_cache {
    std::mutex mutex;
    std::shared_ptr<const common::json> map;  // null: not loaded
};

custom_roi_cache& cache() {
    static custom_roi_cache c;
    return c;
}

// A missing, blank or malformed file, or one with the wrong top level, gives an empty object
// rather than null. _load_custom_roi keeps that object, so the warning is logged once and not at
// every poll. An unreadable file throws instead, which leaves the cache null.
std::shared_ptr<const common::json> read_capture_file() {
    const auto result = common::read_json(CUSTOM_ROI_FILE);
    switch (result.outcome) {
        case common::read_outcome::missing:
        case common::read_outcome::blank:
            break;
        case common::read_outcome::unreadable:
            // An unreadable file is not an empty one: the caller sees it and the next lookup tries again.
            throw std::runtime_error(result.error);
        case common::read_outcome::malformed:
            logger.warning(result.error + " - no captured regions are used until the engine restarts");
            break;
        case common::read_outcome::document:
            if (result.document.is_object()) return std::make_shared<const common::json>(result.document);
            logger.warning(std::string(CUSTOM_ROI_FILE) +
                           ": the top level is not an object of window sizes - no captured regions are used until "
                           "the engine restarts");
            break;
    }
    return std::make_shared<const common::json>(common::json::object());
}

// Throws a plain runtime_error, not region_not_captured_error, so a damaged entry is reported and
// does not make scaled_box fall back to the built-in box.
double fraction(const common::json& entry, const char* field, const std::string& name, const std::string& key) {
    const auto it = entry.find(field);
    if (it == entry.end()) {
        throw std::runtime_error("captured region '" + name + "' at " + key + " has no '" + field + "'");
    }
    if (!it->is_number()) {
        throw std::runtime_error("captured region '" + name + "' at " + key + ": '" + field + "' is not a number");
    }
    return it->get<double>();
}

// Cuts the fraction off instead of rounding: 101 becomes 75.75 and then 75.
int truncated_three_quarters(int value) { return static_cast<int>(value * 0.75); }

}  // namespace

const std::map<std::string, RoiRegion, std::less<>> roi_regions = build_table();

// The reference points into a const map with static storage, so callers may keep it.
const RoiRegion& region(std::string_view name) {
    const auto it = roi_regions.find(name);
    if (it == roi_regions.end()) throw region_missing_error("'" + std::string(name) + "' is not a region of roi_regions");
    return it->second;
}

// Built from the measured width and height, for example "1920x1080", also at the built-in sizes.
// This is the same form captured_image uses for its folder.
std::string res_key() {
    return std::to_string(vision_seams::screen_width()) + "x" + std::to_string(vision_seams::screen_height());
}

std::shared_ptr<const common::json> _load_custom_roi() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    // Read while the lock is held, so threads that arrive together load the file once. If the read
    // throws, map stays null.
    if (!c.map) c.map = read_capture_file();
    return c.map;
}

cv::Rect _resolve_custom_roi(const std::string& name) {
    const std::string key = res_key();
    // This local copy owns the document that entry points into; without it a reset on another
    // thread could free the entry during the lookup.
    const auto map = _load_custom_roi();
    const common::json* entry = nullptr;
    if (const auto size = map->find(key); size != map->end() && size->is_object()) {
        if (const auto found = size->find(name); found != size->end()) entry = &*found;
    }
    // null, {} and [] count as not captured, just like an absent name. Anything else that is not
    // an object, such as a number or a filled array, is a damaged entry and gets the other error
    // below.
    if (entry == nullptr || entry->is_null() || (entry->is_structured() && entry->empty())) {
        throw region_not_captured_error("no captured template/coordinates for '" + name + "' at " + key +
                                        " - open the control panel's \"Template Capture Tool\" page and capture it "
                                        "first");
    }
    if (!entry->is_object()) {
        throw std::runtime_error("captured region '" + name + "' at " + key + " is not an object of fractions");
    }
    const double width = vision_seams::screen_width();
    const double height = vision_seams::screen_height();
    // Rounds where the built-in table truncates: 0.3 of a width of 1366 is 409.8 and gives 410.
    const auto scaled = [](double value) { return static_cast<int>(common::round_half_even_int(value)); };
    const double x_pct = fraction(*entry, "x_pct", name, key);
    const double y_pct = fraction(*entry, "y_pct", name, key);
    const double w_pct = fraction(*entry, "w_pct", name, key);
    const double h_pct = fraction(*entry, "h_pct", name, key);
    // Each value is rounded by itself, and a tiny fraction can end as a size of 0;
    // pipeline::capture refuses such a box.
    return {scaled(x_pct * width), scaled(y_pct * height), scaled(w_pct * width), scaled(h_pct * height)};
}

// The name must be in roi_regions even at a custom size, where the row's numbers go unused.
// captured_image stays false here, so a built-in size takes the table's box.
cv::Rect region_box(const std::string& name) {
    const RoiRegion& row = region(name);
    return detail::scaled_box(row, name);
}

namespace detail {

bool at_resolution(int number) {
    return vision_seams::screen_resolution() == number;
}

std::string resolution_text() {
    return vision_seams::screen_resolution().text();
}

cv::Rect scaled_box(const RoiRegion& row, const std::string& custom_name, bool captured_image) {
    // At a custom size there is no built-in box to fall back on, so a region not captured is an
    // error for the caller.
    if (!vision_seams::screen_resolution().is_number()) return _resolve_custom_roi(custom_name);
    if (captured_image) {
        // The captured image is matched in the region saved with it, which may be larger or
        // elsewhere than the built-in box; one saved without a region keeps the built-in box.
        try {
            // Only "not captured" leads on to the built-in box. An unreadable file or a damaged
            // entry still propagates.
            return _resolve_custom_roi(custom_name);
        } catch (const region_not_captured_error&) {
        }
    }
    if (at_resolution(1440)) return {row.start_x, row.start_y, row.width, row.height};
    return {truncated_three_quarters(row.start_x), truncated_three_quarters(row.start_y),
            truncated_three_quarters(row.width), truncated_three_quarters(row.height)};
}

void reset_custom_roi_cache() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.map.reset();
}

void check_name(const std::string& name) {
    // ".." is refused anywhere, even inside "a..b", and a separator is refused too, so a name
    // cannot pick a subfolder. The colon covers Windows drive prefixes.
    const bool leaves = name.find("..") != std::string::npos || name.find_first_of("/\\:") != std::string::npos;
    bool control = false;
    // unsigned char matters: as signed values, UTF-8 bytes from 0x80 up would be negative, fall
    // below 0x20 and get non-ASCII names refused.
    for (const unsigned char ch : name) control = control || ch < 0x20 || ch == 0x7f;
    if (leaves || control) {
        throw template_name_error("template name '" + name + "' would leave the assets/icons" + resolution_text() +
                                  "/ folder");
    }
}

}  // namespace detail

namespace {

std::string built_in_image(const std::string& assets_folder, const screen::resolution& size, const std::string& name) {
    return assets_folder + "/icons" + size.text() + "/" + name + ".png";
}

// No picture of the game ships: at the two built-in sizes an image captured from the game, which
// the launcher keeps under the window's size, stands in where the built-in set has none.
std::string captured_image(const std::string& assets_folder, int width, int height, const std::string& name) {
    return assets_folder + "/icons" + std::to_string(width) + "x" + std::to_string(height) + "/" + name + ".png";
}

}  // namespace

std::string image_path(const std::string& assets_folder, const screen::resolution& size, int width, int height,
                       const std::string& name) {
    const std::string built_in = built_in_image(assets_folder, size, name);
    if (!size.is_number()) return built_in;
    const std::string captured = captured_image(assets_folder, width, height, name);
    // With an error_code, exists answers false on a failure instead of throwing. When neither file
    // is found the built-in path is returned.
    std::error_code ec;
    if (!std::filesystem::exists(common::path_from_utf8(built_in), ec) &&
        std::filesystem::exists(common::path_from_utf8(captured), ec)) {
        return captured;
    }
    return built_in;
}

namespace pipeline {

const masked_template& chosen_image::image() const {
    // Relies on choose_image having set failure whenever templ is null; rethrowing a null
    // exception_ptr is undefined.
    if (!templ) std::rethrow_exception(failure);
    return *templ;
}

// Stores a template_image_error instead of throwing it, so run() can capture first and a region
// error surfaces before an image error. This overload does not check the name.
chosen_image choose_image(const std::string& assets_folder, const screen::resolution& size, int width, int height,
                          const std::string& name, hsv_bound lower) {
    chosen_image chosen;
    try {
        const std::string built_in = built_in_image(assets_folder, size, name);
        // Null means only that the file is absent. A built-in file that fails to decode throws, so
        // the captured one is not tried in its place.
        if ((chosen.templ = find_template(built_in, lower))) return chosen;
        if (!size.is_number()) throw template_image_error("template image not found: " + built_in);
        const std::string captured = captured_image(assets_folder, width, height, name);
        // captured later makes capture_rect use the region saved with this image, so it must be
        // true only when this file was found.
        chosen.captured = (chosen.templ = find_template(captured, lower)) != nullptr;
        if (!chosen.captured) {
            throw template_image_error("template image not found: " + built_in + ", nor a captured one at " + captured);
        }
    } catch (const template_image_error&) {
        chosen.failure = std::current_exception();
    }
    return chosen;
}

chosen_image choose_image(const std::string& assets_folder, const std::string& name, hsv_bound lower) {
    // Outside the try block, so a refused name throws at once and is not stored in failure.
    detail::check_name(name);
    return choose_image(assets_folder, vision_seams::screen_resolution(), vision_seams::screen_width(),
                        vision_seams::screen_height(), name, lower);
}

}  // namespace pipeline

// Gives only a path, tested for existence and not decoded; a match goes through choose_image
// instead.
std::string template_path(const std::string& name) {
    detail::check_name(name);
    return image_path("assets", vision_seams::screen_resolution(), vision_seams::screen_width(),
                      vision_seams::screen_height(), name);
}

}  // namespace source::utility::template_
