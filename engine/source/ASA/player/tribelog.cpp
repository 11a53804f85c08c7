#include "source/ASA/player/tribelog.hpp"

#include <string>

#include "platform/clock.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::player::tribelog {
namespace {

using source::logs::dudezlogs::logger;
namespace template_ = source::utility::template_;
using source::utility::variables::get_pixel_loc;

constexpr double PRESS_PAUSE = 0.1;  // fixed: the open loop polls fast whatever the lag
constexpr double GO_WAIT = 2;        // x lag by the wait

}  // namespace

bool is_open() { return template_::check_template_no_bounds("tribelog_check", 0.8); }

void open(int attempts) {
    logger.debug("trying to open up the tribelog screen");
    int count = 0;
    while (!is_open()) {
        if (count >= attempts) {  // only with a limit of 0: no press at all
            logger.warning("tribelogs didnt open in " + std::to_string(count) + " attempts");
            return;
        }
        ++count;
        utility::utils::press_key("ShowTribeManager");
        platform::sleep(PRESS_PAUSE);
        // A last press that worked is no failure.
        if (count >= attempts) {
            if (!is_open()) logger.warning("tribelogs didnt open in " + std::to_string(count) + " attempts");
            return;
        }
    }
}

void close(int attempts) {
    int count = 0;
    while (is_open()) {
        const auto give_up = [&] {
            logger.error("unable to close the tribelog after " + std::to_string(count) + " attempts");
            player_state::check_state();
        };
        if (count >= attempts) {  // only with a limit of 0: no click at all
            give_up();
            return;
        }
        ++count;
        logger.debug("trying to close out of the tribelog screen " + std::to_string(count) + " / " +
                     std::to_string(attempts) + " ");
        utility::windows::click(get_pixel_loc("close_inv_x"), get_pixel_loc("close_inv_y"));
        const bool still_shown = template_::template_await_false(is_open, GO_WAIT);
        if (count >= attempts) {
            if (still_shown) give_up();
            return;
        }
    }
}

}  // namespace source::ASA::player::tribelog
