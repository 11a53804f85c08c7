// The dedi stack passes: face each calibrated dedi of a group, crouch or stand, press Use.
#include "common/truth.hpp"
#include "platform/clock.hpp"
#include "source/dudez_bot/industry.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"

namespace source::dudez_bot::industry {
namespace {

using logs::dudezlogs::logger;

const industry_seams::services& svc() { return industry_seams::current(); }
// Every pause in this file is scaled by lag_offset: at 1.5, a 0.3 second wait lasts 0.45.
void wait(double seconds) { platform::sleep(seconds * settings::current().lag_offset); }

// An absent key gives an empty list, which ends in the "none calibrated" warning. A key stored as
// null is returned as null, and _deposit_stack() rejects it.
common::json stack_of(const char* key) {
    const common::json angles = polymer::load_polymer_angles();
    if (!angles.is_object()) {
        throw angle_table_error(settings::profile_path("polymer_angles") + ": the angles are not an object");
    }
    return angles.value(key, common::json::array());
}

}  // namespace

// Exactly three values are required, so a bare [yaw, pitch] pair throws. The index counts from 0
// but is reported from 1, matching the log lines of _deposit_stack().
stack_row read_row(const common::json& row, std::size_t index, const std::string& station_label) {
    if (!row.is_array() || row.size() != 3 || !row[0].is_number() || !row[1].is_number()) {
        throw angle_table_error(station_label + ": dedi #" + std::to_string(index + 1) +
                                " is not a row of [yaw, pitch, crouched]");
    }
    return {row[0].get<double>(), row[1].get<double>(), common::truthy(row[2])};
}

// Expects the camera to face the dedi already. The stance is settled, with a pause after any
// change, before Use is pressed.
void use_row(const stack_row& row) {
    wait(0.3);
    if (row.crouched) {
        svc().crouch();
        wait(0.2);
    } else if (svc().crouched()) {
        svc().reset_crouch();
        wait(0.2);
    }
    svc().press_key("Use");
    wait(0.3);
}

// Rows are read one at a time, so a malformed row throws after the dedis before it have been used.
void _deposit_stack(const common::json& targets, const std::string& station_label) {
    if (!targets.is_array()) throw angle_table_error(station_label + ": the dedis are not a list of rows");
    bool anchored = false;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const stack_row row = read_row(targets[i], i, station_label);
        // Both values must be 0 for a row to be skipped; yaw 0 with pitch -20 is a real position.
        if (row.yaw == 0 && row.pitch == 0) {
            logger.debug(station_label + ": dedi #" + std::to_string(i + 1) +
                         " still at its uncalibrated (0,0) default - skipping until it's set on the الزوايا page");
            continue;
        }
        // The anchor is the first calibrated row, which need not be the first row: with row 1 at
        // 0,0, row 2 takes this branch.
        if (!anchored) {
            // One console read corrects the tracked yaw; the other rows turn from it.
            svc().set_yaw(row.yaw);
            svc().set_pitch(row.pitch);
            anchored = true;
        } else {
            svc().turn_to(row.yaw, row.pitch);
        }
        use_row(row);
    }
    // Runs even when every row was skipped, so the pass ends with the crouch reset in either case.
    svc().reset_crouch();
    if (!anchored) {
        logger.warning(station_label +
                       ": none of its dedis are calibrated yet - nothing was deposited, calibrate at least one row on "
                       "the الزوايا page");
    }
}

void deposit_lab_dedis() { _deposit_stack(lab_dedi_angles(), "deposit_lab_dedis()"); }

void deposit_replicator_rear_stack() {
    _deposit_stack(stack_of("replicator_rear_dedi_stack"), "deposit_replicator_rear_stack()");
}

void deposit_tek_ceiling_stack() { _deposit_stack(stack_of("tek_ceiling_dedi_stack"), "deposit_tek_ceiling_stack()"); }

// Element and electronics share the rear stack, so one visit serves both and pulling the two does
// not deposit twice.
void deposit_extra_resources(const crafted_map& crafted) {
    const auto has = [&](const char* key) {
        // An item that was not pulled has no entry in the map, and that reads as false.
        const auto it = crafted.find(key);
        return it != crafted.end() && it->second;
    };
    if (has("element") || has("electronics")) deposit_replicator_rear_stack();
    if (has("tek ceiling")) deposit_tek_ceiling_stack();
}

}  // namespace source::dudez_bot::industry
