/*
 * Turns a scenario's JSON into the `scenario` struct and refuses faults whose kind or target it
 * does not know. load_scenario first reads the document, folding in a base document when one is
 * named, and hands the result to parse_scenario, so parsing works on a single merged object.
 * Required keys are read with at(), which throws when one is missing, while optional ones go
 * through value_or with a default. Places have to be parsed before faults, because check_fault
 * looks targets up among the beds and structures already stored.
 */
#include "scenario.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "common/paths.hpp"

namespace practice {
namespace {

item_bag bag_of(const json& value) {
    item_bag bag;
    // Anything but an object gives an empty bag instead of an error, though a string used as a
    // count still throws in get<long>().
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) bag[it.key()] = it.value().get<long>();
    }
    return bag;
}

// The fallback stands in for an absent key, not for a bad value: a key that is present with the
// wrong type, such as a string where T is int, makes get<T>() throw, so a mistyped setting is not
// quietly replaced by its default.
template <class T>
T value_or(const json& object, const char* key, T fallback) {
    const auto it = object.find(key);
    return it == object.end() ? fallback : it->get<T>();
}

bool names_structure(const scenario& s, const std::string& name) {
    for (const auto& p : s.places) {
        for (const auto& st : p.structures) {
            if (st.name == name) return true;
        }
    }
    return false;
}

bool names_bed(const scenario& s, const std::string& name) {
    for (const auto& p : s.places) {
        // A place without a bed stores an empty string, so the first test keeps an empty target
        // from matching it.
        if (!p.bed.empty() && p.bed == name) return true;
    }
    return false;
}

// A fault that could never strike is a mistake in the scenario, not a fault the engine got through.
void check_fault(const scenario& s, const fault& f) {
    static const std::vector<std::string> kinds{"open_at_press", "never_opens", "never_ready", "late_screen",
                                                "console_garbage", "disconnect", "crash"};
    // The kind is checked first because it decides below which targets are allowed; an unknown
    // kind would otherwise fall into the last branch and be judged as a screen or structure fault.
    if (std::find(kinds.begin(), kinds.end(), f.kind) == kinds.end()) {
        throw std::runtime_error("the scenario names an unknown fault kind \"" + f.kind + "\"");
    }
    if (f.occurrence < 1) throw std::runtime_error("a " + f.kind + " fault's occurrence counts from 1");
    const auto& screens = screen_names();
    const bool screen = std::find(screens.begin(), screens.end(), f.target) != screens.end();
    bool known = false;
    if (f.kind == "console_garbage") {
        // The target may be left out here, since this kind accepts nothing but the console.
        known = f.target.empty() || f.target == "console";
    } else if (f.kind == "never_ready") {
        // Screen names do not count for this kind: "teleporter" passes only if a bed or structure
        // carries that name.
        known = names_bed(s, f.target) || names_structure(s, f.target);
    } else if (f.kind == "disconnect" || f.kind == "crash") {
        // These two kinds also accept "tribelog_in_pod", which is neither in screen_names() nor
        // needs to be a structure's name.
        known = screen || names_structure(s, f.target) || f.target == "tribelog_in_pod";
    } else {
        known = screen || names_structure(s, f.target);
    }
    if (!known) {
        throw std::runtime_error("the scenario's " + f.kind + " fault names an unknown target \"" + f.target + "\"");
    }
}

}  // namespace

// check_fault compares targets with these strings exactly, so a screen missing here or spelled
// differently makes a scenario that names it fail to load. The list is built on the first call and
// lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& screen_names() {
    static const std::vector<std::string> names{"world",   "player_inventory", "structure_inventory", "teleporter",
                                                "bed",     "tribelog",         "death",               "radial",
                                                "main_menu", "join_game",      "server_list"};
    return names;
}

scenario parse_scenario(const json& d) {
    scenario s;
    s.name = value_or<std::string>(d, "name", "practice");
    s.width = d.at("resolution").at(0).get<int>();
    s.height = d.at("resolution").at(1).get<int>();
    for (auto it = d.at("bindings").begin(); it != d.at("bindings").end(); ++it) {
        s.bindings[it.key()] = it.value().get<std::string>();
    }
    s.console_key = value_or<std::string>(d, "console_key", "Tilde");
    const json& look = d.at("look");
    s.look_lr = look.at("left_right").get<double>();
    s.look_ud = look.at("up_down").get<double>();
    s.fov = look.at("fov").get<double>();
    s.tolerance = value_or<double>(d, "tolerance_degrees", 3.0);
    const json& console = d.at("console");
    s.console_grey = console.at("grey").get<int>();
    s.console_lower = console.at("lower_bound").get<int>();
    s.console_upper = console.at("upper_bound").get<int>();
    const json& start = d.at("start");
    s.start_place = start.at("place").get<std::string>();
    s.start_yaw = start.at("yaw").get<double>();
    s.start_pitch = start.at("pitch").get<double>();
    s.start_standing_on = value_or<std::string>(start, "standing_on", "teleporter");
    s.render_pushout = d.at("settings").at("render_pushout").get<double>();
    s.crystals_per_press = value_or<int>(d, "crystals_per_press", 3);
    s.seeds_per_berry = value_or<int>(d, "seeds_per_berry", 1);
    s.crystal_loot = bag_of(d.at("crystal_loot"));
    s.player_slots = value_or<long>(d, "player_slots", -1);
    s.stack_sizes = bag_of(value_or<json>(d, "stack_sizes", json::object()));
    for (const auto& p : d.at("places")) {
        place pl;
        pl.teleporter = p.at("teleporter").get<std::string>();
        pl.bed = value_or<std::string>(p, "bed", "");
        pl.x = p.at("position").at(0).get<double>();
        pl.y = p.at("position").at(1).get<double>();
        pl.z = p.at("position").at(2).get<double>();
        pl.yaw = p.at("yaw").get<double>();
        // The array returned by value_or is a temporary, but the range-for keeps it alive until
        // the loop ends.
        for (const auto& st : value_or<json>(p, "structures", json::array())) {
            structure t;
            t.kind = st.at("kind").get<std::string>();
            // An unnamed structure takes its kind as its name, so a fault can target "vault"
            // without the scenario naming one. Two unnamed structures of one kind then share that
            // name.
            t.name = value_or<std::string>(st, "name", t.kind);
            t.yaw = st.at("yaw").get<double>();
            t.pitch = st.at("pitch").get<double>();
            t.crouched = value_or<bool>(st, "crouched", false);
            t.item = value_or<std::string>(st, "item", "");
            t.items = bag_of(value_or<json>(st, "items", json::object()));
            t.capacity = value_or<long>(st, "capacity", -1);
            t.accepts = value_or<std::string>(st, "accepts", "");
            t.per_use = value_or<long>(st, "per_use", -1);
            t.regrow_seconds = value_or<double>(st, "regrow_seconds", 0.0);
            // Held in a named variable because begin() and end() must come from the same object;
            // calling value_or twice in the loop header would give iterators into two different
            // copies. The recipes below are read the same way.
            const json grinds = value_or<json>(st, "grinds", json::object());
            for (auto it = grinds.begin(); it != grinds.end(); ++it) t.grinds[it.key()] = bag_of(it.value());
            const json recipes = value_or<json>(st, "recipes", json::object());
            for (auto it = recipes.begin(); it != recipes.end(); ++it) t.recipes[it.key()] = bag_of(it.value());
            t.craft_seconds = value_or<double>(st, "craft_seconds", 0.1);
            t.icons = value_or<std::map<std::string, std::string>>(st, "icons", {});
            t.disabled = value_or<std::map<std::string, std::string>>(st, "disabled", {});
            pl.structures.push_back(std::move(t));
        }
        s.places.push_back(std::move(pl));
    }
    for (const auto& f : value_or<json>(d, "faults", json::array())) {
        fault x;
        x.kind = f.at("kind").get<std::string>();
        x.target = value_or<std::string>(f, "target", "");
        x.press = value_or<int>(f, "press", 0);
        x.occurrence = value_or<int>(f, "occurrence", 1);
        x.seconds = value_or<double>(f, "seconds", 0.0);
        // Checked against s.places as filled above, and before the fault is stored, so the first
        // bad fault stops the whole load with an exception.
        check_fault(s, x);
        s.faults.push_back(std::move(x));
    }
    s.settings = d.at("settings");
    // A missing key becomes an empty array or object for these five members, so their users see
    // "absent" and "empty" alike.
    s.pego = value_or<json>(d, "pego", json::array());
    s.dudez = value_or<json>(d, "dudez", json::array());
    s.dedis = value_or<json>(d, "dedis", json::array());
    s.deposit_angles = value_or<json>(d, "deposit_angles", json::object());
    s.vaults = value_or<json>(d, "vaults", json::array());
    // These two stay unset when the key is absent, which keeps "no such file in this scenario"
    // distinct from a file that is present but empty.
    if (d.contains("y_trap_stations")) s.y_trap_stations = d.at("y_trap_stations");
    if (d.contains("polymer_angles")) s.polymer_angles = d.at("polymer_angles");
    return s;
}

json load_scenario_document(const std::string& path) {
    std::ifstream in(common::path_from_utf8(path));
    if (!in) throw std::runtime_error("cannot open the scenario " + path);
    json document = json::parse(in);
    // A scenario may name another in its folder as its base and change only what differs.
    if (const auto base = document.find("base"); base != document.end()) {
        // The base is looked up beside the file that names it. "runs/night.json" gives "runs/"; a
        // bare "night.json" has no separator, so npos + 1 wraps to 0 and the folder is empty.
        const std::string folder = path.substr(0, path.find_last_of("/\\") + 1);  // either separator on Windows
        // The recursion resolves the base's own base first, so in a chain the file nearest to the
        // one asked for wins.
        json whole = load_scenario_document(folder + base->get<std::string>());
        // Removed before the merge so that the merged result carries no "base" key.
        document.erase("base");
        // merge_patch merges objects key by key, replaces arrays whole and deletes a key whose
        // patch value is null. Changing one entry of "places" therefore means restating the entire
        // array, while one key inside "settings" can be changed alone.
        whole.merge_patch(document);
        return whole;
    }
    return document;
}

scenario load_scenario(const std::string& path) { return parse_scenario(load_scenario_document(path)); }

// Returns the first place with exactly this teleporter name, or null. The pointer refers into
// s.places, so it lasts only while the scenario lives and that vector is not changed.
const place* find_place(const scenario& s, const std::string& teleporter) {
    for (const auto& p : s.places) {
        if (p.teleporter == teleporter) return &p;
    }
    return nullptr;
}

}  // namespace practice
