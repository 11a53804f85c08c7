#pragma once
// What the industry trip asks of the rest of the engine, in one place. Every default is the
// real operation; tests put recording doubles here to watch the trip's calls in order.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "source/ASA/stations/custom_stations.hpp"

namespace source::dudez_bot::industry_seams {

using record = ASA::stations::custom_stations::station_metadata;

struct services {
    // the structure inventory faced
    std::function<bool()> inventory_is_open;
    std::function<void()> inventory_open;
    std::function<void()> inventory_close;
    std::function<void(const std::string& item)> search_in_object;
    std::function<void()> transfer_all_from;
    // the character's own inventory
    std::function<void()> player_inventory_open;
    std::function<void()> player_inventory_drop_all;
    std::function<void()> player_inventory_close;
    // vision
    std::function<bool(const std::string& name, double threshold)> check_template;
    std::function<bool(const std::string& name, double threshold, int dx, int dy)> check_template_no_bounds;
    std::function<double(const std::string& name)> roi_brightness;
    std::function<bool(const std::string& name)> tmpl_available;
    std::function<std::optional<std::pair<int, int>>(const std::string& icon, int first_x, int first_y)>
        find_slot_by_icon;
    std::function<int(const std::string& suffix)> count_result_items;
    // the mouse
    std::function<void(int x, int y)> move_mouse;
    std::function<void(int x, int y)> click;
    std::function<void(int x, int y)> right_click;
    // the camera, keys and crouch
    std::function<void(double yaw, double pitch)> turn_to;
    std::function<void(double yaw)> set_yaw;
    std::function<void(double pitch)> set_pitch;
    std::function<void(double degrees)> turn_left;
    std::function<void(const std::string& action)> press_key;
    std::function<bool()> crouched;
    std::function<void()> crouch;
    std::function<void()> reset_crouch;
    // travel and recovery
    std::function<record(const std::string& teleporter_name)> get_station_metadata;
    std::function<void(const record& station)> teleport;
    std::function<void(const std::string& context)> force_recovery;
};

// Puts these in place; a member left empty takes its default.
void install(services next);
void restore_defaults();
const services& current();

}  // namespace source::dudez_bot::industry_seams
