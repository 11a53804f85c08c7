#pragma once
// Everything the station visits call of the game: sleeps, camera and input, the screen tests,
// both inventory panes and the character record. Each default is the real operation; tests
// install scripted services that answer per call and journal every call in order.
#include <functional>
#include <string>
#include <string_view>

#include "source/utility/utils.hpp"

namespace source::dudez_bot::visit_seams {

struct services {
    std::function<void(double seconds)> sleep;
    // camera and input
    std::function<void(double degrees)> turn_right;
    std::function<void(double degrees)> turn_left;
    std::function<void(double degrees)> turn_up;
    std::function<void(double degrees)> turn_down;
    std::function<void(double yaw, double pitch)> turn_to;
    std::function<void(double pitch)> set_pitch;
    std::function<void(const utility::utils::yaw_value& yaw)> set_yaw;
    std::function<void()> zero;
    std::function<void()> get_yaw_pitch;
    std::function<void(const std::string& action)> press_key;
    std::function<void(int x, int y)> click;
    std::function<void(double x, double y)> move_mouse;
    std::function<int(std::string_view location)> get_pixel_loc;
    std::function<std::string(const std::string& action)> get_input_settings;
    // screen tests; the waits poll for budget x lag_offset seconds
    std::function<bool(const std::string& item, double threshold)> check_template;
    std::function<bool(const std::string& item, double threshold)> inventory_first_slot;
    std::function<bool(const std::string& item, double threshold, double budget)> await_template;
    std::function<bool(const std::string& item, double threshold, double budget)> await_no_bounds;
    std::function<bool(const std::string& item, double threshold, double budget)> await_template_gone;
    // the structure's or creature's inventory
    std::function<void()> inventory_open;
    std::function<bool()> inventory_is_open;
    std::function<void()> inventory_close;
    std::function<void()> transfer_all_from;
    std::function<void(const std::string& item)> search_in_object;
    std::function<void()> drop_all_obj;
    std::function<void()> popcorn_top_row;
    // the character's own inventory
    std::function<void()> player_open;
    std::function<bool()> player_is_open;
    std::function<void()> player_close;
    std::function<void(const std::string& item)> search_in_inventory;
    std::function<void()> transfer_all_inventory;
    std::function<void()> drop_all_inv;
    // the character
    std::function<void(const std::string& context)> force_recovery;
    std::function<void()> crouch;        // the record's crouch()
    std::function<void()> reset_crouch;  // the record's reset_crouch()
};

// Puts these in place; a member left empty takes its default.
void install(services next);
void restore_defaults();
const services& current();

// A wait of base seconds times the setting lag_offset.
void wait(double base_seconds);

}  // namespace source::dudez_bot::visit_seams
