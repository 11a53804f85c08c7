/*
 * Gathers berries from containers and has the iguanadon turn them into seeds, working through the
 * visit_seams services. iguanadon opens the animal and then calls seed, which loads berries,
 * presses Use and collects the result. With seeds_230 set, the first batch waits on the floor
 * while a second is made, so drop_seeds must come before pickup_seeds.
 */
#include "source/dudez_bot/iguanadon.hpp"

#include "source/dudez_bot/station_open.hpp"
#include "source/dudez_bot/visit_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"

namespace source::dudez_bot::iguanadon {
namespace {

using source::logs::dudezlogs::logger;

const visit_seams::services& call() { return visit_seams::current(); }
void wait(double base) { visit_seams::wait(base); }

constexpr double CONTAINER_WAIT = 0.5;  // fixed: not scaled by lag_offset

// Follows the Crouch press in drop_seeds and pickup_seeds, and runs even when their inventory did
// not open.
void stand_up() {
    for (int i = 0; i < 3; ++i) call().press_key("Run");
}

}  // namespace

void berry_station() {
    berry_collection();
    // The second container is reached by looking 50 lower, and the same amount is turned back
    // afterwards.
    call().turn_down(50);
    berry_collection();
    call().turn_up(50);
}

void berry_collection() {
    call().sleep(CONTAINER_WAIT);
    call().inventory_open();
    if (call().inventory_is_open()) {
        call().transfer_all_from();
        call().inventory_close();
    }
    call().sleep(CONTAINER_WAIT);
}

void iguanadon(const record& metadata, int attempts) {
    iguanadon_open(metadata, attempts);
    if (!settings::current().seeds_230) {
        seed(2);
        return;
    }
    seed(1);
    drop_seeds();
    // Needed again because seed closes the inventory before it returns.
    iguanadon_open(metadata, attempts);
    seed(2);
    pickup_seeds();
}

bool iguanadon_open(const record& metadata, int attempts) {
    return station_open::open(metadata, {.face = {},
                                         .what = "the iguanadon at " + station_open::name_of(metadata),
                                         .limit = attempts,
                                         .recover = false});
}

void seed(int type) {
    if (call().inventory_is_open()) {
        wait(0.1);
        call().transfer_all_from();
        call().search_in_inventory(settings::current().berry_type);
        call().transfer_all_inventory();
        // After type 1 the leftover berries stay with the character, ready for the second batch.
        if (type == 2) {
            wait(0.2);
            call().drop_all_inv();
        }
        wait(0.1);
        call().player_close();
        wait(0.1);
    }
    // From here on the step runs even if the first inventory never opened, so berries already
    // loaded can still be turned into seeds.
    wait(0.3);
    call().press_key("Use");  // the iguanadon turns the berries into seeds
    wait(2);
    call().inventory_open();
    if (call().inventory_is_open()) {
        call().search_in_object("seed");
        call().transfer_all_from();
        wait(0.3);
        call().inventory_close();
    }
    wait(0.2);
}

void drop_seeds() {
    call().press_key("Crouch");
    call().player_open();
    if (call().player_is_open()) {
        call().search_in_inventory("seed");
        wait(0.2);
        call().drop_all_inv();
        call().player_close();
    }
    stand_up();
}

void pickup_seeds(int passes) {
    wait(0.2);
    call().press_key("Crouch");
    call().turn_down(80);
    wait(0.2);
    call().inventory_open();
    if (call().inventory_is_open()) {
        call().transfer_all_from();
        if (call().await_template_gone("inventory", 0.7, 1)) {
            logger.warning("the bag we dropped on the floor for 230 seeds couldnt be fully picked up popcorning now");
            int pass = 0;
            // The screen is tested before each pass, so the loop ends as soon as the bag's
            // inventory is gone. With passes at 60, the sixtieth drop is the last.
            while (call().check_template("inventory", 0.7)) {
                ++pass;
                call().popcorn_top_row();
                if (pass >= passes) {
                    // the last pass may have emptied the bag
                    if (call().check_template("inventory", 0.7)) {
                        logger.error("bot got stuck in the popcorning the bag inventory mostlikly broken");
                    }
                    break;
                }
            }
        }
    }
    stand_up();
}

}  // namespace source::dudez_bot::iguanadon
