#pragma once
// The tek pod at the render bed, in front of the bed_spawn teleporter: lying down in it
// between tasks, getting up again, and the way to the render bed for a bed fast travel.
#include "source/dudez_bot/config.hpp"

namespace source::dudez_bot::render {

// True while the character lies in the pod: set only by enter_tekpod once the pod's icon
// showed, cleared only by leave_tekpod. Scheduler thread only.
extern bool render_flag;

bool is_open();  // the bed's radial menu, "bed_radical" above 0.6 without colour bounds
// Up to `attempts` tries to lie down from the bed_spawn teleporter; the implant suicide and a
// state check come before the try whose number equals `attempts`. Nothing when already in.
void enter_tekpod(int attempts = config::render_attempts);
// Gets up, faces station_yaw level, and clears render_flag on every way out.
void leave_tekpod();
// Out of the pod when in it; else, from a teleporter, to the bed_spawn teleporter.
void fast_travel_to_render();

namespace testing {
void reset();  // render_flag false
}

}  // namespace source::dudez_bot::render
