/*
 * Puts the character into the tek pod and gets it out again, judging success by icons on the
 * screen. Entering aims at the pod, holds Use until the radial menu shows, and lets go over the
 * lay-down entry; the pod's icon then sets render_flag. Leaving clears the flag and turns the
 * character back to the station's yaw. The flag decides whether entering does anything and which
 * way fast travel takes.
 */
#include "source/dudez_bot/render.hpp"

#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/strucutres/teleporter.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::dudez_bot::render {
namespace {

using source::logs::dudezlogs::logger;
namespace template_ = source::utility::template_;
namespace utils = source::utility::utils;
namespace player_state = source::ASA::player::player_state;
using source::utility::variables::get_pixel_loc;

constexpr double AIM_AT_POD = 15;     // degrees below the station yaw's level
constexpr double MENU_WAIT = 1;       // x lag by the wait
constexpr double LAID_DOWN = 1;       // fixed, after letting go of Use on the lay-down entry
constexpr double SECOND_EXIT = 3;     // fixed, before the second Use that leaves the pod

double lag() { return settings::current().lag_offset; }
void pause(double seconds) { platform::sleep(seconds * lag()); }

bool radial_menu() { return template_::check_template_no_bounds("bed_radical", 0.6); }
bool pod_icon() { return template_::check_template_no_bounds("tek_pod_recovering", 0.7); }

// Starts from a zeroed view each time, so a repeated aim doesn't add another 15 degrees to the
// last one.
void face_the_pod() {
    utils::press_key("Run");
    utils::zero();
    utils::set_yaw(settings::current().station_yaw);
    utils::turn_down(AIM_AT_POD);
}

// One try to lie down. Use is held from the aim to the menu's answer and let go on every way.
void lie_down_once() {
    pause(0.5);
    face_the_pod();
    pause(0.3);
    // An optional lets the key be released and pressed again within one try, and its destructor
    // releases it if something throws.
    std::optional<utils::held_key> use;
    use.emplace("Use");
    // On a miss, Use is let go and the pod aimed at afresh before the second hold. When the menu
    // showed at once, the check below simply confirms it.
    if (!template_::template_await_true(radial_menu, MENU_WAIT)) {
        use.reset();
        pause(0.5);
        face_the_pod();
        pause(0.3);
        use.emplace("Use");
        pause(0.5);
    }
    if (template_::template_await_true(radial_menu, MENU_WAIT)) {
        pause(0.2);
        // The pointer must be on the entry before Use is let go, because the release is what picks
        // it.
        utility::windows::move_mouse(get_pixel_loc("radical_laydown_x"), get_pixel_loc("radical_laydown_y"));
        pause(0.5);
        use.reset();
        platform::sleep(LAID_DOWN);
    } else {
        use.reset();
    }
}

// Clears the flag however leave_tekpod ends.
struct flag_clearer {
    ~flag_clearer() { render_flag = false; }
};

}  // namespace

bool render_flag = false;

bool is_open() { return radial_menu(); }

// Loops until the pod's icon shows or the tries run out. With attempts = 3, tries 1 and 2 are
// plain and try 3 follows the implant death; with attempts = 1 the death comes before the first
// try.
void enter_tekpod(int attempts) {
    int count = 0;
    while (!render_flag) {
        if (attempts <= 0) {  // no try at all
            logger.error("we were unable to get into the tekpod after " + std::to_string(count) +
                         " attempts pausing execution to avoid unbreakable loops");
            return;
        }
        ++count;
        if (count == attempts) {
            logger.warning(std::to_string(count) +
                           " attempts however bot could not get into the render bed we are dieing and respawning to try "
                           "and fix this");
            ASA::player::player_inventory::implant_eat();
            player_state::check_state();
        }
        lie_down_once();
        // The icon alone proves the character is in, whatever the menu did; without it the state
        // check runs before the next try.
        if (pod_icon()) {
            logger.critical("bot is now in the render pod rendering the station after " + std::to_string(count) +
                            " attempts");
            render_flag = true;
            // The last aim looked 15 degrees down, but the tracked pitch starts again from level
            // once lying in the pod.
            utils::current_pitch = 0;
        } else {
            player_state::check_state();
            logger.error("we were unable to get into the tekpod on the " + std::to_string(count) +
                         " attempt retrying now");
        }
        if (!render_flag && count >= attempts) {
            logger.error("we were unable to get into the tekpod after " + std::to_string(count) +
                         " attempts pausing execution to avoid unbreakable loops");
            return;
        }
    }
}

void leave_tekpod() {
    // Declared first, so that it covers every step below, including one that throws.
    const flag_clearer clear_flag;
    player_state::reset_state();
    pause(0.2);
    utils::press_key("Use");
    pause(1);
    // The icon still showing means the first Use didn't work. Use is pressed again only then, as a
    // needless press could act on something else.
    if (pod_icon()) {
        platform::sleep(SECOND_EXIT);
        logger.warning("bot didnt leave the tekpod first try we are retrying now");
        utils::press_key("Use");
        pause(1);
    }
    // The tracked yaw is set to the direction the pod pushes the character out in; this has to
    // come before the turn to station_yaw.
    utils::current_yaw = settings::current().render_pushout;
    utils::set_yaw_and_pitch_zero(settings::current().station_yaw);
    pause(0.5);
}

// Leaving the pod needs no teleport, as the pod stands at the bed_spawn teleporter. Neither in the
// pod nor on a teleporter, it does nothing.
void fast_travel_to_render() {
    if (render_flag) {
        leave_tekpod();
    } else if (player_state::human.on_tp) {
        ASA::strucutres::teleporter::teleport_not_default(settings::current().bed_spawn);
    }
}

namespace testing {
void reset() { render_flag = false; }
}  // namespace testing

}  // namespace source::dudez_bot::render
