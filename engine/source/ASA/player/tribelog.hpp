#pragma once
// The tribe log screen. Pressing its key until it shows is the travel routines' wait for the
// world after a spawn or a teleport.
#include "source/ASA/config.hpp"

namespace source::ASA::player::tribelog {

bool is_open();  // template "tribelog_check" above 0.8, without colour bounds
// Presses ShowTribeManager until the screen shows, with a fixed 0.1 s after each press.
void open(int attempts = config::tribelog_open_attempts);
// Clicks the close button until the screen goes; a close that fails at the limit runs the
// state check.
void close(int attempts = config::tribelog_close_attempts);

}  // namespace source::ASA::player::tribelog
