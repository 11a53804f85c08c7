#pragma once
// The rejoin's template matcher: its own region table and template folder, one test in two
// variants (with and without the bright-colour filter), the two polling waits, the locating
// of a template, and the regions and click points captured for custom window sizes.
// Unlike the engine's vision it reports an element never captured at a custom size as not on
// screen, its waits count plain seconds in steps of 0.1 s, and it logs nothing except the
// one warning about a flat template.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <opencv2/core.hpp>

#include "common/json_store.hpp"

namespace source::join_sim::source::utility::recon_utils {

// A box in pixels of a 2560x1440 game window at the desktop origin.
struct region_record {
    int start_x = 0;
    int start_y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const region_record&, const region_record&) = default;
};

inline constexpr std::array<std::pair<std::string_view, region_record>, 22> location_rows{{
    {"accept", {1220, 958, 100, 30}},
    {"escape", {2330, 110, 60, 50}},
    {"escape_obscured", {2330, 110, 60, 50}},
    {"join_last_session", {1135, 1250, 300, 50}},
    {"join_game", {400, 800, 1000, 500}},
    {"join_button", {2230, 1230, 100, 50}},
    {"multiplayer", {100, 110, 85, 60}},
    {"server_full", {1330, 460, 250, 60}},
    {"red_fail", {1230, 485, 250, 60}},
    {"mod_join", {2255, 1225, 100, 60}},
    {"req_mods", {965, 187, 200, 50}},
    {"join_text", {900, 635, 400, 30}},
    {"loading_screen", {0, 0, 500, 500}},
    {"searching", {1160, 635, 120, 40}},
    {"no_session", {1260, 635, 150, 40}},
    {"connection_timeout", {1025, 460, 200, 55}},
    {"search", {2100, 245, 100, 40}},
    {"download", {575, 1220, 200, 25}},
    {"beds_title", {100, 100, 740, 180}},
    {"tribelog_check", {1150, 35, 150, 150}},
    {"network_failure", {1050, 450, 300, 70}},
    {"connection_failed", {1050, 430, 460, 110}},
}};

// The rows above by name; read-only.
extern const std::map<std::string, region_record, std::less<>> location;

inline constexpr const char* CUSTOM_ROI_FILE = "json_files/roi_regions_custom_joinsim.json";
inline constexpr const char* CUSTOM_POINTS_FILE = "json_files/pixel_locs_custom_joinsim.json";

// A name that is not a key of location.
class location_missing_error : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
// No region captured for the element at the current custom size.
class not_captured_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A capture file that holds something the lookups cannot use; names the file.
class custom_file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const region_record& region(std::string_view name);  // or location_missing_error

// --- the test and the waits ---

// True when the best TM_CCOEFF_NORMED score of the element's template inside its region is
// strictly above threshold. check_template masks both images to bright coloured pixels
// first; check_template_no_bounds matches them as they are. Missing template image, or no
// region captured at a custom size: false. An unknown name throws before any capture.
bool check_template(const std::string& item, double threshold);
bool check_template_no_bounds(const std::string& item, double threshold);

// Unfiltered test; while it is false (sleep) or true (still open), pause 0.1 s, at most
// ceil(sleep_amount x 10) pauses; the answer is one final test's.
bool template_sleep_no_bounds(const std::string& item, double threshold, double sleep_amount);
bool window_still_open_no_bounds(const std::string& item, double threshold, double sleep_amount);

// The screen point at the centre of the best unfiltered match, whatever its score: region
// corner + best place + (template width div 2, height div 2). Prints the score, then
// "(x, y)". Nothing is caught: a custom size without a captured region, a missing image
// (after the capture) and a template larger than its region all throw.
std::pair<int, int> template_find(const std::string& item);

// --- custom window sizes ---

std::string res_key();  // "<W>x<H>" of the rejoin's measured window
// The parsed region file, read at the first call of the run: missing or invalid JSON is {}
// for the run, an empty text is {}; an unopenable or non-UTF-8 file throws and is read
// again next time.
std::shared_ptr<const common::json> _load_custom_roi();
// (x, y, width, height) in pixels of the captured fractions, halves to even. Throws
// not_captured_error for an absent or empty entry, custom_file_error for a file it cannot use.
cv::Rect _resolve_custom_roi(const std::string& name);
// One coordinate of a click point: the captured fraction of the width ("_x" names) or height,
// else the 2560x1440 value kept at its distance from the centre (x) or top (y), scaled by
// the height. Halves to even.
int custom_pixel_loc(const std::string& name, int default_1440);

// "source/join_sim/assets/icons<resolution>/<item>.png"
std::string template_path(const std::string& item);

namespace testing {
// Every later test of this element takes this score instead of capturing and matching; the
// region lookup and the threshold comparison stay the matcher's.
void set_score(const std::string& item, double score);
// Asked for the elements that have no set score; nothing: capture and match as usual.
using score_source = std::function<std::optional<double>(const std::string& item)>;
void set_score_source(score_source source);
void clear_scores();
int tests_made();  // tests run since the last clear_scores(), of every element
int tests_made(const std::string& item);
void forget_custom_files();  // both caches back to unset
}  // namespace testing

}  // namespace source::join_sim::source::utility::recon_utils
