#pragma once
// What the station tasks call. Travel, the state check, the tek pod, the player's inventory,
// the tribe log and the console are built: their defaults here are the real operations. The
// station routines, the deposit run and the industry trip are not built yet: until each is,
// its default logs one WARNING naming itself as not built yet and does nothing, and
// megalabs_needed answers false. Tests install recording fakes.
#include <cstdint>
#include <functional>
#include <string>

#include "source/ASA/stations/custom_stations.hpp"

namespace source::dudez_bot::station_seams {

using record = ASA::stations::custom_stations::station_metadata;

struct services {
    // built
    std::function<void()> check_state;
    std::function<void()> reset_state;
    std::function<bool()> check_disconnected;
    std::function<record(const std::string& teleporter_name)> get_station_metadata;
    std::function<void(const std::string& teleporter_name)> teleport_to_name;
    std::function<void(const record& station)> teleport_to_record;
    std::function<void(const std::string& bed_name)> fast_travel;
    std::function<bool()> render_flag;
    std::function<void()> enter_tekpod;
    std::function<void()> leave_tekpod;
    std::function<void()> inventory_open;
    std::function<void()> inventory_drop_all;
    std::function<void()> inventory_close;
    std::function<void()> tribelog_open;
    std::function<void(const std::string& command)> console_write;
    // not built yet
    std::function<void(const record&)> pego_pickup;
    std::function<void(const record&)> collection;
    std::function<void(const record&)> drop_off;
    std::function<void(const record&)> drop_off_nocrop;
    std::function<void()> y_trap_harvest;
    std::function<void()> berry_station;
    std::function<void(const record&)> iguanadon;
    std::function<void()> y_trap_execute_all;
    std::function<void(const record&)> deposit_all;
    std::function<void(std::int64_t height)> dedi_deposit;
    std::function<bool()> megalabs_needed;
    std::function<void()> craft_and_deposit;
};

// Puts these in place; a member left empty takes its default.
void install(services next);
void restore_defaults();
// The services now in place.
const services& current();

}  // namespace source::dudez_bot::station_seams
