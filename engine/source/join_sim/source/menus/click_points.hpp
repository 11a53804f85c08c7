#pragma once
// The one rule that turns a menu module's click-point table entry into a pixel of the
// current game window; every module's get_pixel_loc is this rule over its own table.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace source::join_sim::source::menus::click_points {

// Point name + "_x" / "_y" to a coordinate on a 2560x1440 window.
using table = std::map<std::string, int, std::less<>>;

// At 1920x1080 the value x 0.75, halves to even; at 2560x1440 the value; at any other size
// recon_utils.custom_pixel_loc of the name and the value. A key the table lacks throws,
// naming the key and the module.
int get_pixel_loc(const table& buttons, std::string_view module, const std::string& location);

}  // namespace source::join_sim::source::menus::click_points
