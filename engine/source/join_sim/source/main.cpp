/*
 * Brings the game from its menus back onto a server by repeating rounds of menu steps until a
 * round finds no menu marker and the success check agrees. A crash, or too long without success,
 * restarts the game, which also re-binds the shared window handle that the loop returns. load()
 * has to run before the overload without arguments, which uses the stored server.
 */
#include "source/join_sim/source/main.hpp"

#include "platform/clock.hpp"
#include "source/join_sim/source/crash/crash.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/menus/failure.hpp"
#include "source/join_sim/source/menus/join_game_menu.hpp"
#include "source/join_sim/source/menus/mod_menu.hpp"
#include "source/join_sim/source/menus/multiplayer_menu.hpp"
#include "source/join_sim/source/menus/start_menu.hpp"
#include "source/join_sim/source/menus/success.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/windows.hpp"
#include "source/settings.hpp"

namespace source::join_sim::source::main {
namespace {

using logs::logger::logger;
namespace recon_utils = utility::recon_utils;

}  // namespace

// Written once at load, before the input thread can run the loop.
std::string server;

void load() { server = ::source::settings::current().server_number; }

// Either marker is enough; the second is looked for only when the first is not found.
bool is_menu() {
    if (recon_utils::check_template_no_bounds("escape", MENU_THRESHOLD)) return true;
    return recon_utils::check_template_no_bounds("escape_obscured", MENU_THRESHOLD);
}

bool is_crashed() { return crash::crash::detect_crash(); }

bool join_round(const std::string& server) {
    if (!is_menu()) {
        platform::sleep(STEP_WAIT);
        logger.debug("joined server");
        return menus::success::joined_server();
    }
    platform::sleep(STEP_WAIT);
    menus::start_menu::click_start();
    platform::sleep(STEP_WAIT);
    menus::join_game_menu::click_join_game();
    platform::sleep(STEP_WAIT);
    menus::multiplayer_menu::join_server(server);
    platform::sleep(STEP_WAIT);
    menus::mod_menu::mod_menu_join();
    platform::sleep(STEP_WAIT);
    menus::failure::has_failure();
    platform::sleep(STEP_WAIT);
    // Whatever the last screen did, success is seen only by a round without the menu marker.
    return false;
}

// The crash check comes first, so the menu test looks at the restarted game. Without a menu on
// screen the handle is returned at once and no round runs.
platform::HWND main_loop(const std::string& server) {
    if (is_crashed()) crash::crash::re_open_game();
    if (!is_menu()) return utility::windows::hwnd.load();

    bool joined = false;
    // Counts from the loop's start or the last restart, not per round. It is tested only between
    // rounds, so it never cuts one short.
    double restart_clock = platform::monotonic();
    logger.debug("starting sim");
    while (!joined) {
        if (platform::monotonic() - restart_clock >= RESTART_EVERY) {
            crash::crash::re_open_game();
            // Reset before the sleep, so the wait after a restart counts towards the next
            // interval.
            restart_clock = platform::monotonic();
            platform::sleep(AFTER_RESTART_WAIT);
        }
        platform::sleep(BEFORE_ROUND_WAIT);
        joined = join_round(server);
        platform::sleep(AFTER_ROUND_WAIT);
    }
    logger.debug("stop sim");
    return utility::windows::hwnd.load();  // re-bound by a restart, read now
}

platform::HWND main_loop() { return main_loop(server); }

namespace testing {
void reset() { server.clear(); }
}  // namespace testing

}  // namespace source::join_sim::source::main
