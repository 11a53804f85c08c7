#pragma once
// The scripted game with a base around the character: every subsystem real but the game
// rejoin. Use opens what stands in front (a teleporter screen, a bed screen, nothing), kills
// the character on the implant, lets it out of the tek pod; a held Use shows the bed's radial
// menu, and letting go on its lay-down entry lays the character into the pod. The screens'
// buttons do what the game's do, and the console answers every "ccc".
#include <deque>
#include <set>

#include "player/scripted_game.hpp"
#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/tribelog.hpp"
#include "source/ASA/strucutres/bed.hpp"
#include "source/ASA/strucutres/teleporter.hpp"
#include "source/dudez_bot/render.hpp"

namespace game_test {

class travel_fixture : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        seams::install(real_services());
        new_game();
    }

    // A fresh game and base, for each row of a table; the settings stay.
    void new_game() {
        game = scripted_game();
        game.ccc_default = "-12345.6 6789.1 -250.3 0 0";
        game.after_note = [this](const std::string& what) { world(what); };
        search_clicks_ = tribelog_presses_ = pod_presses_ = holds_ = teleports = beds_spawned = 0;
        pointer_on_laydown_ = false;
        desk->clear_events();
        logs::clear_captured_records();
    }

    // What a user reads and sees of a routine: the records of these functions ("LEVEL function:
    // message") and its camera turns ("turn x y", degrees at this game's one count a degree),
    // each in order.
    static std::vector<std::string> records_read(const std::set<std::string>& functions) {
        std::vector<std::string> out;
        for (const auto& r : logs::captured_records()) {
            if (r.level >= logs::DEBUG_LEVEL && functions.contains(r.function))
                out.push_back(logs::level_name(r.level) + " " + r.function + ": " + r.message);
        }
        return out;
    }
    std::vector<std::string> turns_made() const {
        std::vector<std::string> out;
        for (const auto& e : desk->events_of(event_kind::send_input)) {
            out.push_back("turn " + std::to_string(e.dx) + " " + std::to_string(e.dy));
        }
        return out;
    }

    // --- the base, as a test sets it ---
    std::deque<std::string> use_opens;             // what the next presses of Use open, in turn
    std::string use_default = "teleporter_title";  // then this; "" for nothing
    bool icons_at_once = true;                     // the destination icons come with the screen
    bool placeholder = true;                       // the search field shows its placeholder when opened
    int search_clears_on = 1;                      // search-field click that hides the placeholder; 0: never
    bool destination_ready = true;                 // the first entry shows the ready marker
    bool flash = true;                             // a spawn flashes white for 0.3 s
    bool back_closes = true;
    int tribelog_opens_on = 1;    // ShowTribeManager press that shows the tribe log; 0: never
    bool tribelog_closes = true;  // the close button takes it away
    bool death_shows_beds = true;  // the death screen comes with its bed list
    int pod_menu_from_hold = 1;   // the hold of Use from which the pod shows its radial menu; 0: never
    int pod_exit_presses = 1;     // Use presses that get the character out of the pod; 0: never
    int teleports = 0;
    int beds_spawned = 0;

    void world(const std::string& what) {
        if (what == "Use") return use();
        if (what == "click 500 1300" || what == "click 300 1300") {
            ++search_clicks_;
            if (search_clears_on > 0 && search_clicks_ >= search_clears_on) game.shown["search"] = false;
        } else if (what == "click 450 300") {
            if (destination_ready && (shown("teleporter_title") || shown("beds_title"))) game.shown[ORANGE] = true;
        } else if (what == "click 2200 1300") {
            if (!shown(ORANGE)) return;
            if (shown("teleporter_title")) {
                ++teleports;
            } else {
                ++beds_spawned;
            }
            close_screens();
            game.shown["death_regions"] = false;
            if (flash) {
                game.shown[FLASH] = true;
                desk->after(0.3, [this](platform::fake::desktop&) { game.shown[FLASH] = false; });
            }
        } else if (what == "click 240 1285") {
            if (back_closes) close_screens();
        } else if (what == "ShowTribeManager") {
            ++tribelog_presses_;
            if (tribelog_opens_on > 0 && tribelog_presses_ >= tribelog_opens_on) game.shown["tribelog_check"] = true;
        } else if (what == "click 2400 90") {
            if (tribelog_closes) game.shown["tribelog_check"] = false;
        } else if (what == "hold Use") {
            ++holds_;
            if (pod_menu_from_hold > 0 && holds_ >= pod_menu_from_hold && !shown("tek_pod_recovering"))
                game.shown["bed_radical"] = true;
            pointer_on_laydown_ = false;
        } else if (what == "release Use") {
            if (shown("bed_radical") && pointer_on_laydown_) game.shown["tek_pod_recovering"] = true;
            game.shown["bed_radical"] = false;
        } else if (what.starts_with("move ")) {
            pointer_on_laydown_ = what == move_to(1550, 620);
        }
    }

    bool shown(const std::string& icon) const { return game.is_shown(icon); }

    // Keys held down through system-level events when the test looks.
    bool no_key_held() const { return game.held.empty(); }

private:
    void use() {
        if (shown("tek_pod_recovering")) {
            if (pod_exit_presses > 0 && ++pod_presses_ >= pod_exit_presses) game.shown["tek_pod_recovering"] = false;
            return;
        }
        if (shown("inventory")) {  // on the implant: the character dies
            game.shown["inventory"] = false;
            game.shown["death_regions"] = true;
            game.shown["beds_title"] = death_shows_beds;
            return;
        }
        if (shown("teleporter_title") || shown("beds_title")) return;
        std::string opens = use_default;
        if (!use_opens.empty()) {
            opens = use_opens.front();
            use_opens.pop_front();
        }
        if (opens.empty()) return;
        game.shown[opens] = true;
        search_clicks_ = 0;
        if (opens == "teleporter_title") {
            game.shown["teleporter_icon"] = icons_at_once;
            game.shown["search"] = placeholder;
        }
    }

    void close_screens() {
        for (const char* icon : {"teleporter_title", "teleporter_icon", "search", "beds_title", ORANGE})
            game.shown[icon] = false;
    }

    int search_clicks_ = 0;
    int tribelog_presses_ = 0;
    int pod_presses_ = 0;
    int holds_ = 0;
    bool pointer_on_laydown_ = false;
};

}  // namespace game_test
