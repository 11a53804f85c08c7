/*
 * Looks for four failure screens one after another and clicks each one it finds away. Every test
 * takes its own look at the screen, so a dialog that appears while an earlier one is being handled
 * can still be caught in the same call. Points come from the table through the shared scaling rule
 * and go out either as window clicks or as real-cursor clicks.
 */
#include "source/join_sim/source/menus/failure.hpp"

#include "platform/clock.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/windows.hpp"

namespace source::join_sim::source::menus::failure {
namespace {

namespace recon_utils = utility::recon_utils;
namespace windows = utility::windows;
using logs::logger::logger;

constexpr double THRESHOLD = 0.7;
// Upper bound in seconds: the wait ends as soon as the dialog's template is no longer found.
constexpr double CLOSE_WAIT = 2;

void posted_click(const std::string& point) {
    const int x = get_pixel_loc(point + "_x");
    const int y = get_pixel_loc(point + "_y");
    windows::click(x, y);
}

void cursor_click(const std::string& point) {
    const int x = get_pixel_loc(point + "_x");
    const int y = get_pixel_loc(point + "_y");
    windows::cursor_click(x, y);
}

}  // namespace

// At 1920x1080 cancel's (1426, 970) becomes (1070, 728), since 1069.5 and 727.5 both round to the
// even neighbour.
const click_points::table buttons = {
    {"cancel_x", 1426},       {"cancel_y", 970},       {"back_x", 230},         {"back_y", 1180},
    {"red_okay_x", 1270},     {"red_okay_y", 880},     {"search_x", 2230},      {"search_y", 260},
    {"first_server_x", 2230}, {"first_server_y", 438}, {"join_x", 2230},        {"join_y", 1260},
    {"refresh_x", 1240},      {"refresh_y", 1250},     {"mod_join_x", 700},     {"mod_join_y", 1250},
};

int get_pixel_loc(const std::string& location) { return click_points::get_pixel_loc(buttons, "failure", location); }

bool is_connection_failed() { return recon_utils::check_template_no_bounds("connection_failed", THRESHOLD); }
bool is_server_full() { return recon_utils::check_template_no_bounds("server_full", THRESHOLD); }
bool is_red_fail() { return recon_utils::check_template_no_bounds("red_fail", THRESHOLD); }
bool no_sessions() { return recon_utils::check_template_no_bounds("no_session", THRESHOLD); }

void has_failure() {
    if (is_connection_failed()) {
        logger.debug("connection failed dialog - cancelling and retrying the join");
        posted_click("cancel");
        recon_utils::window_still_open_no_bounds("connection_failed", THRESHOLD, CLOSE_WAIT);
        platform::sleep(1);
    }
    if (is_server_full()) {
        logger.debug("server full");
        posted_click("cancel");
        // The answer of this wait is dropped, so Back is clicked below even when the dialog is
        // still there after the two seconds.
        recon_utils::window_still_open_no_bounds("server_full", THRESHOLD, CLOSE_WAIT);
        platform::sleep(1);
        posted_click("back");
    }
    // These two are pressed with the real cursor: the click lands on whatever is in front there.
    if (is_red_fail()) {
        logger.debug("red fail");
        platform::sleep(1);
        // Okay has to come before Back, because the dialog stands in front of the list until it is
        // dismissed.
        cursor_click("red_okay");
        recon_utils::window_still_open_no_bounds("red_fail", THRESHOLD, CLOSE_WAIT);
        platform::sleep(1);
        cursor_click("back");
    }
    // There is no dialog to close here, so Back alone leaves the list, with a pause on both sides
    // of the click.
    if (no_sessions()) {
        logger.debug("no sessions found");
        platform::sleep(1);
        cursor_click("back");
        platform::sleep(1);
    }
}

}  // namespace source::join_sim::source::menus::failure
