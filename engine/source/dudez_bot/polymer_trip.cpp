// The industry trip: the lab's two megalabs and their dedis, then the replicator, its
// polymer dedis and the extras' dedis. Each product only while its toggle is on.
#include <functional>
#include <source_location>

#include "platform/clock.hpp"
#include "source/dudez_bot/industry.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/station_open.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::dudez_bot::polymer {
namespace {

using logs::dudezlogs::logger;

const industry_seams::services& svc() { return industry_seams::current(); }
const settings::record& toggles() { return settings::current(); }
// Stretches a pause by the lag_offset in force at the moment of the call: at 1.5, wait(0.2) sleeps
// 0.3 seconds.
void wait(double seconds) { platform::sleep(seconds * settings::current().lag_offset); }

// Opens the structure faced. Each miss faces it again (`face`) and opens once more; at the
// limit the screen's answer to the last open decides, so a station that opened on the last
// try is kept and only one that truly never opened costs a forced recovery. The records name
// the caller, the step the trip is at.
void open_station(const std::string& label, const std::function<void()>& face, int attempts,
                  std::source_location here = std::source_location::current()) {
    // The first open does no facing, so the caller must already be turned to the structure. With
    // attempts = 3 there can be four opens: this one and one in each of three retries.
    svc().inventory_open();
    station_open::retry_until_open(
        attempts, [] { return svc().inventory_is_open(); },
        [&](int attempt) {
            logger.debug(label + " could not be accessed retrying " + std::to_string(attempt) + " / " +
                             std::to_string(attempts),
                         here);
            face();
            wait(0.2);
            svc().inventory_open();
        },
        [&](int attempt) {
            // The outcome isn't returned to the caller. After a recovery the trip goes on from
            // here, which is why both callers ask inventory_is_open() again before touching a
            // station.
            svc().force_recovery(label + " could not be accessed after " + std::to_string(attempt) + " attempts");
        });
}

}  // namespace

// Cement and element shards are the two products made at the megalabs; with both off the trip
// skips the lab, its angles and its dedis.
bool megalabs_needed() { return toggles().industry_cement_enabled || toggles().industry_element_shard_enabled; }

// Empties the character before a pull. The drop is sent only once the inventory is seen on screen,
// while the close and its wait run either way, so the next step starts with the panel shut.
void _drop_own_inventory() {
    svc().player_inventory_open();
    if (svc().check_template("inventory", 0.7)) {
        svc().player_inventory_drop_all();
        wait(0.2);
    }
    svc().player_inventory_close();
    wait(0.2);
}

// Makes one round at one megalab: pull what is finished, queue the next batch, close. The result
// says whether the character now carries something to deposit, not whether anything was queued.
bool _megalab_visit(const std::string& side, double megalab_yaw, double megalab_pitch, bool cement_enabled,
                    int attempts) {
    const std::string label = "the " + side + " megalab";
    svc().turn_to(megalab_yaw, megalab_pitch);
    wait(0.3);
    // A retry repeats the same turn, so yaw and pitch are set again before each further open.
    open_station(label, [&] { svc().turn_to(megalab_yaw, megalab_pitch); }, attempts);
    if (!svc().inventory_is_open()) {
        logger.info("craft_and_deposit(): " + label + " never opened - skipping it this round");
        return false;
    }
    // Finished goods come out before anything new is queued. The && keeps the pull from running
    // while cement is off, so the result is then false.
    const bool cement_pulled = cement_enabled && pull_and_verify("cementing paste", "", false);
    const industry::crafted_map extras = industry::pull_megalab_extras();
    // Left empty, no brightness limit is passed on to the craft; only a 1080-line screen gets one.
    std::optional<double> cement_max_brightness;
    if (utility::vision_seams::screen_resolution() == 1080) cement_max_brightness = 33;
    if (cement_enabled) {
        const bool queued = craft_by_key("cementing paste", {.station = "megalab",
                                                             .disabled_template = "cementing_disabled",
                                                             .disabled_threshold = 0.3,
                                                             .disabled_max_brightness = cement_max_brightness,
                                                             .queue_target = CRAFT_QUEUE_TARGET});
        // A failed queue is only recorded: the extras still get their turn below and the inventory
        // is still closed.
        if (!queued) {
            logger.info("craft_and_deposit(): cementing paste wasn't craftable at " + label +
                        " this round - nothing queued");
        }
    }
    (void)industry::queue_megalab_extras();
    svc().inventory_close();
    wait(0.2);
    // Crafts queued in this visit don't count, since there is nothing of them to carry yet.
    return cement_pulled || !extras.empty();
}

// Runs the lab half, then the replicator half. The character's inventory is emptied once per trip:
// before the megalabs when they are needed, otherwise after the teleport to the replicator. A
// megalab or replicator that stays shut is skipped, and what was pulled from the other megalab is
// still deposited.
void craft_and_deposit(int attempts) {
    const bool megalab_needed = megalabs_needed();
    if (megalab_needed) _drop_own_inventory();
    const bool cement_enabled = toggles().industry_cement_enabled;
    const std::vector<industry::megalab_entry> megalabs =
        megalab_needed ? industry::megalab_angles() : std::vector<industry::megalab_entry>{};
    // An empty list is an error only when a product needs the lab. The replicator half still runs
    // after it.
    if (megalab_needed && megalabs.empty()) {
        logger.error("craft_and_deposit(): no megalab angle set on the الصناعة page - skipping the megalabs");
    }
    bool pulled_anything = false;
    for (const auto& megalab : megalabs) {
        const bool pulled = _megalab_visit(megalab.side, megalab.yaw, megalab.pitch, cement_enabled, attempts);
        // The visit is made in its own statement, so the short-circuit of || can't skip the second
        // megalab once the first has pulled something.
        pulled_anything = pulled_anything || pulled;
    }
    // One deposit serves both megalabs, as their goods are carried together until here.
    if (pulled_anything) industry::deposit_lab_dedis();

    const auto& s = toggles();
    // Any one of these four toggles is enough for the teleport. Leaving here loses nothing of the
    // lab half, which is finished by now.
    if (!(s.polymer_enabled || s.industry_element_enabled || s.industry_electronics_enabled ||
          s.industry_tek_ceiling_enabled)) {
        logger.info(
            "craft_and_deposit(): polymer, element, electronics and tek ceiling all off - not going to the replicator");
        return;
    }
    const industry_seams::record replicator = svc().get_station_metadata(toggles().replicator);
    svc().teleport(replicator);
    // With the megalabs skipped, nothing has emptied the character yet; this has to happen before
    // the replicator's goods are pulled.
    if (!megalab_needed) _drop_own_inventory();
    // Here a retry teleports to the replicator again instead of turning towards it.
    open_station("the replicator", [&] { svc().teleport(replicator); }, attempts);
    if (!svc().inventory_is_open()) {
        logger.info(
            "craft_and_deposit(): replicator never opened - skipping polymer/electronics/tek ceiling crafting entirely");
        return;
    }
    // Read once, so that the pull and the queue below agree for this visit.
    const bool polymer_on = toggles().polymer_enabled;
    const bool polymer_pulled = polymer_on && pull_and_verify("polymer", "_replicator", false);
    const industry::crafted_map extras = industry::pull_replicator_extras();
    if (polymer_on) {
        const bool queued = craft_by_key("polymer", {.station = "replicator",
                                                     .disabled_template = "polymer_disabled",
                                                     .disabled_max_brightness = 38,
                                                     .slot_icon = "polymer_icon_replicator",
                                                     .queue_target = CRAFT_QUEUE_TARGET});
        if (!queued) logger.info("craft_and_deposit(): polymer wasn't craftable this round - nothing queued");
    }
    industry::queue_replicator_extras();
    svc().inventory_close();
    wait(0.2);
    // The turn and the polymer stack are skipped when no polymer was pulled; the extras are handed
    // on in both cases.
    if (polymer_pulled) {
        svc().turn_left(90);
        wait(0.2);
        deposit_polymer_stack();
    }
    industry::deposit_extra_resources(extras);
}

// Walks the configured rows in order, facing each and using it. A missing polymer_dedi_stack key
// counts as an empty list, so only the crouch is reset; a value of the wrong type throws before
// the character moves.
void deposit_polymer_stack() {
    const common::json angles = load_polymer_angles();
    // Tested first because value() works only on an object.
    if (!angles.is_object()) throw industry::angle_table_error("the polymer angles are not an object");
    const common::json rows = angles.value("polymer_dedi_stack", common::json::array());
    if (!rows.is_array()) throw industry::angle_table_error("polymer_dedi_stack is not a list of rows");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const industry::stack_row row = industry::read_row(rows[i], i, "deposit_polymer_stack()");
        // Only row 0 is faced by set_yaw and then set_pitch; each later row goes through turn_to.
        if (i == 0) {
            svc().set_yaw(row.yaw);
            svc().set_pitch(row.pitch);
        } else {
            svc().turn_to(row.yaw, row.pitch);
        }
        industry::use_row(row);
    }
    svc().reset_crouch();
}

}  // namespace source::dudez_bot::polymer
