// The character record and the screen reset.
#include "source/ASA/player/player_state.hpp"

#include "platform/clock.hpp"
#include "source/ASA/player/recovery_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/utils.hpp"

namespace source::ASA::player::player_state {
namespace {

using source::logs::dudezlogs::logger;
namespace seams = recovery_seams;

// The crouch and stand-up waits are fixed: they follow the key, not the game's lag.
constexpr double POSTURE_WAIT = 0.1;

}  // namespace

charecter human;

void charecter::crouch() {
    if (crouched) return;
    utility::utils::press_key("Crouch");
    crouched = true;
    platform::sleep(POSTURE_WAIT);
}

void charecter::reset_crouch() {
    if (!crouched) return;
    for (int i = 0; i < 3; ++i) utility::utils::press_key("Run");
    platform::sleep(POSTURE_WAIT);
    crouched = false;
}

void charecter::is_on_bed() {
    on_bed = true;
    on_tp = false;
}

void charecter::is_on_tp() {
    on_tp = true;
    on_bed = false;
}

void reset_state() {
    logger.debug("resetting char state now");
    seams::player_inventory::close();
    seams::teleporter::close();
    seams::tribelog::close();
    if (seams::bed::is_open()) seams::bed::spawn_in(settings::current().bed_spawn);
    utility::utils::press_key("Run");
}

}  // namespace source::ASA::player::player_state
