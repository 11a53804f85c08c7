#pragma once
// The character's own inventory screen: its test, opening and closing, the search box and the
// transfer-all and drop-all buttons of the player's side, and the implant suicide that puts
// the character on the death screen. Failure is told in the log only; errors of the services
// below (a click point or region not captured, a missing template) reach the caller.
#include <atomic>
#include <string>

#include "source/ASA/config.hpp"

namespace source::ASA::player::player_inventory {

// implant_eat calls, raised first on every call; read by Discord's /info on its own thread.
extern std::atomic<int> resets;

bool is_open();  // template "inventory" above 0.7, the player's own or a structure's screen
void open(int attempts = config::inventory_open_attempts);
void close(int attempts = config::inventory_close_attempts);
// The side operations do nothing at all while no inventory screen shows.
void search_in_inventory(const std::string& item);
void transfer_all_inventory();  // everything carried into the structure shown beside it
void drop_all_inv();
// Kills the character with the implant and leaves it on the death screen.
void implant_eat(int attempts = config::suicide_attempts);

}  // namespace source::ASA::player::player_inventory
