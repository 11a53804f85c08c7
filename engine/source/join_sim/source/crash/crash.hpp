#pragma once
// The game's crash: its crash windows, the end of its process, its start again through the
// running Steam client, and the re-binding of the rejoin's window handle to the new window.
// Every record goes to "reconnect" at CRITICAL; no wait here is scaled by the lag setting.
#include <array>
#include <stdexcept>
#include <string_view>

namespace source::join_sim::source::crash::crash {

inline constexpr std::string_view appid = "2399830";
// The titles of the game's crash windows, each compared whole and with its letter case.
inline constexpr std::array<std::string_view, 2> CRASH_TITLES{
    "The UE-ShooterGame Game has crashed and will close", "Crash!"};
// The game's program: the only process close_game ends.
inline constexpr std::string_view GAME_PROCESS = "ArkAscended.exe";
inline constexpr std::string_view START_SCREEN = "join_last_session";
inline constexpr double START_SCREEN_THRESHOLD = 0.7;
inline constexpr double START_SCREEN_WAIT = 60;
inline constexpr double AFTER_CLOSE_WAIT = 10;

// The Steam client was found but the game's link could not be given to it. Not caught on the
// way out: it ends the restart, the rejoin and the disconnect check, and reaches the scheduler.
class steam_start_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True while a visible top-level window of any process has one of the crash titles, unless
// re_open_game already restarted the game for that window.
bool detect_crash();

// Ends, without waiting, the process that made the rejoin's window, when that process is the
// game's. Never raises: a window of no process or of another program is "process not found",
// a refusal "no permissions to terminate", any other failure "error: " and its text.
void close_game();

// Finds the running Steam client in the form this system has, prints its path (or "None")
// and gives it the game's link: on Windows a waited start of its executable with the link as
// the one argument, on Linux the desktop's link handler. Without a client, or without a file
// at its path, nothing is started. Throws steam_start_error when the start or hand-over fails.
void launch_game_with_steam();

// close_game, 10 s, launch_game_with_steam, up to 60 s for the start screen, then the
// rejoin's handle becomes the window titled "ArkAscended", else the first window the
// load-time rule takes, else 0. Each crash window open at the start is then asked to close
// and never causes another restart.
void re_open_game();

namespace testing {
void reset();  // no crash window answered
}

}  // namespace source::join_sim::source::crash::crash
