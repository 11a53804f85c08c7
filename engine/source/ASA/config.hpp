#pragma once
// The retry table: how many tries each bounded loop of the automation gets. Plain constants,
// read at each use; loops take their limit as a parameter defaulting to these.
namespace source::ASA::config {

inline constexpr int console_open_attempts = 3;  // console-key presses per console use
inline constexpr int console_ccc_attempts = 6;   // attempts of one position read
inline constexpr bool up_arrow = false;          // recall a repeated command instead of pasting it
inline constexpr int buff_open_attempts = 10;    // clicks that may bring up the buff list

}  // namespace source::ASA::config
