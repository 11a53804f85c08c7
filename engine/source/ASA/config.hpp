#pragma once
// The retry table of the game-level screen loops: how many tries each bounded loop gets. Plain
// constants, read at each use; every loop takes its limit as a parameter defaulting to these.
namespace source::ASA::config {

inline constexpr int inventory_open_attempts = 3;    // presses of an inventory's open key
inline constexpr int inventory_close_attempts = 3;   // clicks on an inventory's close button
inline constexpr int teleporter_open_attempts = 7;   // presses per pass; a recovery, then one more pass
inline constexpr int teleporter_close_attempts = 3;  // the teleporter screen and the bed screen
inline constexpr int tribelog_open_attempts = 100;
inline constexpr int tribelog_close_attempts = 3;
inline constexpr int suicide_attempts = 3;         // whole implant-suicide sequences
inline constexpr int console_open_attempts = 3;    // console-key presses per console use
inline constexpr int console_ccc_attempts = 6;     // attempts of one position read
inline constexpr int buff_open_attempts = 10;      // clicks that may bring up the buff list
inline constexpr bool up_arrow = false;            // recall a repeated command instead of pasting it

}  // namespace source::ASA::config
