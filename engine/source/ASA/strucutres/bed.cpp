/*
 * Drives the bed screen by image tests and clicks, for a respawn and for a fast travel. Both ways
 * get the screen open, search the bed by name, wait for the ready marker, click spawn and sit out
 * the white flash. They then sleep a fixed time and open and close the tribe log, which holds them
 * until the world answers. Failures end the routine early without an exception from here, so
 * callers learn of them only from the log or the screen.
 */
#include "source/ASA/strucutres/bed.hpp"

#include <source_location>

#include "platform/clock.hpp"
#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/player/tribelog.hpp"
#include "source/dudez_bot/render.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::strucutres::bed {
namespace {

using source::logs::dudezlogs::logger;
namespace template_ = source::utility::template_;
namespace utils = source::utility::utils;
namespace windows = source::utility::windows;
namespace player_state = player::player_state;
using source::utility::variables::get_pixel_loc;

constexpr double SCREEN_WAIT = 5;  // for the bed screen after the implant
constexpr double OPEN_WAIT = 2;    // for the fast-travel screen after Use
constexpr double READY_WAIT = 3;
constexpr double FLASH_WAIT = 2;
constexpr double FLASH_GO_WAIT = 5;
constexpr double SPAWN_SETTLE = 10;       // fixed, after a respawn
constexpr double FAST_TRAVEL_SETTLE = 2;  // fixed, after a fast travel
constexpr double AIM_AT_BED = 80;         // degrees down at the bed under the character
constexpr double AIM_AT_RENDER_BED = 15;  // degrees down at the pod from its teleporter
constexpr int SEARCH_PASSES = 2;  // the field may not have focus yet for the first

double lag() { return settings::current().lag_offset; }
// Scales a pause by the lag setting: 0.2 with a lag of 1.5 sleeps 0.3 s. The settle times below go
// to platform::sleep directly and are not scaled.
void pause(double seconds) { platform::sleep(seconds * lag()); }
void click_point(const char* x, const char* y) { windows::click(get_pixel_loc(x), get_pixel_loc(y)); }

const char* NOT_READY = "the bed char tried spawning on is not in the ready state or cant be found exiting out of bed "
                        "screen now";

// Takes the caller's location so that the record carries the routine that was travelling, not this
// helper.
void name_the_screen(std::source_location where) {
    logger.debug(std::string("char is in the ") + (is_dead() ? "death screen" : "fast travel screen"), where);
}

// The ready marker, the spawn click and the flash; false when the bed was not ready.
bool spawn_at_selected(std::source_location where) {
    // The marker is the proof that the search found a usable bed; without it the spawn click is
    // skipped and the screen closed, and false tells the caller to leave out its settling and
    // tribe log steps.
    if (!template_::template_await_true(template_::check_teleporter_orange, READY_WAIT)) {
        logger.error(NOT_READY, where);
        close();
        return false;
    }
    click_point("spawn_button_x", "spawn_button_y");
    // The flash is waited for, not required: if none comes within the wait, the spawn still counts
    // as made and true is returned.
    if (template_::template_await_true(template_::white_flash, FLASH_WAIT)) {
        logger.debug("white flash detected waiting for up too 5 seconds", where);
        (void)template_::template_await_false(template_::white_flash, FLASH_GO_WAIT);
    }
    return true;
}

}  // namespace

bool is_open() { return template_::check_template("beds_title", 0.7); }
bool is_dead() { return template_::check_template("death_regions", 0.7); }

void close(int attempts) {
    int count = 0;
    while (is_open()) {
        // The test runs again after each click's pause, so a limit of 2 gives two clicks and an
        // error only when the screen still shows after the second.
        if (count >= attempts) {  // only with a limit of 0: no click at all
            logger.error("unable to close the bed after " + std::to_string(attempts) + " attempts");
            return;
        }
        ++count;
        logger.debug("trying to close the bed " + std::to_string(count) + " / " + std::to_string(attempts));
        click_point("back_button_tp_x", "back_button_tp_y");
        pause(0.2);
        if (count >= attempts) {
            // A last click that closed the screen is no failure.
            if (is_open()) logger.error("unable to close the bed after " + std::to_string(attempts) + " attempts");
            return;
        }
    }
}

void _select_bed_by_search(const std::string& bed_name) {
    // The search field sits at a different x on the death screen, so the form is settled once,
    // before typing starts.
    const char* field_x = is_dead() ? "search_bar_bed_dead_x" : "search_bar_bed_alive_x";
    for (int pass = 0; pass < SEARCH_PASSES; ++pass) {
        click_point(field_x, "search_bar_bed_y");
        pause(0.2);
        // Selecting the old text makes the second pass replace the name; without it a first pass
        // that worked would leave the name in the field twice.
        utils::ctrl_a();
        pause(0.1);
        utils::write(bed_name);
        pause(0.3);
    }
    click_point("first_bed_slot_x", "first_bed_slot_y");
}

void spawn_in(const std::string& bed_name) {
    // With a bed screen already showing, the character is either dead or at a bed, and the implant
    // is left out.
    if (!is_open()) player::player_inventory::implant_eat();
    if (!template_::template_await_true(is_open, SCREEN_WAIT)) {
        logger.error("spawn_in(): beds screen never opened after eating the implant - char may still be alive, stuck "
                     "mid-death-animation, or the screen just needs longer than 5 seconds to settle");
        return;
    }
    // Taken here so that the helpers' records name spawn_in.
    const auto here = std::source_location::current();
    name_the_screen(here);
    _select_bed_by_search(bed_name);
    if (!spawn_at_selected(here)) return;
    platform::sleep(SPAWN_SETTLE);
    player::tribelog::open();
    player::tribelog::close();
}

void fast_travel(const std::string& bed_name) {
    auto& human = player_state::human;
    // The bed marker is asked first, and only a character not on a bed takes the way through the
    // render bed. With neither marker set, Use is pressed with the present aim.
    if (human.on_bed) {
        pause(0.2);
        utils::turn_down(AIM_AT_BED);
    } else if (human.on_tp) {
        logger.debug("char is on a teleporter going to render bed to fast travel");
        dudez_bot::render::fast_travel_to_render();
        pause(0.2);
        utils::turn_down(AIM_AT_RENDER_BED);
    }
    pause(0.2);
    utils::press_key("Use");
    (void)template_::template_await_true(is_open, OPEN_WAIT);
    pause(0.2);
    // The result of the wait is dropped because this test, after one more pause, decides: no
    // screen means no search and no change to the marker below.
    if (!is_open()) return;
    const auto here = std::source_location::current();
    name_the_screen(here);
    _select_bed_by_search(bed_name);
    if (!spawn_at_selected(here)) return;
    // Set only once the spawn click was made; a bed that was not ready returns above and leaves
    // the marker untouched.
    human.is_on_bed();
    platform::sleep(FAST_TRAVEL_SETTLE);
    player::tribelog::open();
    player::tribelog::close();
}

}  // namespace source::ASA::strucutres::bed
