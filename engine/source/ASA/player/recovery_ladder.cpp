// The recovery ladder of the character-state component: the streak, the checks, the forced
// recovery and the guard on their nesting.
#include <string>

#include "common/text.hpp"
#include "platform/clock.hpp"
#include "source/ASA/player/buffs.hpp"
#include "source/ASA/player/console.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/player/recovery_seams.hpp"
#include "source/join_sim/source/main.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/w_handle.hpp"

namespace source::ASA::player::player_state {
namespace {

using source::logs::dudezlogs::logger;
namespace seams = recovery_seams;
namespace rejoin = join_sim::source::main;
using buffs::BUFF_DEHYDRATED;
using buffs::BUFF_STARVING;
using buffs::BUFF_TEK_POD;

// Fixed waits: the game's own timings, not the machine's lag.
constexpr double RECONNECT_WAIT = 60;
constexpr double REJOIN_RENDER_WAIT = 30;
constexpr double REFILL_STAY = 30;
constexpr double AFTER_REFILL_WAIT = 1;
constexpr double CROUCH_RESTORE_WAIT = 0.2;  // x lag_offset

// One count per thread, shared by all guarded operations: a force_recovery inside a check_state
// makes 2.
thread_local int entry_depth = 0;

}  // namespace

int _critical_failure_streak = 0;

recovery_entry::recovery_entry(std::string_view operation) {
    // The limit is tested before the count is raised, because a constructor that throws never has
    // its destructor run and the extra level would stay counted. With a limit of 8, entries 1 to 8
    // pass and the next one logs "entered 9 levels deep" and throws.
    if (entry_depth >= RECOVERY_DEPTH_LIMIT) {
        const std::string message = std::string(operation) + " entered " + std::to_string(entry_depth + 1) +
                                    " levels deep inside the recovery (limit " + std::to_string(RECOVERY_DEPTH_LIMIT) +
                                    ") - giving the task back to the scheduler";
        logger.error(message);
        throw recovery_depth_error(message);
    }
    ++entry_depth;
}

// Runs during exception unwinding too, so the count falls back to 0 once a recovery_depth_error
// has left the outermost entry.
recovery_entry::~recovery_entry() { --entry_depth; }

int recovery_entry::depth() { return entry_depth; }

void report_critical_failure(const std::string& context) {
    ++_critical_failure_streak;
    logger.error("critical failure " + std::to_string(_critical_failure_streak) + "/" +
                 std::to_string(CRITICAL_FAILURE_THRESHOLD) + " (" + context + ")");
    // Failures 1 and 2 are only logged; the third goes on to the reconnect.
    if (_critical_failure_streak < CRITICAL_FAILURE_THRESHOLD) return;
    logger.critical(std::to_string(_critical_failure_streak) + " consecutive critical failures (" + context +
                    ") - forcing a reconnect to recover");
    // Cleared before the command is typed, so the next failure counts as 1 again however the
    // reconnect turns out. The wait below follows whether or not the console took the text.
    _critical_failure_streak = 0;
    console::console_write("reconnect");
    platform::sleep(RECONNECT_WAIT);
}

void report_recovery() { _critical_failure_streak = 0; }

bool check_disconnected() {
    if (!rejoin::is_menu() && !rejoin::is_crashed()) return false;
    logger.critical("we are disconnected from the server");
    // Rejoining may leave the game with another window, so the handle is replaced before anything
    // else uses it; the console brings this window to the front before it pastes.
    utility::w_handle::HWND = rejoin::main_loop(settings::current().server_number);
    seams::tribelog::close();
    logger.critical("joined back into the server waiting 30 seconds to render everything ");
    platform::sleep(REJOIN_RENDER_WAIT);
    // The turn to the station's yaw waits until the world has had its 30 seconds to render.
    utility::utils::set_yaw(settings::current().station_yaw);
    return true;
}

void check_state() {
    const recovery_entry entry("check_state");
    // Read before the reset, whose Run press stands the character up; afterwards the old posture
    // could no longer be told.
    const bool was_crouched = human.crouched;
    check_disconnected();
    reset_state();
    human.crouched = false;

    // Tested ahead of the buff check, which would open the inventory. When the icon shows, the pod
    // is left and an earlier crouch is not restored.
    if (utility::template_::check_template_no_bounds("tek_pod_recovering", 0.7)) {
        logger.debug("tek pod recovering icon on screen - leaving the tek pod and facing the bed's angle");
        seams::render::leave_tekpod();
        return;
    }

    const int buff = buffs::check_buffs().check_buffs_();
    const bool render_flag = seams::render::render_flag();
    const bool any_buff = buff == BUFF_TEK_POD || buff == BUFF_DEHYDRATED || buff == BUFF_STARVING;

    // The crouch comes back only when nothing else needs doing. human.crouch() presses the key
    // here because crouched was set to false above; with the old value it would return at once.
    if (was_crouched && !any_buff && !render_flag) {
        human.crouch();
        platform::sleep(CROUCH_RESTORE_WAIT * settings::current().lag_offset);
        return;
    }
    // The render flag counts even when the pod's icon was not read. It also goes before hunger and
    // thirst: a dehydrated character with the flag set leaves the pod and is not sent to refill in
    // this call.
    if (buff == BUFF_TEK_POD || render_flag) {
        logger.debug("tekpod buff found on screen leaving tekpod now reason | type : " + std::to_string(buff) +
                     " render flag : " + common::bool_text(render_flag));
        seams::render::leave_tekpod();
        return;
    }
    if (buff == BUFF_DEHYDRATED || buff == BUFF_STARVING) {
        logger.warning("tping back to render bed to replenish food and water | 2= water 3= food | reason:" +
                       std::to_string(buff));
        // The order matters: the pod stands at the render bed, so the character travels there
        // first, and food and water are replenished during the stay of 30 seconds inside.
        seams::teleporter::teleport_not_default(settings::current().bed_spawn);
        seams::render::enter_tekpod();
        platform::sleep(REFILL_STAY);
        seams::render::leave_tekpod();
        platform::sleep(AFTER_REFILL_WAIT);
    }
}

void force_recovery(const std::string& context) {
    const recovery_entry entry("force_recovery");
    logger.critical(context + ": too many consecutive failures to be explained by lag alone - forcing a suicide/respawn recovery");
    // One copy of the name serves both as bed and as teleporter, so the two must carry the same
    // name in the game. The streak of critical failures is not touched here.
    const std::string render_bed = settings::current().bed_spawn;
    seams::bed::spawn_in(render_bed);
    seams::teleporter::teleport_not_default(render_bed);
    seams::render::enter_tekpod();
    seams::render::leave_tekpod();
}

namespace testing {
void reset() {
    // A fresh record stands uncrouched with on_tp true. The nesting depth is not reset, since it
    // falls back by itself as the guards are destroyed.
    human = charecter();
    _critical_failure_streak = 0;
}
}  // namespace testing

}  // namespace source::ASA::player::player_state
