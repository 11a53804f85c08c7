/*
 * Stores the result of the engine's title lookup in an atomic handle, which load() overwrites and
 * testing::reset() zeroes.
 */
#include "source/join_sim/source/utility/w_handle.hpp"

#include "source/utility/w_handle.hpp"

namespace source::join_sim::source::utility::w_handle {

std::atomic<platform::HWND> HWND{0};

void load() { HWND = ::source::utility::w_handle::find_window_by_title("ArkAscended"); }

namespace testing {
void reset() { HWND = 0; }
}  // namespace testing

}  // namespace source::join_sim::source::utility::w_handle
