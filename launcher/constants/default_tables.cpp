/*
 * Builds the launcher's default JSON tables, each in a lambda that runs on the first call and
 * fills a function-local static. The language runs that step once even if several threads arrive
 * together, and later calls return a reference to the same constant object. Directions come in two
 * shapes, a [yaw, pitch] pair from angle() and a list of [yaw, pitch, crouched] triples from
 * points().
 */
#include "constants/default_tables.hpp"

#include <initializer_list>

namespace launcher {
namespace {

using common::json;

json angle(double yaw, double pitch) { return json::array({yaw, pitch}); }

// One flag serves the whole list: points({{12.5, 21.8}}, false) gives [[12.5, 21.8, false]]. The
// order of the list is kept.
json points(std::initializer_list<std::pair<double, double>> list, bool crouched) {
    json out = json::array();
    for (const auto& [yaw, pitch] : list) out.push_back(json::array({yaw, pitch, crouched}));
    return out;
}

}  // namespace

const json& DEFAULT_SETTINGS() {
    static const json table = [] {
        // The order of these assignments is the order of the keys, so a new key belongs where
        // records should show it, and the count in the header changes with it.
        json s = json::object();
        s["screen_resolution"] = "VALUE DOES NOT MATTER";
        s["base_path"] = "VALUE DOES NOT MATTER";
        // The form of the literal decides the stored type: 1.0 becomes a floating-point number,
        // while 3 or 7200 below becomes an integer.
        s["lag_offset"] = 1.0;
        s["iguanadon"] = "DUDEZIGUANADON";
        s["drop_off"] = "DUDEZDEDI";
        s["bed_spawn"] = "DUDEZRENDER";
        s["berry_station"] = "DUDEZBERRYSTATION";
        s["grindables"] = "DUDEZGRINDABLES";
        s["berry_type"] = "mejoberry";
        s["replicator"] = "replicator";
        s["shard"] = "shard";
        s["lab"] = "lab";
        s["station_yaw"] = 0.0;
        s["station_yaw_singleplayer"] = 0.0;
        s["station_yaw_official"] = 0.0;
        s["render_pushout"] = 0.0;
        s["height_ele"] = 3;
        s["height_grind"] = 3;
        s["command_prefix"] = "%";
        // A string, unlike the numeric settings around it, so code that reads it as a number has
        // to convert it.
        s["server_number"] = "0";
        s["singleplayer"] = false;
        s["discord_enabled"] = true;
        s["external_berry"] = false;
        s["seeds_230"] = false;
        s["side_crop_plot"] = false;
        s["y_trap_bot"] = false;
        s["dudez_visit_delay"] = 7200;
        s["y_trap_enabled"] = false;
        s["polymer_enabled"] = false;
        s["industry_element_enabled"] = false;
        s["industry_element_shard_enabled"] = false;
        s["industry_electronics_enabled"] = false;
        s["industry_tek_ceiling_enabled"] = false;
        s["industry_visit_delay"] = 2700;
        s["pego_enabled"] = true;
        s["pego_combined"] = false;
        s["pego_visit_delay"] = 1800;
        s["log_channel_dudez"] = "";
        s["log_active_queue"] = "";
        s["log_wait_queue"] = "";
        s["discord_api_key"] = "";
        return s;
    }();
    return table;
}

const json& DEFAULT_APP_STATE() {
    static const json table = [] {
        json s = json::object();
        s["onboarding_complete"] = false;
        s["always_on_top"] = false;
        s["theme"] = "dark";
        return s;
    }();
    return table;
}

const json& DEFAULT_Y_TRAP_POINTS() {
    static const json table = [] {
        json s = json::object();
        // The yaw stays at 4.0 and only the pitch climbs, from -27.0 to 31.5; crop_left uses the
        // same eight pitches at yaw -179.0.
        s["crop_right"] = points({{4.0, -27.0}, {4.0, -18.6}, {4.0, -11.1}, {4.0, -1.75},
                                  {4.0, 8.9}, {4.0, 16.4}, {4.0, 24.1}, {4.0, 31.5}}, true);
        // Here the yaw shifts slightly too, from the fifth point on, so these pairs cannot be
        // replaced by one yaw and a list of pitches.
        s["crop_front"] = points({{-86.9, -45.5}, {-86.9, -35.0}, {-86.9, -23.0}, {-86.9, -3.5},
                                  {-87.34, 18.96}, {-87.69, 36.75}, {-87.16, 47.0}, {-86.46, 55.83}}, true);
        s["crop_left"] = points({{-179.0, -27.0}, {-179.0, -18.6}, {-179.0, -11.1}, {-179.0, -1.75},
                                 {-179.0, 8.9}, {-179.0, 16.4}, {-179.0, 24.1}, {-179.0, 31.5}}, true);
        return s;
    }();
    return table;
}

const json& DEFAULT_DEPOSIT_ANGLES() {
    static const json table = [] {
        json s = json::object();
        // The table mixes both shapes: the first four entries are single pairs, the two stacks are
        // lists of triples, and a reader has to know by key which one it gets.
        s["grinder_deposit"] = angle(91.84, -6.5);
        s["grinder_collect"] = angle(3.34, -4.93);
        s["dudez_face_right"] = angle(-52.44, 2.2);
        s["dudez_face_left"] = angle(-140.69, 2.2);
        s["right_dedi_stack"] = points({{12.5, 21.8}, {12.5, -14.4}, {12.5, -43.0}}, false);
        // Two yaws at two pitches: 130.0 and 57.5 at 10.9, then the same two at 42.75.
        s["rear_dedi_stack"] = points({{130.0, 10.9}, {57.5, 10.9}, {130.0, 42.75}, {57.5, 42.75}}, false);
        return s;
    }();
    return table;
}

const json& DEFAULT_POLYMER_MEGALAB() {
    // The table is the pair itself, with no key around it.
    static const json table = angle(178.57, -17.09);
    return table;
}

}  // namespace launcher
