#pragma once
// The rejoin package's load, a step of the automation layer after the engine's own log and
// game window: the rejoin log emptied, the rejoin's own game-window lookup, wait and
// geometry, the first value of its window handle, and the server it rejoins.
namespace source::join_sim {

// Throws when the rejoin's log folder is missing or no game window appears within 120 s.
void load();

namespace testing {
void reset();  // the package unloaded, its handles and geometry forgotten
}

}  // namespace source::join_sim
