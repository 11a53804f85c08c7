#pragma once
// The bed screen, in its two forms (the death screen and the fast-travel screen of a living
// character): the respawn at a named bed and the bed fast travel.
#include <string>

#include "source/ASA/config.hpp"

namespace source::ASA::strucutres::bed {

bool is_open();  // template "beds_title" above 0.7: either form
bool is_dead();  // template "death_regions" above 0.7: the death screen
// Clicks the back button until the screen goes.
void close(int attempts = config::teleporter_close_attempts);
// Types the name twice into the search field of the open screen and clicks the first entry.
void _select_bed_by_search(const std::string& bed_name);
// Respawns at the named bed, first killing the character with the implant when no bed screen
// is open. Leaves the character record's travel markers alone.
void spawn_in(const std::string& bed_name);
// Fast travel from the bed the character stands at, or from a teleporter through the render
// bed; marks the character as on a bed after the spawn click.
void fast_travel(const std::string& bed_name);

}  // namespace source::ASA::strucutres::bed
