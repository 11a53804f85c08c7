/*
 * Confirms the required-mods dialog when it shows; without it the call does nothing, so it can run
 * in every round.
 */
#include "source/join_sim/source/menus/mod_menu.hpp"

#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/windows.hpp"

namespace source::join_sim::source::menus::mod_menu {

namespace recon_utils = utility::recon_utils;
using logs::logger::logger;

const click_points::table buttons = {{"mod_join_x", 700}, {"mod_join_y", 1250}};

int get_pixel_loc(const std::string& location) { return click_points::get_pixel_loc(buttons, "mod_menu", location); }

bool is_open() { return recon_utils::check_template_no_bounds("req_mods", 0.7); }

void mod_menu_join() {
    if (!is_open()) return;
    logger.debug("mod menu click");
    // At 1920x1080 the point (700, 1250) becomes (525, 938).
    const int x = get_pixel_loc("mod_join_x");
    const int y = get_pixel_loc("mod_join_y");
    utility::windows::click(x, y);
    // The answer is dropped: a dialog still open after a second is left to a later call.
    recon_utils::window_still_open_no_bounds("req_mods", 0.7, 1);
}

}  // namespace source::join_sim::source::menus::mod_menu
