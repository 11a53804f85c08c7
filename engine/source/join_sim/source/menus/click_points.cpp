/*
 * Converts click points laid out for a 2560x1440 window to the current one. The key is looked up
 * first, so an unknown name throws at every window size, before the size is even read.
 */
#include "source/join_sim/source/menus/click_points.hpp"

#include <stdexcept>

#include "common/numbers.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/screen.hpp"

namespace source::join_sim::source::menus::click_points {

int get_pixel_loc(const table& buttons, std::string_view module, const std::string& location) {
    const auto it = buttons.find(location);
    if (it == buttons.end()) {
        throw std::out_of_range("join_sim " + std::string(module) + ".get_pixel_loc: '" + location +
                                "' is not a click point of its table");
    }
    const int value = it->second;
    const auto& resolution = utility::screen::screen_resolution();
    // 230 gives 172.5 and so 172, while 1426 gives 1069.5 and so 1070.
    if (resolution == 1080) return static_cast<int>(common::round_half_even_int(value * 0.75));
    if (!(resolution == 1440)) return utility::recon_utils::custom_pixel_loc(location, value);
    return value;
}

}  // namespace source::join_sim::source::menus::click_points
