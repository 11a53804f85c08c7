/*
 * Presses the join-game button at the place where its template matches, so no click-point table is
 * needed.
 */
#include "source/join_sim/source/menus/join_game_menu.hpp"

#include "platform/clock.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/windows.hpp"

namespace source::join_sim::source::menus::join_game_menu {

namespace recon_utils = utility::recon_utils;
namespace windows = utility::windows;
using logs::logger::logger;

bool is_open() { return recon_utils::check_template_no_bounds("join_game", JOIN_GAME_THRESHOLD); }

void click_join_game() {
    // Out of the way of the button's template; a fixed point at every size.
    windows::move_mouse(100, 100);
    platform::sleep(0.05);
    // Tested after the cursor has moved, so the pointer is parked even when the screen is not
    // showing.
    if (!is_open()) return;
    logger.debug("click join game");
    // The search returns its best place however poor the match; the test above is what makes a
    // button there likely.
    const auto [x, y] = recon_utils::template_find("join_game");
    windows::click(x, y);
    recon_utils::window_still_open_no_bounds("join_game", JOIN_GAME_THRESHOLD, 1);
}

}  // namespace source::join_sim::source::menus::join_game_menu
