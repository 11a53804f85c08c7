/*
 * Harvests crop plots by aiming the view at each one and running the same open, check, take, give
 * and close sequence on it. harvest_crop() handles the plot in view; the stack functions reach
 * plots by relative turns, and the group functions by yaw and pitch rows read from JSON. A failure
 * count shared by all of them lives for the whole run and triggers a forced recovery when it
 * reaches the limit. Game input goes through the visit seams, except for the crouched flag, which
 * is written directly.
 */
#include "source/dudez_bot/structures/crop_plots.hpp"

#include "common/truth.hpp"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "source/ASA/player/player_state.hpp"
#include "source/dudez_bot/visit_seams.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::dudez_bot::structures::crop_plots {
namespace {

using source::logs::dudezlogs::logger;
using common::json;
namespace player_state = ASA::player::player_state;

const visit_seams::services& call() { return visit_seams::current(); }
void wait(double base) { visit_seams::wait(base); }

// Returns to 0 when a plot is recognised or a recovery has run; otherwise it carries over from one
// group or station to the next.
int streak = 0;

// Stack pitches relative to a level view: the start, then plots 1 to 8.
constexpr std::array<double, 9> pitch_locations{0, -25, -12, -4, 4, -5.5, 1, 9, 17};

struct row {
    double yaw;
    double pitch;
    bool crouched;
};

// index serves the error text alone. Integers and decimals both pass; a string such as "90" is
// refused and not converted.
double angle(const json& value, std::size_t index) {
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        throw std::invalid_argument("crop plot row " + std::to_string(index) + ": " + value.dump() +
                                    " is not an angle in degrees");
    }
    return value.get<double>();
}

row row_of(const json& value, std::size_t index) {
    if (!value.is_array() || value.size() != 3) {
        throw std::invalid_argument("crop plot row " + std::to_string(index) + ": " + value.dump() +
                                    " is not [yaw, pitch, crouched]");
    }
    // The third value is judged by truthiness, so it need not be a JSON boolean.
    return {angle(value[0], index), angle(value[1], index), common::truthy(value[2])};
}

// Sets an absolute view instead of turning from the last one, so drift from earlier turns does not
// carry into the rows that follow.
void anchor_at(const row& target) {
    call().set_yaw(utility::utils::yaw_value(target.yaw));
    call().set_pitch(target.pitch);
    wait(0.3);
    player_state::human.crouched = false;  // the console read stood the character up
}

}  // namespace

int failure_streak() { return streak; }

// With attempts at 3, the first two unrecognised plots return failed with the streak at 1 and 2;
// the third forces the recovery, sets the streak to 0 and returns recovered. A recognised plot in
// between starts the count again.
harvest_result harvest_crop(int attempts) {
    call().inventory_open();
    if (!call().check_template("crop_plot", 0.7)) {
        ++streak;
        logger.warning("harvest_crop: inventory that opened isn't a crop plot - skipping this one (" +
                       std::to_string(streak) + "/" + std::to_string(attempts) + " consecutive)");
        // Closed before the recovery or the return, so the next step does not start with this
        // inventory open.
        call().inventory_close();
        if (streak >= attempts) {
            call().force_recovery(std::to_string(streak) + " consecutive crop plots failed to open");
            streak = 0;
            return harvest_result::recovered;
        }
        return harvest_result::failed;
    }
    streak = 0;
    call().search_in_object("y");
    if (call().inventory_first_slot("crop_seed_found", 0.7) || call().inventory_first_slot("crop_plant_found", 0.7)) {
        call().transfer_all_from();
    } else {
        logger.debug("harvest_crop: no seed/plant found in this crop plot yet - skipping the transfer");
    }
    // Runs even when the plot had nothing to take, so a plot without a find is still supplied.
    call().transfer_all_inventory();
    call().inventory_close();
    return harvest_result::harvested;
}

void harvest_stack() {
    call().crouch();
    for (std::size_t x = 0; x < 8; ++x) {
        // The difference of neighbouring entries is the turn, and a negative one looks up: the
        // first is 0 - (-25) = 25 down, the second -25 - (-12) = -13, so 13 up.
        call().turn_down(pitch_locations[x] - pitch_locations[x + 1]);
        // Plots 1 to 4 are taken crouched and 5 to 8 standing. Entry 5, at -5.5, is therefore
        // measured from the standing height, which is why the pitches start over there.
        if (x == 4) call().reset_crouch();
        wait(0.2);
        (void)harvest_crop();
        wait(0.3);
    }
    // The turns of a full stack add up to 17 above level; levelling here gives the next stack the
    // start its first turn assumes.
    call().set_pitch(0);
}

// Covers the starting facing and those 90 and 180 degrees to its right, and ends on the last one
// without turning back.
void harvest_3() {
    harvest_stack();
    call().turn_right(90);
    harvest_stack();
    call().turn_right(90);
    harvest_stack();
}

void harvest_group(const json& targets, bool anchor) {
    if (!targets.is_array()) throw std::invalid_argument("a crop plot group must be a list of rows, not " + targets.dump());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Rows are parsed as their turn comes, so the rows before a malformed one have already
        // been harvested when it throws.
        const row target = row_of(targets[i], i);
        if (i == 0 && anchor) {
            anchor_at(target);
            if (target.crouched) {
                call().crouch();
                wait(0.2);
            }
        } else {
            call().turn_to(target.yaw, target.pitch);
            wait(0.3);
        }
        const harvest_result result = harvest_crop();
        if (result == harvest_result::recovered) return;
        // A crouched plot gets one retry from a fresh anchor. Both tries count, so a plot failing
        // twice adds 2 to the streak and the retry itself can set off the recovery.
        if (result == harvest_result::failed && target.crouched) {
            logger.warning("harvest_group: crop plot failed while crouched - re-anchoring and re-crouching before retrying it");
            anchor_at(target);
            call().crouch();
            wait(0.2);
            if (harvest_crop() == harvest_result::recovered) return;
        }
        wait(0.3);
    }
}

// Each key is checked just before its group, so a record lacking "crop_left" throws after the
// right and front groups are done.
void harvest_trap_station(const json& trap_entry) {
    for (const std::string key : {"crop_right", "crop_front", "crop_left"}) {
        if (!trap_entry.is_object() || !trap_entry.contains(key)) {
            throw std::invalid_argument("the Y-trap station record has no \"" + key + "\"");
        }
        harvest_group(trap_entry.at(key), key == "crop_right");  // the later groups go on from its facing
    }
    call().press_key(call().get_input_settings("Run"));  // stands a crouched character up
    wait(0.2);
    player_state::human.crouched = false;
}

namespace testing {
void set_failure_streak(int value) { streak = value; }
}  // namespace testing

}  // namespace source::dudez_bot::structures::crop_plots
