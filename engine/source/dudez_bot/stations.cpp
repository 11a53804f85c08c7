/*
 * Each task's execute() carries out one whole station visit as a sequence of calls through the
 * installed station seams, with settings read at run time. Most visits check the player's state,
 * look up station records, teleport and then run the station's routine. Two globals, last_berry
 * and berry_station, link the visits: a render run makes a berry refill due, and a dudez visit
 * that performs the refill clears it. Nothing is caught here, so a throwing step ends the visit
 * and leaves the later steps undone.
 */
#include "source/dudez_bot/stations.hpp"

#include <cmath>
#include <stdexcept>

#include "common/text.hpp"
#include "platform/clock.hpp"
#include "source/dudez_bot/config.hpp"
#include "source/dudez_bot/station_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"

namespace source::dudez_bot::stations {
namespace {

using source::logs::dudezlogs::logger;
using station_seams::record;
namespace template_ = source::utility::template_;

// Fetched anew for each step, so a table installed between two steps is used from the next one on.
const station_seams::services& call() { return station_seams::current(); }

constexpr double CRYSTAL_WAIT = 2;         // x lag by the wait
constexpr double EXTERNAL_BERRY_WAIT = 20;  // fixed: the far berry station's loading
constexpr double RECONNECT_WAIT = 60;       // fixed: the world's loading after "reconnect"
constexpr double Y_TRAP_ROOM_WAIT = 0.2;    // fixed

// Takes no arguments so that it can be handed to template_await_true as the condition to poll.
bool crystals_in_hotbar() { return template_::check_template("crystal_in_hotbar", 0.7); }

// One pego, from its trip on: the pickup, and the drop-off trip when it yielded crystals.
void visit_pego(const record& pego, const record& drop_off) {
    call().teleport_to_record(pego);
    call().pego_pickup(pego);
    // Crystals may take a moment to show after the pickup, hence the wait instead of a single
    // look. Without them the character stays at the pego and the trip to the drop-off is saved.
    if (template_::template_await_true(crystals_in_hotbar, CRYSTAL_WAIT)) {
        call().teleport_to_record(drop_off);
        call().deposit_all(drop_off);
    } else {
        logger.info("bot has no crystals in hotbar we are skipping the deposit step");
    }
}

// Both markers must change together: with berry_station left true, refill_due() would answer true
// whatever last_berry holds.
void mark_refilled() {
    last_berry = platform::time_now();
    berry_station = false;
}

}  // namespace

double last_berry = 0;
bool berry_station = true;

// The hours are turned into seconds to match the clock: a time_to_reberry of 4 gives 14400, and a
// refill is due from just past that, not at exactly 14400 seconds.
bool refill_due() {
    return berry_station || platform::time_now() - last_berry > config::time_to_reberry * 60.0 * 60.0;
}

// name belongs to base_task, so it cannot stand in the initialiser list and is assigned in the
// body. In time(time) the outer name is the member and the inner one the parameter.
pause::pause(double time) : time(time) { name = "pause"; }

void pause::execute() {
    // Checked before the first call so that a bad time moves nothing in the game. The isfinite
    // test is needed for NaN, which would pass the comparison with 0.
    if (!std::isfinite(time) || time < 0) {
        throw std::invalid_argument("a pause of " + common::float_text(time) +
                                    " seconds cannot be waited: the time must be a number of seconds, 0 or more");
    }
    call().check_state();
    call().teleport_to_name(settings::current().bed_spawn);
    call().enter_tekpod();
    platform::sleep(time);
    call().leave_tekpod();
}

pego_station::pego_station(std::string name, std::string teleporter_name, double delay)
    : teleporter_name(std::move(teleporter_name)), delay(delay) {
    // this-> is required: the plain name is the parameter, which hides the inherited member.
    this->name = std::move(name);
}

void pego_station::execute() {
    call().check_state();
    const record pego = call().get_station_metadata(teleporter_name);
    // Both records are looked up before the first teleport, so a lookup that throws leaves the
    // character where the state check put it.
    const record drop_off = call().get_station_metadata(settings::current().drop_off);
    visit_pego(pego, drop_off);
}

combined_pego_station::combined_pego_station(std::string name, std::vector<std::string> teleporters)
    : teleporters(std::move(teleporters)) {
    this->name = std::move(name);
}

void combined_pego_station::execute() {
    call().check_state();
    const record drop_off = call().get_station_metadata(settings::current().drop_off);
    // The shared drop-off record is looked up once above, while each pego's record is looked up
    // just before its own trip. An empty list travels nowhere.
    for (const auto& teleporter : teleporters) visit_pego(call().get_station_metadata(teleporter), drop_off);
}

double combined_pego_station::get_requeue_delay() const {
    return static_cast<double>(settings::current().pego_visit_delay);
}

dudez_station::dudez_station(std::string name, std::vector<room> rooms) : rooms(std::move(rooms)) {
    this->name = std::move(name);
}

void dudez_station::execute() {
    const auto& s = settings::current();
    call().check_state();
    const record seed_station = call().get_station_metadata(s.iguanadon);

    // In this mode the visit consists of the Y-trap run alone and the rooms are not visited. When
    // no refill is due the visit ends having done just the state check and one lookup.
    if (s.y_trap_enabled) {
        if (refill_due()) {
            call().y_trap_execute_all();
            mark_refilled();
        }
        return;
    }

    bool waited_external = false;
    if (!s.y_trap_bot && refill_due()) {
        call().teleport_to_record(call().get_station_metadata(s.berry_station));
        if (s.external_berry) {
            logger.debug("sleeping for 20 seconds as external");
            platform::sleep(EXTERNAL_BERRY_WAIT);
            waited_external = true;
        }
        call().berry_station();
        // Marked after the refill returns, so a refill that throws stays due for the next visit,
        // and before the reconnect, so a failure there does not repeat it.
        mark_refilled();
    }
    // The reconnect follows a refill made in this very visit; a visit that found none due goes
    // straight to the rooms.
    if (s.external_berry && waited_external) {
        logger.debug("reconnecting because of level 1 bug - you chose external berry will sleep for 60 seconds as a way "
                     "to ensure that we are fully loaded in");
        call().console_write("reconnect");
        platform::sleep(RECONNECT_WAIT);
    }

    for (const auto& r : rooms) {
        record dudez = call().get_station_metadata(r.teleporter_name);
        // Here the room's teleporter name serves as the bed name for fast travel, and the room's
        // sides are not used.
        if (s.y_trap_bot) {
            platform::sleep(Y_TRAP_ROOM_WAIT);
            call().fast_travel(r.teleporter_name);
            call().y_trap_harvest();
            continue;
        }
        // Each side gets its own trip to the seed station first, so a room with two sides costs
        // four teleports.
        for (const auto& side : r.sides) {
            call().teleport_to_record(seed_station);
            call().iguanadon(seed_station);
            call().teleport_to_record(dudez);
            // The looked-up record is shared by the room's sides, so the side must be written in
            // before the drop-off that reads the record.
            dudez.side = side;
            if (s.side_crop_plot) {
                call().drop_off(dudez);
            } else {
                call().drop_off_nocrop(dudez);
            }
        }
    }
}

double dudez_station::get_requeue_delay() const {
    return static_cast<double>(settings::current().dudez_visit_delay);
}

industry_station::industry_station() { name = "industry"; }

void industry_station::execute() {
    call().check_state();
    // The trip to the lab depends on the answer, but crafting and depositing runs either way.
    if (call().megalabs_needed()) call().teleport_to_name(settings::current().lab);
    call().craft_and_deposit();
}

double industry_station::get_requeue_delay() const {
    return static_cast<double>(settings::current().industry_visit_delay);
}

snail_pheonix::snail_pheonix(std::string name, std::string teleporter_name, std::string direction, std::string depo)
    : teleporter_name(std::move(teleporter_name)), direction(std::move(direction)), depo_tp(std::move(depo)) {
    this->name = std::move(name);
}

void snail_pheonix::execute() {
    record station = call().get_station_metadata(teleporter_name);
    // The configured direction replaces the side that came with the record, before the record goes
    // to the teleport and the collection.
    station.side = direction;
    call().check_state();
    call().teleport_to_record(station);
    call().collection(station);
    call().teleport_to_name(depo_tp);
    call().dedi_deposit(settings::current().height_ele);
}

// The name is taken once, at construction; a later change of bed_spawn alters where execute()
// travels but not this name.
render_station::render_station() { name = settings::current().bed_spawn; }

void render_station::execute() {
    // Set on every run, even when the character already lies in the pod, so the next dudez visit
    // that considers a refill finds one due regardless of the time.
    berry_station = true;
    const bool in_pod = call().render_flag();
    if (!in_pod) {
        logger.debug("render flag" + common::bool_text(in_pod) + " we are trying to get into the pod now");
        call().reset_state();
        call().teleport_to_name(settings::current().bed_spawn);
        call().enter_tekpod();
        // The drop is the visit's own clearing, whether or not the pod took the character.
        call().inventory_open();
        call().inventory_drop_all();
        call().inventory_close();
        call().tribelog_open();
        return;
    }
    // Already in the pod: nothing is travelled or dropped, and the tribe log is opened again only
    // if the disconnect check answers true.
    if (call().check_disconnected()) call().tribelog_open();
}

namespace testing {
// Puts back the values the two markers are initialised with, so one test's refill does not carry
// into the next.
void reset() {
    last_berry = 0;
    berry_station = true;
}
}  // namespace testing

}  // namespace source::dudez_bot::stations
