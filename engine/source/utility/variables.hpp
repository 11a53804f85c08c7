#pragma once
// The click points: named coordinates of the game's buttons, fields and slots, stored at
// 2560x1440 and answered in pixels of the measured game window.
#include <map>
#include <string>
#include <string_view>

#include "common/json_store.hpp"

namespace source::utility::variables {

// Name to coordinate at 2560x1440. A name ending in "_x" is horizontal, every other vertical.
extern const std::map<std::string, int, std::less<>> data;

inline constexpr std::string_view CUSTOM_PIXEL_LOC_FILE = "json_files/pixel_locs_custom.json";

// The coordinate at the measured resolution: the table value at 2560x1440, three quarters of
// it at 1920x1080, and at any other size the captured fraction of the window's width or
// height; both scalings round halves to the even neighbour. Throws std::runtime_error for a
// point not captured at a custom size or not in the table.
int get_pixel_loc(std::string_view location);

// The custom file, read once per run; an empty object when it is missing, empty or not JSON.
// A file that exists but cannot be read throws, and is tried again next time.
const common::json& _load_custom_pixel_locs();

namespace testing {
void forget_custom_pixel_locs();
}

}  // namespace source::utility::variables
