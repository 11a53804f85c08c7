#pragma once
// What the launcher writes when a file is missing, lacks an entry or a new record is made.
// The tables never change: callers copy them (the JSON store merges a file into a copy).
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

#include "common/json_store.hpp"
#include "constants/folder_layout.hpp"

namespace launcher {

// The 41 keys of the engine configuration, in the order every settings record keeps.
const common::json& DEFAULT_SETTINGS();
// onboarding_complete, always_on_top, theme; there is no compact_on_start entry.
const common::json& DEFAULT_APP_STATE();
// crop_right, crop_front, crop_left: 8 points [yaw, pitch, crouched] each, all crouched.
const common::json& DEFAULT_Y_TRAP_POINTS();
const common::json& DEFAULT_DEPOSIT_ANGLES();
const common::json& DEFAULT_POLYMER_MEGALAB();  // [yaw, pitch]

// Settings key to the example image shown beside its field, in order.
inline constexpr std::array<std::pair<std::string_view, fs::path folder_layout::*>, 5> SETTING_IMAGE_HELP{{
    {"iguanadon", &folder_layout::IGUANADON_EXAMPLE_IMAGE},
    {"bed_spawn", &folder_layout::RENDER_BED_EXAMPLE_IMAGE},
    {"grindables", &folder_layout::GRINDER_DROPOFF_EXAMPLE_IMAGE},
    {"drop_off", &folder_layout::GRINDER_DROPOFF_EXAMPLE_IMAGE},
    {"berry_station", &folder_layout::BERRY_STATION_EXAMPLE_IMAGE},
}};

}  // namespace launcher
