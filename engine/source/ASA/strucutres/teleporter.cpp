/*
 * Carries the character from one teleporter to another through the teleporter screen. Both public
 * overloads feed one route, which faces a known yaw, gets onto a teleporter if need be, opens the
 * screen, searches the name and spawns. The route relies on the shared character record to know
 * where it stands and on the tribe log to wait for the world. It ends by undoing the downward aim
 * and turning to the station's yaw.
 */
#include "source/ASA/strucutres/teleporter.hpp"

#include <functional>
#include <source_location>
#include <stdexcept>

#include "common/text.hpp"
#include "platform/clock.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/player/tribelog.hpp"
#include "source/ASA/strucutres/bed.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::strucutres::teleporter {
namespace {

using source::logs::dudezlogs::logger;
namespace template_ = source::utility::template_;
namespace utils = source::utility::utils;
namespace windows = source::utility::windows;
namespace player_state = player::player_state;
using source::utility::variables::get_pixel_loc;

constexpr double AIM_DOWN = 80;  // degrees: looking down at the teleporter under the character
constexpr double ICON_THRESHOLD = 0.55;
constexpr double OPEN_WAIT = 2;
constexpr double ICON_WAIT = 10;
constexpr double READY_WAIT = 3;
constexpr double FLASH_WAIT = 2;
constexpr double FLASH_GO_WAIT = 5;
constexpr double ARRIVAL_SETTLE = 0.2;  // fixed: the two sleeps that end a teleport

double lag() { return settings::current().lag_offset; }
void pause(double seconds) { platform::sleep(seconds * lag()); }

// The placeholder text shows while the search field is empty, so its absence is read as the name
// having been typed.
bool placeholder_shown() { return template_::check_template_no_bounds("search", 0.7); }
bool icons_shown() { return template_::teleport_icon(ICON_THRESHOLD); }

void click_point(const char* x, const char* y) { windows::click(get_pixel_loc(x), get_pixel_loc(y)); }

// Step 9: the name into the search field, at most three typings.
void type_destination(const std::string& name, std::source_location where) {
    int typings = 0;
    while (placeholder_shown()) {
        ++typings;
        click_point("search_bar_bed_alive_x", "search_bar_bed_y");
        // Replaces whatever an earlier typing left, so a retry does not add the name to it.
        utils::ctrl_a();
        utils::write(name);
        pause(0.2);
        // With NAME_TYPINGS at 3, the third typing is followed by a pause and one last look; if
        // the placeholder is still there the route goes on after the error record.
        if (typings >= NAME_TYPINGS) {
            // A last typing that took is no failure.
            if (placeholder_shown()) logger.error("search still detected likely did type anything", where);
            return;
        }
    }
}

void spawn_at_selected(std::source_location where) {
    // The first entry is clicked again before the spawn button, with a pause so the screen can
    // take the selection.
    pause(0.2);
    click_point("first_bed_slot_x", "first_bed_slot_y");
    pause(0.2);
    click_point("spawn_button_x", "spawn_button_y");
    // A flash that never shows is no failure; the tribe log below does the waiting for the world
    // in either case.
    if (template_::template_await_true(template_::white_flash, FLASH_WAIT)) {
        logger.debug("white flash detected waiting for up too 5 seconds", where);
        (void)template_::template_await_false(template_::white_flash, FLASH_GO_WAIT);
    }
    player::tribelog::open();
    player::tribelog::close();
}

}  // namespace

bool is_open() { return template_::check_template("teleporter_title", 0.7); }

// With a limit of 3 this makes up to three presses, one forced recovery and three more presses,
// six in all, before it gives up. Giving up is only logged, so callers test is_open afterwards.
void open(int attempts) {
    int count = 0;
    bool recovered = false;
    while (!is_open()) {
        // A limit of 0 or less leaves before any press and before a recovery could be forced.
        if (attempts <= 0) {
            logger.error("unable to open up the teleporter even after a suicide/respawn recovery - giving up");
            return;
        }
        ++count;
        logger.debug("trying to open teleporter " + std::to_string(count) + " / " + std::to_string(attempts));
        utils::press_key("Use");
        if (template_::template_await_true(is_open, OPEN_WAIT)) {
            logger.debug("teleporter opened");
            return;
        }
        logger.warning("teleporter didnt open retrying now");
        // A miss may come from the character's state or from its aim, so both are put right before
        // the next press. Levelling first gives the 80 degrees down a known starting point;
        // otherwise the turns of several misses would add up.
        player_state::check_state();
        utils::pitch_zero();
        utils::turn_down(AIM_DOWN);
        pause(0.2);
        if (count >= attempts) {
            if (recovered) {
                logger.error("unable to open up the teleporter even after a suicide/respawn recovery - giving up");
                return;
            }
            // The count starts again for the second round while the flag stays set, which is what
            // limits a call to one recovery.
            player_state::force_recovery("unable to open up the teleporter after " + std::to_string(count) + " attempts");
            recovered = true;
            count = 0;
        }
    }
}

void close(int attempts) {
    int count = 0;
    while (is_open()) {
        if (count >= attempts) {  // only with a limit of 0: no click at all
            logger.error("unable to close the teleporter after " + std::to_string(attempts) + " attempts");
            return;
        }
        ++count;
        logger.debug("trying to close the teleporter " + std::to_string(count) + " / " + std::to_string(attempts));
        click_point("back_button_tp_x", "back_button_tp_y");
        pause(0.2);
        // The screen gets its pause and one more look after the last click, so only a screen that
        // still shows is reported.
        if (count >= attempts) {
            // A last click that closed the screen is no failure.
            if (is_open()) logger.error("unable to close the teleporter after " + std::to_string(attempts) + " attempts");
            return;
        }
    }
}

namespace route {

// The record is taken after the way from a bed: the facing and that way come first.
void teleport_not_default(const std::function<stations::custom_stations::station_metadata()>& take_record) {
    // The default yaw gives every trip the same starting direction, whatever way the character
    // faced before.
    utils::set_yaw_and_pitch_zero(settings::current().station_yaw);
    pause(0.2);
    // The marker in the character record decides, not a look at the screen. Without it the route
    // aims at the bed underfoot and fast travels to bed_spawn, so that the Use press below meets a
    // teleporter.
    if (!player_state::human.on_tp) {
        pause(0.2);
        utils::turn_down(AIM_DOWN);
        pause(0.3);
        bed::fast_travel(settings::current().bed_spawn);
        pause(0.2);
    }
    // For a trip by name this reads the station file, so a station_file_error leaves from here,
    // with any bed travel already done but the teleporter screen not yet opened.
    const auto record = take_record();
    const std::string name = record.name.value_or("");
    pause(0.3);
    utils::turn_down(AIM_DOWN);
    pause(0.3);
    open();
    pause(0.2);
    // open returns nothing, so its success is asked here; on failure the route stops with no
    // exception and the marker below is not set.
    if (!is_open()) return;
    // An open teleporter screen shows that the character stands at one, so the marker is set
    // before the jump and holds even if no spawn follows.
    player_state::human.is_on_tp();

    // The icons may load after the screen itself. A wait that runs out does not stop the route:
    // the time is logged and the search goes ahead.
    if (!icons_shown()) {
        const double noted = platform::time_now();
        logger.debug("teleport icons are not on the teleport screen waiting for up to 10 seconds for them to appear");
        (void)template_::template_await_true(icons_shown, ICON_WAIT);
        logger.debug("time taken for teleporter icon to appear : " + common::float_text(platform::time_now() - noted));
    }
    const auto here = std::source_location::current();
    type_destination(name, here);
    click_point("first_bed_slot_x", "first_bed_slot_y");
    pause(0.3);
    // No ready marker is taken to mean that the destination is the teleporter underfoot. The
    // screen is closed and the steps below still run, so the character ends facing the station's
    // yaw either way.
    if (template_::template_await_true(template_::check_teleporter_orange, READY_WAIT)) {
        spawn_at_selected(here);
    } else {
        logger.warning("orange pixel for teleporter ready not found likely already on the tp we are just exiting the tp "
                       "treating it as the tp we should be on");
        close();
    }
    pause(0.5);
    // In singleplayer the tracked pitch is set to 0 and the downward turn made anew, so that the
    // turn up below cancels it: 0, 80 down, back to 0.
    if (settings::current().singleplayer) {
        utils::current_pitch = 0;
        utils::turn_down(AIM_DOWN);
        platform::sleep(ARRIVAL_SETTLE);
    }
    utils::turn_up(AIM_DOWN);
    platform::sleep(ARRIVAL_SETTLE);
    // Records from the lookup have a yaw, default ones included; only a record handed in by a
    // caller can lack it, and that shows here, after the trip is made.
    if (!record.yaw) throw std::invalid_argument("the station record of " + name + " has no yaw to face");
    utils::set_yaw_and_pitch_zero(*record.yaw);
}

}  // namespace route

void teleport_not_default(const std::string& teleporter_name) {
    // Capturing by reference holds because the route calls the function before it returns and
    // keeps no copy.
    route::teleport_not_default([&] { return stations::custom_stations::get_station_metadata(teleporter_name); });
}

void teleport_not_default(const stations::custom_stations::station_metadata& record) {
    // No file is read on this path: the caller's record is copied when the route asks for it, with
    // its own yaw and coordinates.
    route::teleport_not_default([&] { return record; });
}

}  // namespace source::ASA::strucutres::teleporter
