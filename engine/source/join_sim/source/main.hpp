#pragma once
// The rejoin's entry, asked by the engine's disconnect check: whether a menu shows or the
// game has crashed, and the loop that brings the character back into the server. The loop
// has no limit: it restarts the game every 900 s without success and goes on. Its waits are
// plain seconds, never scaled by the lag setting.
#include <string>

#include "platform/types.hpp"

namespace source::join_sim::source::main {

inline constexpr double MENU_THRESHOLD = 0.7;
inline constexpr double RESTART_EVERY = 900;   // seconds without success
inline constexpr double AFTER_RESTART_WAIT = 5;
inline constexpr double BEFORE_ROUND_WAIT = 0.2;
inline constexpr double AFTER_ROUND_WAIT = 2;
inline constexpr double STEP_WAIT = 0.5;

// settings.server_number as it was when the package loaded; main_loop()'s server.
extern std::string server;

// Reads the server from the settings.
void load();

// The menu marker "escape" above 0.7; only when it is not seen, "escape_obscured".
bool is_menu();
// A crash window of the game is open.
bool is_crashed();

// One round. Without the menu marker: 0.5 s, "joined server" logged, and the joined check's
// answer. With it: the start screen, the join-game screen, the server list, the mods dialog
// and the failure dialogs, 0.5 s before, between and after them, and false.
bool join_round(const std::string& server);

// A crash at entry restarts the game first; without the menu marker then, the handle comes
// back at once. Otherwise rounds run until one finds the character in the world, with a
// restart at the first round start 900 s or more after the loop began or the last restart
// returned (monotonic clock). Returns the rejoin's window handle as it is at the end.
platform::HWND main_loop(const std::string& server);
platform::HWND main_loop();  // with the server read at load

namespace testing {
void reset();  // no server
}

}  // namespace source::join_sim::source::main
