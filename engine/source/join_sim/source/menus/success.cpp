/*
 * Tests for the signs of being back in the server, the two that need no input first.
 */
#include "source/join_sim/source/menus/success.hpp"

#include "platform/clock.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/utils.hpp"

namespace source::join_sim::source::menus::success {

namespace recon_utils = utility::recon_utils;

bool bed_spawn() { return recon_utils::check_template_no_bounds("beds_title", 0.7); }
bool download() { return recon_utils::check_template_no_bounds("download", 0.7); }
bool logs() { return recon_utils::check_template_no_bounds("tribelog_check", 0.8); }

bool joined_server() {
    if (bed_spawn()) return true;
    if (download()) return true;
    // Reached only when both markers are absent, so neither of those screens gets the key.
    utility::utils::press_key("ShowTribeManager");
    platform::sleep(0.5);
    // One look without polling: the pause above is all the time the log has to appear.
    return logs();
}

}  // namespace source::join_sim::source::menus::success
