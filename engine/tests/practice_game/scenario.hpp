#pragma once
// The practice game's one source of truth: the world, the game's own settings, the engine's
// settings and the faults, read from one JSON file. The game plays it; the test fixture writes
// the bot folder and the game folder from it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace practice {

using json = nlohmann::ordered_json;
using item_bag = std::map<std::string, long>;

struct structure {
    std::string kind;  // "pego", "dedi", "tek_pod", "vault", "storage"
    std::string name;
    double yaw = 0;
    double pitch = 0;
    bool crouched = false;   // reached only while crouching
    std::string item;        // a dedicated storage's one item
    item_bag items;          // what it holds at the start
    long capacity = -1;      // -1: no limit
    long per_use = -1;       // an iguanadon: berries it turns into seeds at one Use (-1: all)
    std::string accepts;     // only items whose name holds this go in (a crop plot takes fertilizer)
    double regrow_seconds = 0;  // > 0: its items grow back to what it held at the start, this often
    std::map<std::string, item_bag> grinds;  // a grinder: what one of each item grinds into
    // A crafting station ("megalab", "replicator"): what one of each product takes, how long one
    // takes, the engram icon that its search shows, and the template it shows while it cannot be made.
    std::map<std::string, item_bag> recipes;
    double craft_seconds = 0.1;
    std::map<std::string, std::string> icons;
    std::map<std::string, std::string> disabled;
};

struct place {
    std::string teleporter;  // its teleporter's name, also its station name
    std::string bed;         // a bed at this place, or empty
    double x = 0, y = 0, z = 0;
    double yaw = 0;          // the station record's facing
    std::vector<structure> structures;
};

// A fault names its target (a screen by its name, or a structure by its name) and the
// occurrence of the target's event it strikes at: the Nth opening of it, the Nth "ccc".
struct fault {
    std::string kind;  // "open_at_press", "never_opens", "never_ready", "late_screen", "console_garbage",
                       // "disconnect", "crash"
    std::string target;
    int press = 0;       // open_at_press: the press that opens it
    int occurrence = 1;  // the others: the occurrence of the event they strike at
    double seconds = 0;
};

struct scenario {
    std::string name;
    int width = 2560;
    int height = 1440;
    std::map<std::string, std::string> bindings;  // action -> game key name
    std::string console_key = "Tilde";
    double look_lr = 1.6, look_ud = 1.6, fov = 1.0;
    double tolerance = 3.0;  // degrees
    int console_grey = 120, console_lower = 110, console_upper = 130;
    std::string start_place;
    double start_yaw = 0, start_pitch = 0;
    std::string start_standing_on = "teleporter";
    double render_pushout = 0;
    int crystals_per_press = 3;
    int seeds_per_berry = 1;
    item_bag crystal_loot;  // what one crystal holds
    long player_slots = -1;  // the character's slot cap (-1: none)
    item_bag stack_sizes;    // items per slot, by item (100 when not named)
    std::vector<place> places;
    std::vector<fault> faults;
    json settings;  // the engine's settings.json, whole
    json pego;      // json_files/pego.json
    json dudez;     // json_files/dudez.json
    json dedis;     // the dedis profile file
    json deposit_angles;
    json vaults;
    std::optional<json> y_trap_stations;  // the Y-trap stations profile file, when the scenario has one
    std::optional<json> polymer_angles;   // the industry angles profile file, when the scenario has one
};

json load_scenario_document(const std::string& path);  // with its base merged in
scenario load_scenario(const std::string& path);
scenario parse_scenario(const json& document);

const place* find_place(const scenario& s, const std::string& teleporter);

// The screens a fault may name (screen_name's names).
const std::vector<std::string>& screen_names();

}  // namespace practice
