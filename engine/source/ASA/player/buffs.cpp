/*
 * Reports which one of three conditions the player's buff icons show. It opens the player
 * inventory, clicks the buff button until the show_buff template is gone, matches the icons in a
 * fixed order, and closes the inventory again. The inventory is opened and closed through the
 * recovery seams.
 */
#include "source/ASA/player/buffs.hpp"

#include <string>

#include "platform/clock.hpp"
#include "source/ASA/player/recovery_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::ASA::player::buffs {
namespace {

using source::logs::dudezlogs::logger;
namespace template_ = source::utility::template_;
namespace seams = recovery_seams;

constexpr double THRESHOLD = 0.7;
constexpr double CLICK_WAIT = 0.2;  // x lag_offset

}  // namespace

bool check_buffs::is_open() { return template_::check_template("show_buff", THRESHOLD); }

// False comes back only when the inventory screen is not shown, and then nothing has been clicked.
bool check_buffs::open(int attempts) {
    seams::player_inventory::open();
    // The inventory's opening says nothing of how it went; clicking on a closed one would
    // read the world as the buff list.
    if (!template_::check_template("inventory", THRESHOLD)) {
        logger.warning("could not look at the buffs: the player inventory did not open");
        return false;
    }
    int counter = 0;
    // The loop goes on while the show_buff template is still matched; if it is absent from the
    // start, no click is made.
    while (is_open()) {
        ++counter;
        logger.debug("trying to open up the buff menu " + std::to_string(counter) + " / " + std::to_string(attempts));
        utility::windows::click(utility::variables::get_pixel_loc("buff_button_x"),
                                utility::variables::get_pixel_loc("buff_button_y"));
        platform::sleep(CLICK_WAIT * settings::current().lag_offset);
        // Tested after the click, so even an `attempts` of 0 gives one click when the template is
        // shown.
        if (counter >= attempts) {
            logger.error("bot is unable to open up the buffs menu ");
            return true;
        }
    }
    return true;
}

bool check_buffs::is_starving() { return template_::check_buffs("starving", THRESHOLD); }
bool check_buffs::is_dehydrated() { return template_::check_buffs("dehydration", THRESHOLD); }
bool check_buffs::in_tekpod() { return template_::check_buffs("tek_pod_buff", THRESHOLD); }

// One value is returned even when several icons match: the tek pod comes first, then dehydration,
// then starvation. A player both dehydrated and starving gives BUFF_DEHYDRATED. BUFF_NONE also
// covers an inventory that did not open.
int check_buffs::check_buffs_() {
    int result = BUFF_NONE;
    if (open()) {
        if (in_tekpod()) {
            result = BUFF_TEK_POD;
        } else if (is_dehydrated()) {
            result = BUFF_DEHYDRATED;
        } else if (is_starving()) {
            result = BUFF_STARVING;
        }
    }
    // Runs whether or not open succeeded, so an inventory that showed up late is not left on
    // screen by an early return.
    seams::player_inventory::close();
    return result;
}

}  // namespace source::ASA::player::buffs
