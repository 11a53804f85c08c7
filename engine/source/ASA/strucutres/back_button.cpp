/*
 * Closes a screen by clicking its back button, with the caller supplying the test that tells
 * whether the screen still shows. Each round clicks, sleeps and tests again until the screen is
 * gone or the limit is reached; failure is only logged, so a caller that must know has to test the
 * screen itself.
 */
#include "source/ASA/strucutres/back_button.hpp"

#include "platform/clock.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::strucutres::back_button {

using source::logs::dudezlogs::logger;
using source::utility::variables::get_pixel_loc;

void close(const std::string& screen, const std::function<bool()>& is_open, int attempts,
           std::source_location where) {
    const auto give_up = [&] {
        logger.error("unable to close the " + screen + " after " + std::to_string(attempts) + " attempts", where);
    };
    int count = 0;
    while (is_open()) {
        if (count >= attempts) {  // only with a limit of 0: no click at all
            give_up();
            return;
        }
        ++count;
        logger.debug("trying to close the " + screen + " " + std::to_string(count) + " / " + std::to_string(attempts),
                     where);
        source::utility::windows::click(get_pixel_loc("back_button_tp_x"), get_pixel_loc("back_button_tp_y"));
        platform::sleep(0.2 * settings::current().lag_offset);
        // Testing here keeps the last click from being judged too early: with a limit of 3, the
        // third click gets its pause and one more look before the error is written.
        if (count >= attempts) {
            if (is_open()) give_up();
            return;
        }
    }
}

}  // namespace source::ASA::strucutres::back_button
