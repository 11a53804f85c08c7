#pragma once
// The buff panel: opens the player's inventory, brings up the buff list, looks for the tek-pod,
// dehydration and starvation icons and closes the inventory again.
#include "source/ASA/config.hpp"

namespace source::ASA::player::buffs {

// The answer of a check: the first icon found of these, in this order.
inline constexpr int BUFF_NONE = 0;
inline constexpr int BUFF_TEK_POD = 1;
inline constexpr int BUFF_DEHYDRATED = 2;
inline constexpr int BUFF_STARVING = 3;

// Made anew for every check. (A method cannot share its class's name in C++, hence the
// trailing underscore of the whole check.)
class check_buffs {
public:
    check_buffs() = default;

    bool is_open();  // the control that brings up the list still shows
    // Opens the inventory and clicks until the buff list shows, at most `attempts` clicks.
    // False when the inventory screen could not be seen after opening it.
    bool open(int attempts = config::buff_open_attempts);
    bool is_starving();
    bool is_dehydrated();
    bool in_tekpod();
    // The whole check; leaves the player's inventory closed.
    int check_buffs_();
};

}  // namespace source::ASA::player::buffs
