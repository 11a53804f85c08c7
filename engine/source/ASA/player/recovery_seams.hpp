#pragma once
// What the character state, the screen reset and the recovery ladder call of the other
// subsystems: the player's inventory screen, the teleporter screen and teleporting, the tribe
// log, bed screens and the tek pod at the render bed. Each default is the real operation.
// Tests install their own.
#include <functional>
#include <string>

namespace source::ASA::player::recovery_seams {

struct services {
    std::function<void()> player_inventory_open;
    std::function<void()> player_inventory_close;
    std::function<void()> teleporter_close;
    std::function<void(const std::string& teleporter_name)> teleport_not_default;
    std::function<void()> tribelog_close;
    std::function<bool()> bed_is_open;
    std::function<void(const std::string& bed_name)> bed_spawn_in;
    std::function<bool()> render_flag;
    std::function<void()> enter_tekpod;
    std::function<void()> leave_tekpod;
};

// Puts these in place; a member left empty takes the real operation.
void install(services next);
// Every member back to the real operation.
void restore_defaults();

namespace player_inventory {
void open();
void close();
}  // namespace player_inventory

namespace teleporter {
void close();
void teleport_not_default(const std::string& teleporter_name);
}  // namespace teleporter

namespace tribelog {
void close();
}  // namespace tribelog

namespace bed {
bool is_open();
void spawn_in(const std::string& bed_name);
}  // namespace bed

namespace render {
bool render_flag();  // the character lies in the tek pod
void enter_tekpod();
void leave_tekpod();
}  // namespace render

}  // namespace source::ASA::player::recovery_seams
