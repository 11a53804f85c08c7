/*
 * Takes the process from DPI setup through the settings to one of two modes, and turns the
 * exceptions it catches into exit code 1. With Discord off, the steps of automation_layer() run in
 * order on this thread before task_manager::main() takes over; with it on, control passes to
 * discord_start. Settings load first because the mode and the token to hide in a Discord failure
 * come from them. The reason given to set_unreachable_desktop() is read only by the desktop step,
 * so it must be set before that step runs.
 */
#include "source/start_up.hpp"

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/clock.hpp"
#include "platform/error_text.hpp"
#include "platform/window.hpp"
#include "discord/errors.hpp"
#include "source/console_output.hpp"
#include "source/core_seams.hpp"
#include "source/discord_start.hpp"
#include "source/escalated_error.hpp"
#include "source/join_sim/join_sim.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/task_manager.hpp"
#include "source/utility/template_.hpp"

namespace source::start_up {
namespace {

constexpr double START_GRACE = 5.0;  // the same grace as /start gives, to bring the game to the front

void fail_start(const std::string& message) { console_output::print_line("ERROR:" + message, true); }

std::string unreachable_desktop;

// An empty reason lets the step pass. Its place in the list makes a missing desktop fail before
// the wait for the game window.
void require_desktop() {
    if (!unreachable_desktop.empty()) throw std::runtime_error(unreachable_desktop);
}

}  // namespace

const std::vector<load_step>& automation_layer() {
    static const std::vector<load_step> steps{
        {"the engine log", &logs::dudezlogs::load},
        {"the desktop", &require_desktop},
        {"the game window", &core_seams::wait_for_game_window},
        {"the console bounds", &utility::template_::load},
        {"the game rejoin", &join_sim::load},
    };
    return steps;
}

// A step that throws leaves the later ones unrun, and the exception goes on to the caller.
void load_automation_layer() {
    for (const auto& step : automation_layer()) step.load();
}

void run_without_discord() {
    load_automation_layer();
    console_output::print_line("discord is disabled in the settings - starting the bot directly, no /start needed", true);
    platform::sleep(START_GRACE);
    task_manager::main();
}

void set_unreachable_desktop(std::string reason) { unreachable_desktop = std::move(reason); }

int start() {
    // Sizes and coordinates are physical pixels from here on, before the game window is measured.
    platform::SetProcessDPIAware();
    try {
        settings::load();
    } catch (const settings::settings_error& e) {
        console_output::print_error_line("ERROR:" + e.kind() + ": " + e.what());
        return 1;
    } catch (const std::exception& e) {
        console_output::print_error_line(std::string("ERROR:the settings could not be loaded: ") +
                                         platform::exception_text(e));
        return 1;
    }
    if (!settings::current().discord_enabled) {
        try {
            run_without_discord();
            // Reached only when task_manager::main() returns, that is, when it refused a duplicate
            // start.
            return 0;
        } catch (const std::exception& e) {
            fail_start(platform::exception_text(e));
            return 1;
        } catch (const escalated_error& e) {
            fail_start(e.what());
            return 1;
        }
    }
    try {
        discord_start::run_with_discord();
        return 0;
    } catch (const std::exception& e) {
        // The exception's text could quote the token, so it goes through hide_secret before it is
        // printed.
        fail_start(discord::hide_secret(platform::exception_text(e), settings::current().discord_api_key));
        console_output::print_line(discord_start::API_KEY_HINT, true);
        return 1;
    }
}

}  // namespace source::start_up
