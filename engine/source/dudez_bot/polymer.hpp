#pragma once
// The industry trip and its crafting engine: the trip itself (the megalabs, the replicator
// and their deposits), pulling finished stacks, queuing Craft All rounds, the slot icon
// search, the result-grid count and the polymer angles file. Every wait is its base time
// times settings.lag_offset. Nothing here catches an error: a failing service ends the trip
// and reaches the scheduler.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/json_store.hpp"
#include "source/dudez_bot/config.hpp"

namespace source::dudez_bot::polymer {

// A template can be used at this window size: it has a region here and its image exists.
bool _tmpl_available(const std::string& name);

// --- constants ----------------------------------------------------------------------------
inline constexpr std::int64_t CRAFT_QUEUE_TARGET = 1000;  // items queued per product and visit
inline constexpr int MAX_CRAFT_ROUNDS = 3;                // Craft All clicks without a target
inline constexpr std::optional<double> EMPTY_SLOT_MAX_BRIGHTNESS = 40.0;  // nothing: no check
inline constexpr double ITEM_BG_MAX_STD = 3.0;
inline constexpr double ITEM_ICON_MIN_STD = 12.0;
inline constexpr double SLOT_ICON_THRESHOLD = 0.88;
inline constexpr double ENGRAM_BG_MIN_STD = 6.0;

// --- angles file --------------------------------------------------------------------------
// The polymer angles profile file, read anew at every call. Blank: an empty object. Missing or
// not JSON: one ERROR and an empty object. A file that cannot be read at all throws.
common::json load_polymer_angles();

// --- vision of the crafting panel ---------------------------------------------------------
// The centre of the engram slot of the 6 x 4 result grid showing the icon, or nothing.
std::optional<std::pair<int, int>> _find_slot_by_icon(const std::string& icon_name, int first_x, int first_y);
// Crafted item stacks in the result grid; parks the cursor 250 px above the first slot first.
int _count_result_items(const std::string& suffix = "", int cols = 5, int rows = 3);

// --- pulling and crafting -----------------------------------------------------------------
// Takes the finished stacks of `item` out of the open station. False when there were none
// (or, verifying, when the first slot stayed occupied three times).
bool pull_and_verify(const std::string& item, const std::string& suffix = "", bool verify = true);

// craft_by_key's parameters after the search term, in their order, with their defaults.
struct craft_options {
    std::string station = "megalab";
    std::optional<std::string> disabled_template{};
    double disabled_threshold = 0.5;
    std::optional<double> disabled_max_brightness{};  // set: the brightness form
    std::optional<std::string> slot_icon{};
    std::optional<std::int64_t> queue_target{};  // non-zero: target mode
};
// Queues Craft All rounds of the item at the open station; true when anything was queued.
bool craft_by_key(const std::string& item_search_term, const craft_options& options = {});
bool _wait_queue_done(const std::string& item, const std::string& suffix = "");
void _park_mouse();
void _dismiss_menu();

// --- the trip -----------------------------------------------------------------------------
bool megalabs_needed();  // the cementing paste or element shard toggle is on
void craft_and_deposit(int attempts = config::craft_station_attempts);
bool _megalab_visit(const std::string& side, double megalab_yaw, double megalab_pitch, bool cement_enabled,
                    int attempts = config::craft_station_attempts);
void _drop_own_inventory();
// The three polymer dedis beside the replicator: every row faced, the first one anchoring.
void deposit_polymer_stack();

}  // namespace source::dudez_bot::polymer
