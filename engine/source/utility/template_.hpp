#pragma once
// Screen vision: is an icon on screen, has a box the expected colour, wait until it shows.
// Every test looks at one named box of the game window, captured anew at each call.
// Failures (unknown region, region not captured for this window size, failed capture,
// missing template image) reach the caller as errors, never as a negative answer.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

#include "common/json_store.hpp"
#include "source/utility/screen.hpp"

namespace source::utility::template_ {

// --- region table, template catalogue, resolution scaling -------------------------------

// A box in pixels of a 2560x1440 game window at the desktop origin.
struct RoiRegion {
    int start_x = 0;
    int start_y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const RoiRegion&, const RoiRegion&) = default;
};

inline constexpr std::array<std::pair<std::string_view, RoiRegion>, 47> roi_region_rows{{
    {"bed_radical", {1120, 345, 250, 250}},
    {"beds_title", {100, 100, 740, 180}},
    {"console", {0, 1400, 50, 40}},
    {"crop_plot", {1100, 250, 310, 150}},
    {"crystal_in_hotbar", {750, 1250, 1060, 250}},
    {"death_regions", {100, 100, 700, 200}},
    {"dedi", {1100, 245, 355, 70}},
    {"vault", {1100, 245, 355, 150}},
    {"grinder", {1100, 245, 355, 70}},
    {"exit_resume", {550, 450, 1670, 880}},
    {"inventory", {200, 125, 360, 150}},
    {"ready_clicked_bed", {580, 250, 150, 1000}},
    {"seed_inv", {550, 450, 1670, 880}},
    {"slot_capped", {2240, 1314, 150, 100}},
    {"teleporter_title", {200, 135, 405, 185}},
    {"tribelog_check", {1150, 35, 150, 150}},
    {"waiting_inv", {2000, 100, 500, 250}},
    {"bed_icon", {800, 200, 1690, 1100}},
    {"teleporter_icon", {800, 200, 1690, 1100}},
    {"teleporter_icon_pressed", {800, 200, 1690, 1100}},
    {"first_slot", {220, 305, 130, 130}},
    {"grinder_storage_empty", {1419, 691, 133, 51}},
    {"player_stats", {1120, 240, 300, 900}},
    {"show_buff", {1200, 1150, 200, 50}},
    {"snow_owl_pellet", {200, 150, 600, 600}},
    {"orange", {705, 290, 1, 1}},
    {"chem_bench", {1100, 245, 355, 70}},
    {"indi_forge", {1100, 245, 355, 70}},
    {"access_inv", {550, 450, 1670, 880}},
    {"turn_off", {1200, 1160, 200, 40}},
    {"vault_full", {1420, 700, 150, 40}},
    {"search", {450, 1270, 120, 40}},
    {"item_locations", {0, 0, 150, 1440}},
    {"craft_all_option", {1720, 490, 200, 60}},
    {"craft_all_option_replicator", {1600, 490, 200, 60}},
    {"tek_pod_recovering", {2270, 1305, 110, 110}},
    {"polymer_disabled", {1610, 320, 112, 112}},
    {"cementing_disabled", {1734, 320, 112, 112}},
    {"craft_all_menu", {1713, 440, 200, 200}},
    {"cancel_queue", {1827, 913, 293, 60}},
    {"structure_first_slot", {1858, 320, 112, 112}},
    {"craft_all_menu_replicator", {1589, 440, 200, 200}},
    {"cancel_queue_replicator", {1827, 913, 293, 60}},
    {"structure_first_slot_replicator", {1734, 320, 112, 112}},
    {"crop_seed_found", {1600, 311, 131, 131}},
    {"crop_plant_found", {1600, 311, 131, 131}},
    {"bulk_confirm", {980, 930, 600, 88}},
}};

// The rows above by name; read-only.
extern const std::map<std::string, RoiRegion, std::less<>> roi_regions;

inline constexpr const char* CUSTOM_ROI_FILE = "json_files/roi_regions_custom.json";

// A name that is not a key of roi_regions.
class region_missing_error : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
// A region not captured for the current custom window size; names the capture page.
class region_not_captured_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A region that resolves to no pixels at all.
class region_empty_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A template or item name that would leave its icon folder.
class template_name_error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
// A template image that is missing or cannot be decoded; names the path.
class template_image_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table row, or region_missing_error.
const RoiRegion& region(std::string_view name);
// "<W>x<H>" of the measured window.
std::string res_key();
// The capture map, read from CUSTOM_ROI_FILE at the first call of the run.
std::shared_ptr<const common::json> _load_custom_roi();
// (x, y, width, height) in desktop pixels at the current custom size.
cv::Rect _resolve_custom_roi(const std::string& name);
// The table row at the current size: as stored at 1440, x0.75 truncated at 1080, captured
// fractions otherwise. Looks the name up in the table first at every size.
cv::Rect region_box(const std::string& name);
// "assets/icons<res>/<name>.png", or at 1080 and 1440 the captured image under
// "assets/icons<W>x<H>/" where the built-in folder has none.
std::string template_path(const std::string& name);
// The same rule under another folder (the rejoin's), for a window of this size.
std::string image_path(const std::string& assets_folder, const screen::resolution& size, int width, int height,
                       const std::string& name);

// --- template matcher -----------------------------------------------------------------

// Found when the best TM_CCOEFF_NORMED score is strictly above threshold.
bool check_template(const std::string& item, double threshold);
bool check_template_no_bounds(const std::string& item, double threshold, int dx = 0, int dy = 0);

// --- fixed-region icon detectors ------------------------------------------------------

bool teleport_icon(double threshold);
bool inventory_first_slot(const std::string& item, double threshold);
bool check_buffs(const std::string& buff, double threshold);

// --- pixel, colour and brightness detectors -------------------------------------------

double roi_brightness(const std::string& item);  // mean grey level 0..255
bool check_teleporter_orange();
bool white_flash();

// --- item locations ---------------------------------------------------------------------

struct item_match {
    bool found = false;
    cv::Point location;  // top-left of the best match, relative to the captured box
};
item_match item_counter(const std::string& item, double threshold);
// The match location, or nothing on a miss.
std::optional<cv::Point> return_location(const std::string& item, double threshold);
// The item_locations strip as a grey image, for several item_load calls.
cv::Mat item_save();
item_match item_load(const cv::Mat& gray_roi, const std::string& item, double threshold);

// --- console strips and their bounds file -----------------------------------------------

inline constexpr const char* CONSOLE_FILE = "json_files/console.json";

// The bounds file cannot be used; the engine cannot start without it.
class console_bounds_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The component's start: the capture map back to not loaded, the console bounds read from
// CONSOLE_FILE. Throws console_bounds_error on a missing or unusable file.
void load();
double upper_console_bound();  // throw console_bounds_error before load()
double lower_console_bound();

common::json get_file();    // parsed CONSOLE_FILE, or an empty array
common::json get_bounds();  // get_file()
// Rewrites CONSOLE_FILE; the loaded bounds stay until the next start.
void set_bounds(int lower_bound, int upper_bound);

cv::Mat console_strip_bottom();
cv::Mat console_strip_middle();
bool console_strip_check(const cv::Mat& roi);  // >= 80 % of grey levels within the bounds
bool check_both_strips();
bool check_if_same_colour(const cv::Mat& roi);  // 50 random samples all one level, within the bounds

// --- waits ------------------------------------------------------------------------------

// template_await_true(func, sleep_amount, args...) and template_await_false(...): poll func
// every 0.05 s for sleep_amount x lag_offset seconds; both return one last call's result.
void accept_bulk_confirm();

}  // namespace source::utility::template_

#include "source/utility/template_waits.hpp"
