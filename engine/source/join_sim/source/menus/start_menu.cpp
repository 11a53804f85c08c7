/*
 * Gets past the start screen, first accepting a connection notice lying over it. The three screen
 * tests feed is_open(), which guards the clicks; the notices are then tested again one by one to
 * decide which need accepting.
 */
#include "source/join_sim/source/menus/start_menu.hpp"

#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/windows.hpp"

namespace source::join_sim::source::menus::start_menu {
namespace {

namespace recon_utils = utility::recon_utils;
using logs::logger::logger;

constexpr double THRESHOLD = 0.7;

void click_point(const std::string& point) {
    const int x = get_pixel_loc(point + "_x");
    const int y = get_pixel_loc(point + "_y");
    utility::windows::click(x, y);
}

}  // namespace

const click_points::table buttons = {
    {"accept_x", 1255}, {"accept_y", 980}, {"join_last_session_x", 1250},
    {"join_last_session_y", 1260}, {"start_x", 1270}, {"start_y", 1150},
};

int get_pixel_loc(const std::string& location) { return click_points::get_pixel_loc(buttons, "start_menu", location); }

bool is_disconnected() { return recon_utils::check_template_no_bounds("connection_timeout", THRESHOLD); }

bool is_network_failure() { return recon_utils::check_template_no_bounds("network_failure", THRESHOLD); }

bool is_open() {
    // The notices are tested only when the button is not found, as they can hide it.
    return recon_utils::check_template("join_last_session", THRESHOLD) || is_disconnected() || is_network_failure();
}

void click_start() {
    if (!is_open()) return;
    if (is_disconnected()) {
        click_point("accept");
        recon_utils::window_still_open_no_bounds("accept", THRESHOLD, 1);
    }
    // A separate test rather than an else, so both notices can be accepted in one call.
    if (is_network_failure()) {
        click_point("accept");
        recon_utils::window_still_open_no_bounds("network_failure", THRESHOLD, 1);
    }
    logger.debug("clicking start");
    // Sent even when no notice was found above.
    click_point("accept");
    click_point("start");
    // This wait uses the unfiltered test, unlike the filtered one in is_open().
    recon_utils::window_still_open_no_bounds("join_last_session", THRESHOLD, 1);
}

}  // namespace source::join_sim::source::menus::start_menu
