#pragma once
// The four failure screens of a join: connection failed, server full, the red failure dialog
// and a server list without sessions. Each found one is dismissed; the last three also back
// out of the server list so a later round enters it afresh.
#include <string>

#include "source/join_sim/source/menus/click_points.hpp"

namespace source::join_sim::source::menus::failure {

extern const click_points::table buttons;  // the server list's sixteen values

int get_pixel_loc(const std::string& location);

bool is_connection_failed();
bool is_server_full();
bool is_red_fail();
bool no_sessions();
// Four checks in that order, each whatever the others found. Cancel and the server-full Back
// are posted; the red dialog's Okay and the Backs after it are real-cursor clicks.
void has_failure();

}  // namespace source::join_sim::source::menus::failure
