#include "source/join_sim/source/crash/crash.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/paths.hpp"
#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "platform/process.hpp"
#include "platform/window.hpp"
#include "source/console_output.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/windows.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/w_handle.hpp"

namespace source::join_sim::source::crash::crash {
namespace {

namespace fs = std::filesystem;
using logs::logger::logger;

// The visible top-level windows, of any process, that carry a crash title.
std::vector<platform::HWND> crash_windows() {
    std::vector<platform::HWND> found;
    platform::EnumWindows(
        [&found](platform::HWND window, platform::LPARAM) {
            if (!platform::IsWindowVisible(window)) return platform::TRUE_;
            const std::string title = platform::window_title_utf8(window);
            if (std::find(CRASH_TITLES.begin(), CRASH_TITLES.end(), title) != CRASH_TITLES.end()) {
                found.push_back(window);
            }
            return platform::TRUE_;
        },
        0);
    return found;
}

// Crash windows a restart has already answered. A crash reporter of its own process outlives
// the game's end; counting its window again would end every rejoined game.
std::mutex answered_mutex;
std::set<platform::HWND> answered;

void forget_closed_windows() {
    std::erase_if(answered, [](platform::HWND window) { return !platform::IsWindow(window); });
}

// The name of the running process with this id, when there is one.
std::optional<std::string> process_name(platform::DWORD pid) {
    if (pid == 0) return std::nullopt;
    for (const auto& process : platform::list_processes()) {
        if (process.pid == pid) return process.name;
    }
    return std::nullopt;
}

// The running client's executable; a path that cannot be read counts as none found.
std::optional<fs::path> steam_client_path(const std::string& process_name) {
    try {
        return ::source::utility::local_player::path(process_name);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

bool detect_crash() {
    const auto windows = crash_windows();
    const std::lock_guard lock(answered_mutex);
    forget_closed_windows();
    return std::any_of(windows.begin(), windows.end(),
                       [](platform::HWND window) { return !answered.contains(window); });
}

void close_game() {
    platform::DWORD pid = 0;
    platform::GetWindowThreadProcessId(utility::windows::hwnd.load(), &pid);
    // The window's process alone, and only the game's: a stale handle or a window of another
    // program that the load-time lookup took must not cost that program its work.
    if (process_name(pid) != GAME_PROCESS) {
        logger.critical("process not found");
        return;
    }
    if (platform::terminate_process(pid, 1)) {
        logger.critical("game with pid " + std::to_string(pid) + " terminated");
        return;
    }
    switch (platform::last_process_error()) {
        case platform::process_error::no_such_process: logger.critical("process not found"); break;
        case platform::process_error::access_denied: logger.critical("no permissions to terminate"); break;
        default:
            logger.critical("error: the game's process " + std::to_string(pid) + " could not be terminated");
            break;
    }
}

void launch_game_with_steam() {
    const platform::steam_client client = platform::steam_client_form();
    const std::optional<fs::path> found = steam_client_path(client.process_name);
    ::source::console_output::print_line(found ? common::path_to_utf8(*found) : "None");
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) {
        logger.critical("steam exe not found at the expected location cannot relaunch game");
        return;
    }
    const std::string link = "steam://run/" + std::string(appid);
    if (client.launch == platform::steam_launch::waited_start) {
        if (!platform::start_and_wait(common::path_to_utf8(*found), {link})) {
            throw steam_start_error("the Steam client " + common::path_to_utf8(*found) + " could not be started with " + link);
        }
    } else if (!platform::open_uri(link)) {
        throw steam_start_error("the desktop did not hand " + link + " to the Steam client " + common::path_to_utf8(*found));
    }
    logger.critical("launching game with appid " + std::string(appid) + " via steam");
}

void re_open_game() {
    const auto acted_on = crash_windows();
    close_game();
    platform::sleep(AFTER_CLOSE_WAIT);
    launch_game_with_steam();
    utility::recon_utils::template_sleep_no_bounds(std::string(START_SCREEN), START_SCREEN_THRESHOLD, START_SCREEN_WAIT);
    platform::HWND window = utility::windows::find_window_by_title("ArkAscended");
    // The game's window goes by either title; the load-time rule takes the other one.
    if (window == 0) window = ::source::utility::w_handle::find_window_by_title("ArkAscended");
    utility::windows::hwnd = window;
    // Only the game's process is ended; a crash window of another one is asked to close. A
    // restart that failed on the way answered nothing: the next check restarts again.
    const std::lock_guard lock(answered_mutex);
    forget_closed_windows();
    for (const platform::HWND crashed : acted_on) {
        if (!platform::IsWindow(crashed)) continue;
        answered.insert(crashed);
        platform::PostMessageW(crashed, platform::WM_CLOSE, 0, 0);
    }
}

namespace testing {
void reset() {
    const std::lock_guard lock(answered_mutex);
    answered.clear();
}
}  // namespace testing

}  // namespace source::join_sim::source::crash::crash
