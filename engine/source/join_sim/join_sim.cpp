/*
 * Runs the load steps of the rejoin's parts in a fixed order and, for tests, resets their state.
 */
#include "source/join_sim/join_sim.hpp"

#include "source/join_sim/source/crash/crash.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/main.hpp"
#include "source/join_sim/source/utility/screen.hpp"
#include "source/join_sim/source/utility/w_handle.hpp"
#include "source/join_sim/source/utility/windows.hpp"

namespace source::join_sim {

// The log comes first: when its folder is missing it throws, and the later steps, with their wait
// for the game window, never start.
void load() {
    source::logs::logger::load();
    source::utility::screen::load();
    source::utility::windows::load();
    source::main::load();
}

namespace testing {
void reset() {
    source::utility::screen::testing::reset();
    source::utility::w_handle::testing::reset();
    source::utility::windows::testing::reset();
    source::main::testing::reset();
    source::crash::crash::testing::reset();
}
}  // namespace testing

}  // namespace source::join_sim
