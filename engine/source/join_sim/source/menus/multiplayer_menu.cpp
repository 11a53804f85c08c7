/*
 * Drives the server list through one attempt per call: search, select the first row, then press
 * Join if its button shows. A counter shared by all calls records attempts that ended without the
 * button, and when it reaches the limit the list is left so that it can be entered afresh. Each
 * step tests the screen again, because the list can close or be covered between clicks.
 */
#include "source/join_sim/source/menus/multiplayer_menu.hpp"

#include "platform/clock.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/utils.hpp"
#include "source/join_sim/source/utility/windows.hpp"

namespace source::join_sim::source::menus::multiplayer_menu {
namespace {

namespace recon_utils = utility::recon_utils;
namespace windows = utility::windows;
using logs::logger::logger;

// Kept for the whole engine process: a successful rejoin and a game restart leave it as it is.
int _rounds_without_join = 0;

void click_point(const std::string& point) {
    const int x = get_pixel_loc(point + "_x");
    const int y = get_pixel_loc(point + "_y");
    windows::click(x, y);
}

}  // namespace

const click_points::table buttons = {
    {"search_x", 2230},  {"search_y", 260},  {"first_server_x", 2230}, {"first_server_y", 438},
    {"join_x", 2230},    {"join_y", 1260},   {"back_x", 230},          {"back_y", 1180},
    {"refresh_x", 1240}, {"refresh_y", 1250}, {"cancel_x", 1426},      {"cancel_y", 970},
    {"red_okay_x", 1270}, {"red_okay_y", 880}, {"mod_join_x", 700},    {"mod_join_y", 1250},
};

int get_pixel_loc(const std::string& location) {
    return click_points::get_pixel_loc(buttons, "multiplayer_menu", location);
}

bool is_open() { return recon_utils::check_template_no_bounds("multiplayer", 0.7); }
bool mod_menu() { return recon_utils::check_template_no_bounds("req_mods", 0.7); }
bool join_button() { return recon_utils::check_template_no_bounds("join_button", 0.75); }

void join_server(const std::string& server) {
    // Checked before the list itself, as the dialog lies over it. Returning here leaves the
    // counter as it was.
    if (mod_menu()) {
        logger.debug("mod menu open waiting");
        return;
    }
    if (!is_open()) return;
    logger.debug("joining server");
    search_bar_search(server);
    platform::sleep(0.5);
    click_point("first_server");
    platform::sleep(0.5);
    // Looked at again after the search and the row click; a list that has closed meanwhile counts
    // as a round without Join too.
    if (is_open() && join_button()) {
        // The click alone resets the count; whether the join succeeds is not known here.
        _rounds_without_join = 0;
        click_point("join");
        return;
    }
    ++_rounds_without_join;
    // With a limit of 8, seven rounds in a row only raise the count; the eighth backs out.
    if (_rounds_without_join >= STUCK_ROUNDS) {
        logger.debug("no Join button for " + std::to_string(_rounds_without_join) +
                     " rounds (stuck on waiting to join) - backing out of the server list to reset it");
        // Cleared before leaving, so the count starts over even if exit_menu() finds the list
        // already closed and clicks nothing.
        _rounds_without_join = 0;
        exit_menu();
    }
}

void search_bar_search(const std::string& server) {
    if (!is_open()) return;
    const int x = get_pixel_loc("search_x");
    const int y = get_pixel_loc("search_y");
    windows::move_mouse(x, y);
    click_point("search");
    click_point("search");
    platform::sleep(0.2);
    // Selects what an earlier round left in the box, so the typed name replaces it instead of
    // being added to it.
    utility::utils::ctrl_a();
    platform::sleep(0.2);
    utility::utils::write(server);
}

void exit_menu() {
    if (!is_open()) return;
    click_point("back");
    recon_utils::window_still_open_no_bounds("multiplayer", 0.7, 1);
}

int rounds_without_join() { return _rounds_without_join; }

namespace testing {
void set_rounds_without_join(int rounds) { _rounds_without_join = rounds; }
}  // namespace testing

}  // namespace source::join_sim::source::menus::multiplayer_menu
