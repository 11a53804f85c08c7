#pragma once
// The practice game's world: the character, the screens and the console, answering the
// engine's real inputs. It keeps a journal of what happened (one JSON line per event) and
// writes its whole state whenever it changes.
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "scenario.hpp"
#include "screen_layout.hpp"

namespace practice {

struct input_event {
    enum class kind { posted_key, posted_key_up, posted_button, raw_key, raw_key_up, raw_motion, paste };
    kind type = kind::posted_key;
    std::string key;   // the game's key name ("E", "Tilde", "LeftShift", "One", ...)
    std::string text;  // the character the key types, when it types one
    bool control = false;
    int button = 1;
    int x = 0, y = 0;  // a click's point in the window
    double dx = 0, dy = 0;
};

enum class screen {
    world, player_inventory, structure_inventory, teleporter, bed, tribelog, death, radial,
    main_menu, join_game, server_list  // the game's menus after a disconnect
};
const char* screen_name(screen s);

// The dark noise behind every screen: larger than the window, so that it can slide a little
// every frame.
class backdrop {
public:
    backdrop(int width, int height);
    // Fills the frame with the noise as it lies after `frames` frames.
    void draw(cv::Mat& frame, int frames) const;

private:
    cv::Mat texture_;
};

class world {
public:
    world(scenario s, const std::string& journal_path, const std::string& state_path);

    void handle(const input_event& e, double now);
    void tick(double now);
    void render(cv::Mat& frame, double now) const;

    // Clipboard work the window does for the world on its own thread.
    std::optional<std::string> take_clipboard_text();  // text to put on the clipboard
    // The pointer position is asked when a released Use picks from the radial menu.
    bool wants_pointer() const { return screen_ == screen::radial; }
    void set_pointer(int x, int y) { pointer_x_ = x; pointer_y_ = y; }

    // True once after each change, for a repaint; the state file is written by tick().
    // The game shows its crash window once this answers true.
    bool take_crash() { return std::exchange(crash_now_, false); }

    bool changed() {
        unsaved_ = unsaved_ || changed_;
        return std::exchange(changed_, false);
    }
    void note(const std::string& event, json fields = json::object());

private:
    struct live_structure {
        structure spec;
        std::shared_ptr<item_bag> bag;
        item_bag& items() const { return *bag; }
        double regrows_at = 0;  // when its items next grow back (0: not yet set)
        // a crafting station's queue: products in the order queued, the next done at next_done
        std::vector<std::pair<std::string, long>> queue = {};
        double next_done = 0;
        long made = 0;  // of the queue's first product since it started
    };
    // A slot of a crafting station's grid as its search shows it: an engram, or a stack of an item.
    struct grid_entry {
        bool engram = false;
        std::string name;
        long count = 0;
    };
    struct live_place {
        const place* spec;
        std::vector<live_structure> structures;
    };

    std::string action_of(const std::string& key) const;
    void open_screen(screen s, double now, const std::string& what = "");
    void close_screen(double now);
    live_structure* faced(const std::string& kind_filter = "");
    live_place& here();
    void use_pressed(double now);
    void access_inventory(double now);
    void click(int x, int y, double now);
    void type_text(const std::string& text);
    void run_console(const std::string& command, double now);
    void travel_to(const std::string& teleporter, const char* by, double now);
    void move_all(item_bag& from, item_bag& to, const std::string& from_name, const std::string& to_name,
                  const std::string& only = "");
    void open_crystals(double now);
    long stack_of(const std::string& item) const;
    long slots_of(const item_bag& bag) const;
    long room_in_character(const std::string& item) const;
    bool capped() const;
    bool in_first_player_slot(int x, int y) const;
    void drop_item(int x, int y);
    int structure_top_slot(int x, int y) const;
    void drop_structure_slot(int slot);
    void bag_emptied(double now);
    std::vector<grid_entry> grid_of(const live_structure& st) const;
    long craftable(const live_structure& st, const std::string& product) const;
    std::string craft_suffix(const live_structure& st) const;
    double slot_pitch() const;
    cv::Point cell_origin(const live_structure& st, int index) const;
    int cell_at(const live_structure& st, int x, int y) const;
    void right_click(int x, int y);
    bool craft_click(int x, int y, double now);
    void craft_all(live_structure& st, const std::string& product, double now);
    void run_queues(double now);
    void render_crafting(cv::Mat& frame, const live_structure& st) const;
    std::vector<std::string> list_entries() const;
    bool strikes(const fault& f, screen s, const live_structure* st) const;
    bool request_open(screen s, double now, const std::string& of, live_structure* st = nullptr);
    bool full(const live_structure& s) const;
    void arm_event_faults(screen s, const live_structure* st, double now);
    void arm_event_faults(const std::string& when, double now);
    bool bed_never_ready(const std::string& teleporter) const;
    void die(double now);
    void grind(live_structure& grinder);
    void restore(const json& state);
    void regrow(double now);
    void menu_click(int x, int y, double now);
    void write_state();
    std::string ccc_line() const;

    scenario s_;
    layout at_;
    std::ofstream journal_;
    std::string state_path_;
    std::vector<live_place> places_;

    // the character
    std::size_t place_ = 0;
    std::string standing_on_ = "teleporter";  // "bed" or "teleporter"
    double yaw_ = 0, pitch_ = 0;
    bool crouched_ = false;
    bool in_pod_ = false;
    item_bag carried_;
    item_bag ground_;  // what was dropped, all of it

    // the screens
    screen screen_ = screen::world;
    live_structure* open_structure_ = nullptr;
    bool buffs_shown_ = false;
    std::string search_;        // the list screen's search text
    std::string field_;         // the focused text field: "", "list", "player", "structure"
    bool select_all_ = false;
    int selected_ = -1;         // the list entry picked
    double flash_until_ = 0;
    bool use_held_ = false;
    int pointer_x_ = -1, pointer_y_ = -1;
    std::string player_filter_;
    std::string structure_filter_;

    // the console
    bool console_open_ = false;
    std::string console_text_;
    std::string last_console_;
    int ccc_runs_ = 0;
    std::optional<std::string> clipboard_out_;
    std::vector<std::string> raw_held_;

    // a screen that the scenario makes late: opened by tick() when its time comes
    std::optional<screen> late_screen_;
    std::string late_of_;
    live_structure* late_structure_ = nullptr;
    double late_at_ = 0;

    // per fault of the scenario: how often its event came, and whether it struck
    std::vector<int> fault_seen_;
    std::vector<bool> fault_spent_;
    bool implant_picked_ = false;
    int menu_cell_ = -1;  // the grid cell whose context menu is open on the open station, or -1

    // the disconnect of the scenario, armed by its event and due at its time
    std::optional<double> disconnect_at_;
    std::optional<double> crash_at_;
    bool crash_now_ = false;
    std::string server_filter_;
    bool server_selected_ = false;
    mutable cv::Rect join_game_at_;

    bool changed_ = true;
    bool unsaved_ = true;
};

}  // namespace practice
