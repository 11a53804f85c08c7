/*
 * Plays the game's part for the engine under test: a state machine of screens that input events
 * and the clock move along. Input reaches handle, which turns keys and clicks into changes of the
 * bags, the posture or the screen; tick then fires whatever has come due and saves the state, and
 * render draws the templates that fit the present state. Openings that faults may touch pass
 * through request_open, while the menus and a disconnect switch screens directly. The journal
 * records events as they happen and the state file holds the latest totals, from which a restarted
 * game resumes. A frame of the join screen must be rendered before its button can be clicked,
 * because render stores where the button went.
 */
#include "world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

#include <opencv2/imgproc.hpp>

#include "common/paths.hpp"
#include "source/utility/windows.hpp"

namespace practice {
namespace {

// Gives the shortest turn between two yaws, from 0 to 180. fmod keeps the sign of its input, so
// the second step adds 360 before wrapping again. For 170 and -170 the sum 520 wraps to 160, and
// taking off 180 leaves -20, so the gap is 20 and not 340.
double angle_gap(double a, double b) {
    const double d = std::fmod(std::fmod(a - b + 180.0, 360.0) + 360.0, 360.0) - 180.0;
    return std::fabs(d);
}

// Wraps a yaw into -180 (included) to 180 (excluded): 190 becomes -170, -190 becomes 170 and 180
// becomes -180. The journal, the state file and the ccc line rely on this range.
double normal_yaw(double yaw) {
    double r = std::fmod(std::fmod(yaw, 360.0) + 360.0, 360.0);
    if (r >= 180.0) r -= 360.0;
    return r;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string lower(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// An empty filter lets everything through; otherwise it is a substring test without regard to
// case, so "Berry" matches "mejoberry". The item filters, the list search and a storage's accepts
// rule share it.
bool matches(const std::string& name, const std::string& filter) {
    return filter.empty() || lower(name).find(lower(filter)) != std::string::npos;
}

// Moves leave an item in its bag with a count of zero instead of erasing it. Those entries are
// dropped here, so an absent item in the journal or the state file means none.
json bag_json(const item_bag& bag) {
    json out = json::object();
    for (const auto& [k, v] : bag) {
        if (v != 0) out[k] = v;
    }
    return out;
}

// How long frames stay white after travel_to, counted on the clock passed to tick and render.
constexpr double FLASH_SECONDS = 0.5;
constexpr double UNDERFOOT_PITCH = -70;  // at or below: looking at what the character stands on
// The lower limit lies below UNDERFOOT_PITCH, so a camera pulled all the way down does reach the
// underfoot range.
constexpr double PITCH_MIN = -80;
constexpr double PITCH_MAX = 87;

}  // namespace

// These words are more than labels: faults name their targets with them, and the journal and state
// file carry them. Renaming one silently stops the faults aimed at that screen.
const char* screen_name(screen s) {
    switch (s) {
        case screen::world: return "world";
        case screen::player_inventory: return "player_inventory";
        case screen::structure_inventory: return "structure_inventory";
        case screen::teleporter: return "teleporter";
        case screen::bed: return "bed";
        case screen::tribelog: return "tribelog";
        case screen::death: return "death";
        case screen::radial: return "radial";
        case screen::main_menu: return "main_menu";
        case screen::join_game: return "join_game";
        case screen::server_list: return "server_list";
    }
    return "?";
}

// Builds the live places from the scenario, then applies a saved state over them if there is one.
// The journal is opened for appending, so a restarted game continues the record of the run before
// it.
world::world(scenario s, const std::string& journal_path, const std::string& state_path)
    : s_(std::move(s)), journal_(common::path_from_utf8(journal_path), std::ios::app), state_path_(state_path) {
    at_.width = s_.width;
    at_.height = s_.height;
    for (const auto& p : s_.places) {
        // The live place points into s_.places, so that vector must not be resized or replaced
        // while the world exists.
        live_place lp{&p, {}};
        for (const auto& st : p.structures) {
            // Structures of one name at two places are one structure reached from both (a grinder
            // between the drop-off and the grindables station): they share what they hold.
            std::shared_ptr<item_bag> bag;
            // Only places already finished are searched, so sharing works between places and not
            // within one. The bag keeps the starting items of the first place that names the
            // structure; those listed at a later place do not refill it.
            for (auto& other : places_) {
                for (auto& o : other.structures) {
                    if (o.spec.name == st.name) bag = o.bag;
                }
            }
            if (!bag) bag = std::make_shared<item_bag>(st.items);
            lp.structures.push_back({st, bag});
        }
        places_.push_back(std::move(lp));
    }
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (places_[i].spec->teleporter == s_.start_place) place_ = i;
    }
    standing_on_ = s_.start_standing_on;
    yaw_ = s_.start_yaw;
    pitch_ = s_.start_pitch;
    // Both vectors run parallel to s_.faults by index: how many times a fault's moment has come
    // up, and whether a fault that happens once has been used.
    fault_seen_.assign(s_.faults.size(), 0);
    fault_spent_.assign(s_.faults.size(), false);
    // A game started again (after its crash) goes on from the world it left, at its main menu.
    std::ifstream saved(common::path_from_utf8(state_path_));
    // The mere presence of a readable state file makes this start a restart. Parsing runs without
    // exceptions, so a file that is not JSON gives a discarded value, fails the object test and
    // leaves a fresh start.
    if (saved) {
        const json state = json::parse(saved, nullptr, false);
        if (state.is_object()) {
            restore(state);
            // The disconnect and the crash have struck already: the world goes on without them.
            for (std::size_t i = 0; i < s_.faults.size(); ++i) {
                if (s_.faults[i].kind == "disconnect" || s_.faults[i].kind == "crash") fault_spent_[i] = true;
            }
            // The saved screen is not brought back: the engine has to go through the join screens
            // again. Faults of other kinds begin counting from zero once more.
            screen_ = screen::main_menu;
            note("game_restarted");
        }
    }
    // Written at once, so a state file exists before the first input or tick.
    write_state();
}

// Runs after the constructor has built the places, because it only refills their bags. Missing
// scalar fields fall back to the scenario's or to false, and a missing ground is empty, but a
// state without "carried" or "structures" throws.
void world::restore(const json& state) {
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (places_[i].spec->teleporter == state.value("place", "")) place_ = i;
    }
    standing_on_ = state.value("standing_on", standing_on_);
    yaw_ = state.value("yaw", yaw_);
    pitch_ = state.value("pitch", pitch_);
    crouched_ = state.value("crouched", false);
    in_pod_ = state.value("in_pod", false);
    carried_.clear();
    for (auto it = state.at("carried").begin(); it != state.at("carried").end(); ++it) {
        carried_[it.key()] = it.value().get<long>();
    }
    ground_.clear();
    const json ground = state.value("ground", json::object());
    for (auto it = ground.begin(); it != ground.end(); ++it) ground_[it.key()] = it.value().get<long>();
    for (auto& p : places_) {
        for (auto& st : p.structures) {
            // Cleared first because the file leaves out zero counts: a starting item that is
            // absent from it was used up and must not come back. A structure shared by two places
            // is cleared and refilled twice with the same contents.
            st.items().clear();
            const auto saved = state.at("structures").find(st.spec.name);
            if (saved == state.at("structures").end()) continue;
            for (auto it = saved->begin(); it != saved->end(); ++it) st.items()[it.key()] = it.value().get<long>();
        }
    }
}

// Appends one JSON object on a line of its own. The flush lets a reader follow the journal while
// the game runs and keeps the last events if the process ends abruptly. Setting changed_ here
// means a method that notes an event needs no flag of its own; one that changes state silently
// must set it.
void world::note(const std::string& event, json fields) {
    json line = json::object();
    line["event"] = event;
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    journal_ << line.dump() << '\n';
    journal_.flush();
    changed_ = true;
}

// Translates a key into the action bound to it, the console key taking precedence over the
// bindings. An unbound key comes back under its own name, so the result may be either an action or
// a key.
std::string world::action_of(const std::string& key) const {
    if (key == s_.console_key) return "ConsoleKeys";
    for (const auto& [action, bound] : s_.bindings) {
        if (bound == key) return action;
    }
    return key;
}

world::live_place& world::here() { return places_[place_]; }

// Finds the first structure, in the scenario's order, that lies within the tolerance in both yaw
// and pitch, so overlapping structures are decided by their order. Yaw needs angle_gap because it
// wraps; pitch is clamped and can be subtracted directly. Returns null when nothing fits, which
// callers must check.
world::live_structure* world::faced(const std::string& kind_filter) {
    for (auto& st : here().structures) {
        if (!kind_filter.empty() && st.spec.kind != kind_filter) continue;
        if (angle_gap(yaw_, st.spec.yaw) > s_.tolerance) continue;
        if (std::fabs(pitch_ - st.spec.pitch) > s_.tolerance) continue;
        // A bag on the floor is there only while it holds something, and is reached in any posture.
        if (st.spec.kind == "bag" ? slots_of(st.items()) == 0 : st.spec.crouched != crouched_) continue;
        return &st;
    }
    return nullptr;
}

// Clears the typed filters, the selection and the picked implant, so nothing from the last screen
// leaks into this one. It leaves open_structure_ alone: whoever opens a structure's inventory sets
// that pointer afterwards.
void world::open_screen(screen s, double, const std::string& what) {
    screen_ = s;
    buffs_shown_ = false;
    field_.clear();
    search_.clear();
    selected_ = -1;
    player_filter_.clear();
    structure_filter_.clear();
    implant_picked_ = false;
    menu_cell_ = -1;
    json fields{{"screen", screen_name(s)}};
    if (!what.empty()) fields["of"] = what;
    note("screen_opened", fields);
}

// Does nothing in the world, so a stray Escape leaves no journal line. Dropping open_structure_ is
// also what lets regrow refill that structure again.
void world::close_screen(double) {
    if (screen_ == screen::world) return;
    note("screen_closed", {{"screen", screen_name(screen_)}});
    screen_ = screen::world;
    open_structure_ = nullptr;
    field_.clear();
    menu_cell_ = -1;
}

// A fault's target may be a screen or one structure: "teleporter" strikes each opening of that
// screen, while a structure's name strikes only when that structure is passed along.
bool world::strikes(const fault& f, screen s, const live_structure* st) const {
    return f.target == screen_name(s) || (st != nullptr && f.target == st->spec.name);
}

// Every screen the character opens comes here: a fault may refuse it, make it late, or arm
// a disconnect or a crash on its opening.
bool world::request_open(screen s, double now, const std::string& of, live_structure* st) {
    // Answering true here keeps a repeated key press from restarting the delay or counting toward
    // another fault.
    if (late_screen_) return true;  // one is on its way already
    bool refused = false;
    // The refusing faults come first, and the loop goes on after a match so that each matching one
    // counts the press. With press 3 the first two presses are refused (1 < 3, 2 < 3), the third
    // opens the screen, and so do later ones.
    for (std::size_t i = 0; i < s_.faults.size(); ++i) {
        const fault& f = s_.faults[i];
        if (!strikes(f, s, st)) continue;
        if (f.kind == "never_opens" || (f.kind == "open_at_press" && fault_seen_[i] + 1 < f.press)) {
            refused = true;
            note("open_refused", {{"of", f.target}, {"press", ++fault_seen_[i]}});
        } else if (f.kind == "open_at_press") {
            ++fault_seen_[i];
        }
    }
    // A refused press ends here, so it neither counts as an occurrence for a late screen nor arms
    // a disconnect or a crash.
    if (refused) return false;
    // With occurrence 2 the first opening only counts (1 < 2) and the second is held back. The
    // screen to open is stored with its structure and due time for tick; the true returned means
    // the press was accepted, not that the screen is already up.
    for (std::size_t i = 0; i < s_.faults.size(); ++i) {
        const fault& f = s_.faults[i];
        if (f.kind != "late_screen" || fault_spent_[i] || !strikes(f, s, st)) continue;
        if (++fault_seen_[i] < f.occurrence) continue;
        fault_spent_[i] = true;
        late_screen_ = s;
        late_of_ = of;
        late_structure_ = st;
        late_at_ = now + f.seconds;
        note("screen_late", {{"screen", screen_name(s)}, {"of", of}, {"seconds", f.seconds}});
        return true;
    }
    // Faults tied to this opening are armed only now that the screen is really shown; tick does
    // the same for a late one.
    open_screen(s, now, of);
    if (s == screen::structure_inventory) open_structure_ = st;
    arm_event_faults(s, st, now);
    return true;
}

// A negative capacity means no limit. The limit counts single items across the whole bag, not
// slots or stacks.
bool world::full(const live_structure& st) const {
    if (st.spec.capacity < 0) return false;
    long total = 0;
    for (const auto& [item, count] : st.items()) total += count;
    return total >= st.spec.capacity;
}

// One opening counts under two names, the screen's and the structure's, so a fault can wait for
// either.
void world::arm_event_faults(screen s, const live_structure* st, double now) {
    arm_event_faults(std::string(screen_name(s)), now);
    if (st != nullptr) arm_event_faults(st->spec.name, now);
}

// Counts an event toward the disconnects and crashes waiting for it and, at the wanted occurrence,
// sets the time when tick will carry it out. The fault is spent when armed, not when it strikes,
// so a further event in between does not move the time.
void world::arm_event_faults(const std::string& when, double now) {
    for (std::size_t i = 0; i < s_.faults.size(); ++i) {
        const fault& f = s_.faults[i];
        if ((f.kind != "disconnect" && f.kind != "crash") || fault_spent_[i] || f.target != when) continue;
        if (++fault_seen_[i] < f.occurrence) continue;
        fault_spent_[i] = true;
        (f.kind == "crash" ? crash_at_ : disconnect_at_) = now + f.seconds;
    }
}

// Takes a teleporter's name because list entries are teleporter names even on the bed and death
// screens. The fault itself may name the place's bed or any structure there, such as a pod.
bool world::bed_never_ready(const std::string& teleporter) const {
    const place* p = find_place(s_, teleporter);
    if (p == nullptr) return false;
    for (const auto& f : s_.faults) {
        if (f.kind != "never_ready") continue;
        if (!p->bed.empty() && f.target == p->bed) return true;
        for (const auto& st : p->structures) {
            if (st.name == f.target) return true;
        }
    }
    return false;
}

// The implant used from the inventory: the character dies where it is, its inventory stays on
// its body, and the death screen lists the beds to respawn at.
void world::die(double now) {
    // Journalled before the bag is cleared, since this is the only record of what was lost.
    note("died", {{"place", here().spec->teleporter}, {"carried", bag_json(carried_)}});
    carried_.clear();
    in_pod_ = false;
    crouched_ = false;
    // The inventory has to be closed first: if a fault makes the death screen late, tick shows it
    // only when the world is on screen.
    close_screen(now);
    request_open(screen::death, now, "death");
}

// Walks the way back into the server: start, join game, then search, first server and join in the
// server list. Each step is accepted only on its own screen, so clicks sent too early are noted as
// missed.
void world::menu_click(int x, int y, double now) {
    if (screen_ == screen::main_menu && at_.join_hits(x, y, "start")) {
        open_screen(screen::join_game, now);
    } else if (screen_ == screen::join_game && join_game_at_.contains(cv::Point(x, y))) {
        open_screen(screen::server_list, now);
        // open_screen does not reset these two, so entering the list clears them here. Coming back
        // to it therefore needs a new search.
        server_filter_.clear();
        server_selected_ = false;
    } else if (screen_ == screen::server_list && at_.join_hits(x, y, "search")) {
        field_ = "server";
    } else if (screen_ == screen::server_list && at_.join_hits(x, y, "first_server")) {
        field_.clear();
        const std::string server = s_.settings.value("server_number", "");
        // The first row can be picked only after some text was typed and the server's number
        // contains it. Until then the join button is neither drawn nor clickable.
        server_selected_ = !server_filter_.empty() && server.find(server_filter_) != std::string::npos;
        changed_ = true;
    } else if (screen_ == screen::server_list && server_selected_ && at_.join_hits(x, y, "join")) {
        note("rejoined", {{"server", s_.settings.value("server_number", "")}});
        // Goes back to the world directly; the "rejoined" event stands in for the usual
        // "screen_closed". Place, posture and bags are as they were before the disconnect.
        screen_ = screen::world;
        field_.clear();
    } else if (screen_ == screen::server_list && at_.join_hits(x, y, "back")) {
        open_screen(screen::join_game, now);
    } else if (screen_ != screen::main_menu || !at_.join_hits(x, y, "accept")) {
        // An accept click on the main menu is the one exception: it does nothing and is not
        // recorded as a miss.
        note("click_missed", {{"screen", screen_name(screen_)}, {"x", x}, {"y", y}});
    }
}

// Raw events carry the camera and held keys; posted ones carry clicks and typed keys. Only a
// posted key press leaves the switch, and the tests below then form a priority order: open
// console, console key, text field, Escape, posture, inventory keys, and last the keys that work
// in the world alone. Moving a test changes which of them takes a key.
void world::handle(const input_event& e, double now) {
    using k = input_event::kind;
    switch (e.type) {
        case k::raw_motion: {
            if (screen_ != screen::world || console_open_) return;
            // Pixels needed for one degree, growing as the sensitivity or field of view falls
            // below its maximum. At half the maximum look_lr and full field of view the scale
            // doubles, so the same dx turns the camera half as far.
            const double scale_x = source::utility::windows::PIXELS_PER_DEGREE *
                                   (source::utility::windows::max_lr_sens / s_.look_lr) *
                                   (source::utility::windows::max_fov / s_.fov);
            const double scale_y = source::utility::windows::PIXELS_PER_DEGREE *
                                   (source::utility::windows::max_ud_sens / s_.look_ud) *
                                   (source::utility::windows::max_fov / s_.fov);
            yaw_ = normal_yaw(yaw_ + e.dx / scale_x);
            // A positive dy moves the pointer down and so lowers the pitch. Unlike yaw it stops at
            // its limits instead of wrapping.
            pitch_ = std::clamp(pitch_ - e.dy / scale_y, PITCH_MIN, PITCH_MAX);
            changed_ = true;
            return;
        }
        case k::raw_key: {
            // A key is listed once however often its press repeats, and its release removes it, so
            // the list is the set of keys held right now.
            if (std::find(raw_held_.begin(), raw_held_.end(), e.key) == raw_held_.end()) raw_held_.push_back(e.key);
            const bool control = std::find(raw_held_.begin(), raw_held_.end(), "LeftControl") != raw_held_.end();
            if (e.key == "V" && control) {
                // the paste itself follows as its own event, with the clipboard's text
            } else if (e.key == "Up" && console_open_) {
                // Recalls the last command run, replacing whatever had been typed.
                console_text_ = last_console_;
            } else if (action_of(e.key) == "Use" && screen_ == screen::world && !console_open_) {
                use_held_ = true;
                // The radial belongs to holding the key: the press opens it and the release below
                // makes the choice. With it up, a posted Use press goes no further than the
                // world-only check.
                if (live_structure* pod = faced("tek_pod"); pod != nullptr && !in_pod_) {
                    request_open(screen::radial, now, "tek_pod", pod);
                }
            }
            return;
        }
        case k::raw_key_up: {
            raw_held_.erase(std::remove(raw_held_.begin(), raw_held_.end(), e.key), raw_held_.end());
            if (action_of(e.key) == "Use") {
                use_held_ = false;
                if (screen_ == screen::radial) {
                    // Releasing over the lay-down option enters the pod; releasing anywhere else
                    // just closes the radial. The slack of 40 pixels is wider than the default for
                    // other points.
                    const bool on_lay_down = at_.hits(pointer_x_, pointer_y_, "radical_laydown_x", "radical_laydown_y", 40);
                    close_screen(now);
                    if (on_lay_down) {
                        in_pod_ = true;
                        pitch_ = 0;  // lying down levels the camera
                        note("entered_pod", {{"place", here().spec->teleporter}});
                    }
                }
            }
            return;
        }
        case k::posted_key_up: return;
        case k::paste: {
            // Pasted text reaches the console only. With the console closed it is dropped, even
            // when a search field has the focus.
            if (console_open_) console_text_ += e.text;
            changed_ = true;
            return;
        }
        case k::posted_button: {
            // Button numbers follow X11: 1 is left and 3 is right. Other buttons are ignored.
            if (e.button == 1) click(e.x, e.y, now);
            if (e.button == 3) right_click(e.x, e.y);
            return;
        }
        case k::posted_key: break;
    }

    // a posted key press
    if (console_open_) {
        if (e.key == "Enter") {
            // The command is copied out before the text is cleared, and the console is closed
            // before it runs, so the journal shows the closing first.
            const std::string command = console_text_;
            console_open_ = false;
            console_text_.clear();
            note("console_closed");
            run_console(command, now);
        } else if (e.key == "Escape") {
            console_open_ = false;
            note("console_closed");
        } else if (!e.text.empty() && !e.control) {
            console_text_ += e.text;
        }
        changed_ = true;
        return;
    }
    const std::string action = action_of(e.key);
    // Tested before the text fields, so the console key opens the console even while a search is
    // being typed.
    if (action == "ConsoleKeys") {
        console_open_ = true;
        console_text_.clear();
        note("console_opened");
        return;
    }
    // A focused field takes printable keys before they can act; without this, a letter bound to
    // DropItem would drop things during a search. Enter, Escape and keys without text fall
    // through, so Escape still closes the screen. Control with A only marks the text, and the next
    // typed text replaces it.
    if (!field_.empty()) {
        if (e.control && e.key == "A") {
            select_all_ = true;
            return;
        }
        if (!e.text.empty() && !e.control && e.key != "Enter" && e.key != "Escape") {
            type_text(e.text);
            return;
        }
    }
    if (e.key == "Escape") {
        close_screen(now);
        return;
    }
    // Run makes a crouched character stand and is harmless when it stands already, unlike Crouch,
    // which toggles.
    if (action == "Run") {
        if (crouched_) note("stood_up");
        crouched_ = false;
        return;
    }
    if (action == "Crouch") {
        crouched_ = !crouched_;
        note(crouched_ ? "crouched" : "stood_up");
        return;
    }
    if (action == "DropItem" && (screen_ == screen::player_inventory || screen_ == screen::structure_inventory)) {
        drop_item(e.x, e.y);
        // The dropped stack may have been the last one in an open bag, whose screen then has to
        // close.
        bag_emptied(now);
        return;
    }
    if (action == "Use" && screen_ == screen::player_inventory && implant_picked_) {
        die(now);
        return;
    }
    if (screen_ != screen::world) return;
    if (action == "Use") {
        use_pressed(now);
    } else if (action == "AccessInventory") {
        access_inventory(now);
    } else if (action == "ShowMyInventory") {
        request_open(screen::player_inventory, now, "");
    } else if (action == "ShowTribeManager") {
        // request_open has already reported "tribelog"; this reports the narrower event as well.
        // It also counts when the tribe log is merely on its way late, but not when it was
        // refused.
        if (request_open(screen::tribelog, now, "") && in_pod_) arm_event_faults("tribelog_in_pod", now);
    } else if (action == "UseItem1") {
        open_crystals(now);
    }
}

// The order decides what Use means: leaving the pod comes before everything else, then what lies
// underfoot, and only then the structure in view. Looking down with neither a teleporter underfoot
// nor a bed at the place does nothing and leaves no event.
void world::use_pressed(double now) {
    if (in_pod_) {
        in_pod_ = false;
        yaw_ = normal_yaw(s_.render_pushout);
        note("left_pod", {{"place", here().spec->teleporter}});
        return;
    }
    if (pitch_ <= UNDERFOOT_PITCH) {
        if (standing_on_ == "teleporter") {
            request_open(screen::teleporter, now, here().spec->teleporter);
        } else if (!here().spec->bed.empty()) {
            request_open(screen::bed, now, here().spec->bed);
        }
        return;
    }
    live_structure* st = faced();
    if (st == nullptr) {
        note("use_missed", {{"yaw", yaw_}, {"pitch", pitch_}});
        return;
    }
    if (st->spec.kind == "tek_pod") {
        request_open(screen::bed, now, st->spec.name, st);
    } else if (st->spec.kind == "iguanadon") {
        // The iguanadon turns the berries it holds into seeds.
        long berries = 0;
        // per_use caps the total over all kinds of berry, and a negative value means no cap. With
        // a cap of 100 and bags of 70 and 50, the first gives 70 and the second min(50, 100 - 70)
        // = 30, leaving 20 for the next press.
        for (auto& [item, count] : st->items()) {
            if (item.find("berry") == std::string::npos || count <= 0) continue;
            const long taken = st->spec.per_use < 0 ? count : std::min(count, st->spec.per_use - berries);
            berries += taken;
            count -= taken;
        }
        if (berries > 0) {
            st->items()["seed"] += berries * s_.seeds_per_berry;
            note("seeds_made", {{"by", st->spec.name}, {"berries", berries}, {"seeds", berries * s_.seeds_per_berry}});
        } else {
            note("use_nothing", {{"storage", st->spec.name}});
        }
    } else if (st->spec.kind == "dedi") {
        const long have = carried_[st->spec.item];
        // Ends up as the amount to move. Carrying 50 with room for 20 gives min(50, 20) = 20 and
        // the character keeps 30. A negative capacity skips the limit. Nothing carried falls to
        // "use_nothing", while something carried with no room is "storage_full".
        long room = have;
        if (st->spec.capacity >= 0) room = std::min(have, st->spec.capacity - st->items()[st->spec.item]);
        if (room <= 0 && have > 0) {
            note("storage_full", {{"storage", st->spec.name}, {"item", st->spec.item}});
            return;
        }
        if (room > 0) {
            carried_[st->spec.item] -= room;
            st->items()[st->spec.item] += room;
            note("item_moved", {{"item", st->spec.item}, {"count", room}, {"from", "character"}, {"to", st->spec.name}});
        } else {
            note("use_nothing", {{"storage", st->spec.name}});
        }
    } else {
        access_inventory(now);
    }
}

// A pod has no inventory of its own, so facing one counts as a miss just like facing nothing.
void world::access_inventory(double now) {
    live_structure* st = faced();
    if (st == nullptr || st->spec.kind == "tek_pod") {
        note("access_missed", {{"yaw", yaw_}, {"pitch", pitch_}});
        return;
    }
    request_open(screen::structure_inventory, now, st->spec.name, st);
}

// Moves what the filter lets through, item by item, with a journal line for each so that totals
// can be rebuilt from it. Emptied entries stay in the source with a count of zero.
void world::move_all(item_bag& from, item_bag& to, const std::string& from_name, const std::string& to_name,
                     const std::string& only) {
    for (auto& [item, count] : from) {
        if (count <= 0 || !matches(item, only)) continue;
        // The character takes no more than its slot cap lets in; the rest stays where it was.
        const long moved = &to == &carried_ ? std::min(count, room_in_character(item)) : count;
        if (moved <= 0) {
            note("slot_capped", {{"item", item}, {"from", from_name}});
            continue;
        }
        to[item] += moved;
        note("item_moved", {{"item", item}, {"count", moved}, {"from", from_name}, {"to", to_name}});
        count -= moved;
    }
}

// Items without a configured size stack to 100. The lower limit of 1 protects the divisions in the
// slot counts from a configured zero.
long world::stack_of(const std::string& item) const {
    const auto it = s_.stack_sizes.find(item);
    return it == s_.stack_sizes.end() ? 100 : std::max(1L, it->second);
}

// Rounds each item up to whole stacks: 250 at a stack of 100 is (250 + 99) / 100 = 3 slots. Items
// do not share a slot.
long world::slots_of(const item_bag& bag) const {
    long slots = 0;
    for (const auto& [item, count] : bag) {
        if (count > 0) slots += (count + stack_of(item) - 1) / stack_of(item);
    }
    return slots;
}

// Counts the free slots plus the unfilled part of the item's own last stack. With 10 slots, 7 used
// by others and 150 held at a stack of 100, the item may use 10 - 7 = 3 slots, so 300 - 150 = 150
// more fit. Negative player_slots means no cap.
long world::room_in_character(const std::string& item) const {
    if (s_.player_slots < 0) return std::numeric_limits<long>::max();
    const auto it = carried_.find(item);
    const long have = it == carried_.end() ? 0 : std::max(0L, it->second);
    const long own_slots = (have + stack_of(item) - 1) / stack_of(item);
    const long free_slots = s_.player_slots - (slots_of(carried_) - own_slots);
    return std::max(0L, free_slots * stack_of(item) - have);
}

// True once all slots are in use, even if the last stack of some item could still take more.
bool world::capped() const { return s_.player_slots >= 0 && slots_of(carried_) >= s_.player_slots; }

bool world::in_first_player_slot(int x, int y) const {
    return x >= at_.point("inv_slot_start_x") && x <= at_.point("inv_slot_end_x") && y >= at_.point("inv_slot_start_y") &&
           y <= at_.point("inv_slot_end_y");
}

// DropItem over the character's first slot drops that slot, one stack of the first item the
// inventory's filter shows; over the structure's top row, that slot of the structure.
void world::drop_item(int x, int y) {
    // The structure's pane is tried first and ends the matter when hit; only other points are
    // tested against the character's slot.
    const int top_row = structure_top_slot(x, y);
    if (top_row >= 0) {
        drop_structure_slot(top_row);
        return;
    }
    if (!in_first_player_slot(x, y)) {
        note("drop_missed", {{"screen", screen_name(screen_)}, {"x", x}, {"y", y}});
        return;
    }
    for (auto& [item, count] : carried_) {
        if (count <= 0 || !matches(item, player_filter_)) continue;
        // One press drops at most one stack: 250 at a stack of 100 leaves 150. What is dropped
        // joins ground_, one common pile for the whole world.
        const long dropped = std::min(count, stack_of(item));
        count -= dropped;
        ground_[item] += dropped;
        note("item_dropped", {{"item", item}, {"count", dropped}, {"from", "character"},
                              {"place", here().spec->teleporter}, {"yaw", yaw_}});
        return;
    }
    note("drop_nothing", {{"filter", player_filter_}});
}

// Sends a click to the screen that is up. A click that hits nothing is journalled as missed with
// its position, so a wrongly scaled click point shows in the journal.
void world::click(int x, int y, double now) {
    if (screen_ == screen::main_menu || screen_ == screen::join_game || screen_ == screen::server_list) {
        menu_click(x, y, now);
        return;
    }
    const bool inventory = screen_ == screen::player_inventory || screen_ == screen::structure_inventory;
    // The crafting panel goes first because an open context menu takes the next click wherever it
    // lands, including on the close button.
    if (inventory && craft_click(x, y, now)) return;
    if (inventory) {
        // Any other click in an inventory takes the focus off the search field; the search
        // branches below give it back.
        field_.clear();
        if (at_.hits(x, y, "close_inv_x", "close_inv_y")) {
            close_screen(now);
        } else if (screen_ == screen::player_inventory && at_.hits(x, y, "implant_eat_x", "implant_eat_y")) {
            // Picking the implant only arms it: the next Use on this screen makes the character
            // die.
            implant_picked_ = true;
            note("implant_picked");
        } else if (screen_ == screen::player_inventory && at_.hits(x, y, "buff_button_x", "buff_button_y")) {
            buffs_shown_ = true;
            changed_ = true;
        } else if (at_.hits(x, y, "drop_all_x", "transfer_all_y")) {
            note("drop_all", {{"from", "character"}});
            // Dropped where the place has a bag on the floor, they go into it.
            live_structure* bag = nullptr;
            // The bag is found whether or not it holds anything, since filling it is what makes an
            // empty one appear. With several, the last in the list is taken.
            for (auto& st : here().structures) {
                if (st.spec.kind == "bag") bag = &st;
            }
            if (bag != nullptr) {
                move_all(carried_, bag->items(), "character", bag->spec.name, player_filter_);
            } else {
                move_all(carried_, ground_, "character", "ground", player_filter_);
            }
        } else if (at_.hits(x, y, "search_inventory_x", "transfer_all_y")) {
            field_ = "player";
        } else if (open_structure_ != nullptr && open_structure_->spec.kind == "grinder" &&
                   at_.hits(x, y, "dedi_withdraw_x", "dedi_withdraw_y")) {
            grind(*open_structure_);
        } else if (open_structure_ != nullptr && at_.hits(x, y, "search_object_x", "transfer_all_y")) {
            field_ = "structure";
        } else if (open_structure_ != nullptr && at_.hits(x, y, "transfer_all_from_x", "transfer_all_y")) {
            move_all(open_structure_->items(), carried_, open_structure_->spec.name, "character", structure_filter_);
            bag_emptied(now);
        } else if (open_structure_ != nullptr && at_.hits(x, y, "transfer_all_inventory_x", "transfer_all_y")) {
            if (full(*open_structure_)) {
                note("storage_full", {{"storage", open_structure_->spec.name}});
            } else if (!open_structure_->spec.accepts.empty()) {
                // move_all knows one filter and this case needs two, what the storage accepts and
                // what the player's search shows. So the matching items are first lifted into a
                // bag of their own and moved from there.
                item_bag taken;
                for (auto& [item, count] : carried_) {
                    if (matches(item, open_structure_->spec.accepts) && matches(item, player_filter_)) {
                        taken[item] = count;
                    }
                }
                for (const auto& [item, count] : taken) carried_[item] -= count;
                move_all(taken, open_structure_->items(), "character", open_structure_->spec.name);
            } else if (open_structure_->spec.capacity >= 0) {
                // As much as there is room for, in the order of the names.
                long room = open_structure_->spec.capacity;
                // Example: capacity 500 with 450 held leaves room for 50. Carrying 30 of one item
                // and 40 of the next, all 30 go in, then min(40, 20) = 20, and 20 stay with the
                // character. The temporary bag fits in full, so move_all leaves nothing behind in
                // it.
                for (const auto& [item, count] : open_structure_->items()) room -= count;
                item_bag taken;
                for (auto& [item, count] : carried_) {
                    if (room <= 0 || count <= 0 || !matches(item, player_filter_)) continue;
                    const long moved = std::min(count, room);
                    taken[item] = moved;
                    count -= moved;
                    room -= moved;
                }
                move_all(taken, open_structure_->items(), "character", open_structure_->spec.name);
            } else {
                move_all(carried_, open_structure_->items(), "character", open_structure_->spec.name, player_filter_);
            }
        } else if (open_structure_ != nullptr && at_.hits(x, y, "drop_all_obj_x", "transfer_all_y")) {
            move_all(open_structure_->items(), ground_, open_structure_->spec.name, "ground", structure_filter_);
        } else {
            note("click_missed", {{"screen", screen_name(screen_)}, {"x", x}, {"y", y}});
        }
        return;
    }
    if (screen_ == screen::teleporter || screen_ == screen::bed || screen_ == screen::death) {
        if (at_.hits(x, y, "search_bar_bed_alive_x", "search_bar_bed_y", 30) ||
            at_.hits(x, y, "search_bar_bed_dead_x", "search_bar_bed_y", 30)) {
            field_ = "list";
        } else if (at_.hits(x, y, "first_bed_slot_x", "first_bed_slot_y", 20)) {
            field_.clear();
            // Only the first row can be chosen, so reaching any other entry means narrowing the
            // list by a search first.
            selected_ = list_entries().empty() ? -1 : 0;
            changed_ = true;
        } else if (at_.hits(x, y, "spawn_button_x", "spawn_button_y", 20)) {
            // The list is built again from the current search, and the index is checked against it
            // before use. Typing resets the selection, so the index cannot refer to an older list.
            const auto entries = list_entries();
            const bool listed = selected_ >= 0 && selected_ < static_cast<int>(entries.size());
            const std::string entry = listed ? entries[static_cast<std::size_t>(selected_)] : "";
            // Readiness applies to the bed and death screens; a teleporter entry can be used as
            // soon as it is chosen.
            if (listed && screen_ != screen::teleporter && bed_never_ready(entry)) {
                note("spawn_refused", {{"screen", screen_name(screen_)}, {"not_ready", entry}});
            } else if (listed) {
                travel_to(entry, screen_ == screen::teleporter ? "teleporter" : screen_ == screen::death ? "respawn" : "bed", now);
            } else {
                note("spawn_refused", {{"screen", screen_name(screen_)}});
            }
        } else if (at_.hits(x, y, "back_button_tp_x", "back_button_tp_y", 20)) {
            close_screen(now);
        } else {
            note("click_missed", {{"screen", screen_name(screen_)}, {"x", x}, {"y", y}});
        }
        return;
    }
    if (screen_ == screen::tribelog && at_.hits(x, y, "close_inv_x", "close_inv_y")) {
        close_screen(now);
        return;
    }
    note("click_missed", {{"screen", screen_name(screen_)}, {"x", x}, {"y", y}});
}

// The slot of the open structure's top row under a point (six of them), or -1.
int world::structure_top_slot(int x, int y) const {
    if (screen_ != screen::structure_inventory || open_structure_ == nullptr) return -1;
    // The pane's measures are in 2560x1440 pixels and shrink by 0.75 at 1920 wide. At full size
    // slot 0 spans x 1660 to 1784, and x 1800 gives 140 / 125, slot 1. The right and bottom edges
    // do not belong to the strip.
    const double k = at_.small() ? 0.75 : 1.0;
    const double left = 1660 * k, top = 320 * k, side = 125 * k;
    if (x < left || x >= left + 6 * side || y < top || y >= top + side) return -1;
    return static_cast<int>((x - left) / side);
}

// DropItem over a slot of the structure's pane drops that slot; the others close up behind it.
void world::drop_structure_slot(int slot) {
    // Walks the filtered items, n being the slots passed so far. With 250 of one item and 50 of
    // the next at a stack of 100, slot 2 is the first item's last and drops 250 - 200 = 50, while
    // slot 3 moves on with n = 3 and drops the 50 of the second.
    int n = 0;
    for (auto& [item, count] : open_structure_->items()) {
        if (count <= 0 || !matches(item, structure_filter_)) continue;
        const long slots = (count + stack_of(item) - 1) / stack_of(item);
        if (slot >= n + slots) {
            n += static_cast<int>(slots);
            continue;
        }
        // every slot of an item but its last holds a full stack
        const long dropped = slot == n + slots - 1 ? count - (slots - 1) * stack_of(item) : stack_of(item);
        count -= dropped;
        ground_[item] += dropped;
        note("item_dropped", {{"item", item}, {"count", dropped}, {"from", open_structure_->spec.name}, {"slot", slot},
                              {"place", here().spec->teleporter}, {"yaw", yaw_}});
        return;
    }
    note("drop_nothing", {{"from", open_structure_->spec.name}, {"slot", slot}});
}

// A bag emptied goes away, and its inventory screen with it.
void world::bag_emptied(double now) {
    // Safe to call after a removal from any structure: anything but an open bag returns at once.
    // It must run while open_structure_ is still set.
    if (screen_ != screen::structure_inventory || open_structure_ == nullptr || open_structure_->spec.kind != "bag") return;
    if (slots_of(open_structure_->items()) > 0) return;
    note("bag_gone", {{"bag", open_structure_->spec.name}});
    close_screen(now);
}

// A crafting station's grid: the engrams its search shows, then its items' stacks.
std::vector<world::grid_entry> world::grid_of(const live_structure& st) const {
    // A position in this list is a cell number, and drawing, right clicks and the context menu all
    // depend on that. Both clicks and drawing must therefore build it the same way. Engrams are
    // listed even when they cannot be made.
    std::vector<grid_entry> out;
    for (const auto& [product, needs] : st.spec.recipes) {
        if (matches(product, structure_filter_)) out.push_back({true, product, 0});
    }
    for (const auto& [item, count] : st.items()) {
        if (count <= 0 || !matches(item, structure_filter_)) continue;
        // Splits a count into slots: 250 at a stack of 100 gives 100, 100 and 50.
        for (long left = count; left > 0; left -= stack_of(item)) out.push_back({false, item, std::min(left, stack_of(item))});
    }
    return out;
}

// The scarcest ingredient decides: 10 of one at 3 each and 8 of another at 4 each give min(3, 2) =
// 2. A need of zero or less sets no limit, and a recipe that ends up with no limit at all yields
// 0, not an endless amount.
long world::craftable(const live_structure& st, const std::string& product) const {
    const auto recipe = st.spec.recipes.find(product);
    if (recipe == st.spec.recipes.end()) return 0;
    long most = std::numeric_limits<long>::max();
    for (const auto& [item, need] : recipe->second) {
        const auto have = st.items().find(item);
        most = std::min(most, need <= 0 ? most : (have == st.items().end() ? 0 : have->second / need));
    }
    return most == std::numeric_limits<long>::max() ? 0 : most;
}

// The click points and templates of a megalab carry no suffix; those of other stations end in "_"
// and their kind.
std::string world::craft_suffix(const live_structure& st) const {
    return st.spec.kind == "megalab" ? "" : "_" + st.spec.kind;
}

// The distance from slot to slot: 124 pixels at 1440 high and 93 at 1080.
double world::slot_pitch() const { return 124.0 * s_.height / 1440.0; }

// Six slots a row, the first centred on the station's first craft slot.
cv::Point world::cell_origin(const live_structure& st, int index) const {
    // The click point is a slot's centre, so half a pitch is taken off to reach the corner. Cell 7
    // is column 1, row 1, which puts its corner one pitch right of and one pitch below that of
    // cell 0.
    const std::string suffix = craft_suffix(st);
    const double p = slot_pitch();
    const double x = at_.point("craft_search_slot" + suffix + "_x") - p / 2 + (index % 6) * p;
    const double y = at_.point("craft_search_slot" + suffix + "_y") - p / 2 + (index / 6) * p;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

// Checks four rows of six, the same 24 cells that render_crafting draws. The far edges are left
// out, so neighbouring cells do not both claim a pixel.
int world::cell_at(const live_structure& st, int x, int y) const {
    const int p = static_cast<int>(slot_pitch());
    for (int i = 0; i < 24; ++i) {
        const cv::Point o = cell_origin(st, i);
        if (x >= o.x && x < o.x + p && y >= o.y && y < o.y + p) return i;
    }
    return -1;
}

// A right click on an engram of the open station opens its context menu.
void world::right_click(int x, int y) {
    live_structure* st = screen_ == screen::structure_inventory ? open_structure_ : nullptr;
    if (st == nullptr || st->spec.recipes.empty()) {
        note("right_click_missed", {{"screen", screen_name(screen_)}, {"x", x}, {"y", y}});
        return;
    }
    const int cell = cell_at(*st, x, y);
    const auto grid = grid_of(*st);
    // Item stacks share the grid with the engrams but have no menu, so they are refused like an
    // empty cell.
    if (cell < 0 || cell >= static_cast<int>(grid.size()) || !grid[static_cast<std::size_t>(cell)].engram) {
        note("right_click_missed", {{"screen", screen_name(screen_)}, {"x", x}, {"y", y}});
        return;
    }
    menu_cell_ = cell;
    note("craft_menu_opened", {{"of", st->spec.name}, {"product", grid[static_cast<std::size_t>(cell)].name}});
}

// Clicks the crafting panel takes: Craft All on an open menu, any other click closing the menu,
// and a click on a slot, which only picks it. False for a click the panel leaves to the screen.
bool world::craft_click(int x, int y, double now) {
    live_structure* st = screen_ == screen::structure_inventory ? open_structure_ : nullptr;
    if (st == nullptr || st->spec.recipes.empty()) return false;
    if (menu_cell_ >= 0) {
        const std::string suffix = craft_suffix(*st);
        const double p = slot_pitch();
        const cv::Point o = cell_origin(*st, menu_cell_);
        // The option's point is given for a menu opened on the first slot. Its offset from that
        // slot is added to the centre of the slot actually clicked, so Craft All moves along with
        // the menu just as render_crafting shifts its picture.
        const int dx = at_.point("craft_all_option" + suffix + "_x") - at_.point("craft_search_slot" + suffix + "_x");
        const int dy = at_.point("craft_all_option" + suffix + "_y") - at_.point("craft_search_slot" + suffix + "_y");
        const int all_x = o.x + static_cast<int>(std::lround(p / 2)) + dx;
        const int all_y = o.y + static_cast<int>(std::lround(p / 2)) + dy;
        const auto grid = grid_of(*st);
        // Taken and reset in one step, so the menu is closed whichever way the click goes.
        const int cell = std::exchange(menu_cell_, -1);
        if (std::abs(x - all_x) <= 10 && std::abs(y - all_y) <= 10 && cell < static_cast<int>(grid.size())) {
            craft_all(*st, grid[static_cast<std::size_t>(cell)].name, now);
        } else {
            note("craft_menu_closed", {{"of", st->spec.name}});
        }
        changed_ = true;
        return true;
    }
    if (cell_at(*st, x, y) >= 0) {
        field_.clear();
        changed_ = true;
        return true;
    }
    return false;
}

// Craft All queues as many as the station's resources make, a hundred at most; they are taken
// from the station at once and the products come one at a time, each after craft_seconds.
void world::craft_all(live_structure& st, const std::string& product, double now) {
    // With resources for 250 only 100 are queued and paid for. A count of zero takes nothing and
    // is still journalled before the return. The product needs a recipe here, or the lookup in the
    // next line throws.
    const long count = std::min(100L, craftable(st, product));
    for (const auto& [item, need] : st.spec.recipes.at(product)) st.items()[item] -= need * count;
    note("craft_all", {{"of", st.spec.name}, {"product", product}, {"queued", count}});
    if (count <= 0) return;
    // The clock starts only for an empty queue, so adding to a running one does not delay the
    // product in progress. This has to come before the new entry is added.
    if (st.queue.empty()) st.next_done = now + st.spec.craft_seconds;
    if (!st.queue.empty() && st.queue.back().first == product) {
        st.queue.back().second += count;
    } else {
        st.queue.emplace_back(product, count);
    }
}

void world::run_queues(double now) {
    for (auto& p : places_) {
        for (auto& st : p.structures) {
            // Catches up after a slow tick: with craft_seconds 2, next_done 10 and now 15, the
            // products of 10, 12 and 14 are all delivered and the next is due at 16. Advancing
            // from next_done and not from now keeps the pace even.
            while (!st.queue.empty() && now >= st.next_done) {
                auto& [product, left] = st.queue.front();
                st.items()[product] += 1;
                ++st.made;
                st.next_done += st.spec.craft_seconds;
                changed_ = true;
                if (--left > 0) continue;
                // The journal gets one line for a finished batch, not one per product. It is
                // written before the erase, which ends the life of the product reference.
                note("crafted", {{"by", st.spec.name}, {"product", product}, {"count", st.made}});
                st.made = 0;
                st.queue.erase(st.queue.begin());
            }
        }
    }
}

void world::render_crafting(cv::Mat& frame, const live_structure& st) const {
    const std::string suffix = craft_suffix(st);
    const int p = static_cast<int>(slot_pitch());
    const auto grid = grid_of(st);
    const cv::Rect screen_box(0, 0, frame.cols, frame.rows);
    for (std::size_t i = 0; i < grid.size() && i < 24; ++i) {
        const cv::Point o = cell_origin(st, static_cast<int>(i));
        // Clipped to the frame, because taking a part of an image outside its bounds throws in
        // OpenCV.
        const cv::Rect cell = cv::Rect(o.x, o.y, p, p) & screen_box;
        const grid_entry& e = grid[i];
        if (e.engram) {
            // An engram keeps the busy background; it is lit while the station can make it and
            // greyed out, icon and all, while it cannot.
            const bool can = craftable(st, e.name) > 0;
            if (can) frame(cell) += cv::Scalar(45, 45, 45, 0);
            const auto icon = st.spec.icons.find(e.name);
            if (icon != st.spec.icons.end()) {
                const cv::Mat image = icon_image(icon->second, at_);
                draw_at(frame, image, {o.x + (p - image.cols) / 2, o.y + (p - image.rows) / 2});
            }
            if (!can) {
                // Shares the frame's pixels, and converting to the same size and type writes in
                // place, so this dims the frame itself. It runs after the icon is drawn so that
                // the icon is dimmed with its background.
                cv::Mat greyed = frame(cell);
                greyed.convertTo(greyed, -1, 0.4, 0);
            }
            const auto off = st.spec.disabled.find(e.name);
            if (!can && off != st.spec.disabled.end()) draw_template(frame, off->second, off->second, at_);
        } else {
            // A stack: a plain slot with the item's picture in its middle.
            frame(cell).setTo(cv::Scalar(46, 40, 36, 255));
            const int side = static_cast<int>(p * 0.4);
            draw_at(frame, item_picture(e.name, side), {o.x + (p - side) / 2, o.y + (p - side) / 2});
        }
    }
    if (menu_cell_ >= 0) {
        const cv::Point first = cell_origin(st, 0);
        // The menu's template belongs to the first cell; the distance between the two cells moves
        // it to the clicked one.
        const cv::Point o = cell_origin(st, menu_cell_);
        const std::string menu = "craft_all_menu" + suffix;
        draw_template_moved(frame, menu, at_, o - first);
    }
    if (!st.queue.empty()) draw_template(frame, "cancel_queue" + suffix, "cancel_queue" + suffix, at_);
}

// The grinder's button: everything it holds that grinds becomes what it grinds into, there.
void world::grind(live_structure& grinder) {
    // Products are gathered apart and added after the loop, so a product that could itself be
    // ground waits for the next press. With 5 items giving 3 each, 15 are added.
    item_bag made;
    for (auto& [item, count] : grinder.items()) {
        const auto into = grinder.spec.grinds.find(item);
        if (into == grinder.spec.grinds.end() || count <= 0) continue;
        for (const auto& [product, each] : into->second) made[product] += each * count;
        note("ground", {{"by", grinder.spec.name}, {"item", item}, {"count", count}});
        count = 0;
    }
    for (const auto& [product, count] : made) grinder.items()[product] += count;
}

// Types into the focused field, with the structure's search as the remaining case. After a
// select-all the new text replaces the old; otherwise it is appended.
void world::type_text(const std::string& text) {
    std::string& target = field_ == "list"     ? search_
                          : field_ == "player" ? player_filter_
                          : field_ == "server" ? server_filter_
                                               : structure_filter_;
    if (select_all_) target.clear();
    select_all_ = false;
    target += text;
    // The filtered list has changed, so an old index could now mean another place.
    if (field_ == "list") selected_ = -1;
    changed_ = true;
}

// On the bed and death screens the search matches the bed's name, yet the entry returned is the
// teleporter's, which is the key travel_to and bed_never_ready look places up by. The teleporter
// list leaves out the place the character is at; the bed list keeps it.
std::vector<std::string> world::list_entries() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const place& p = *places_[i].spec;
        if (screen_ == screen::teleporter) {
            if (i != place_ && matches(p.teleporter, search_)) out.push_back(p.teleporter);
        } else if (!p.bed.empty() && matches(p.bed, search_)) {
            out.push_back(p.teleporter);
        }
    }
    return out;
}

void world::travel_to(const std::string& teleporter, const char* by, double now) {
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (places_[i].spec->teleporter == teleporter) place_ = i;
    }
    note("screen_closed", {{"screen", screen_name(screen_)}});
    screen_ = screen::world;
    open_structure_ = nullptr;
    field_.clear();
    // Holds for a teleport and for a respawn alike, and both keep the direction looked in. Only
    // travel by bed changes it below.
    standing_on_ = "teleporter";
    if (std::string(by) == "bed" && !here().spec->bed.empty()) {
        // Spawned on the bed: standing on it, facing the way it lies, the camera level.
        standing_on_ = "bed";
        yaw_ = normal_yaw(here().spec->yaw);
        pitch_ = 0;
    }
    in_pod_ = false;
    flash_until_ = now + FLASH_SECONDS;
    note("teleported", {{"to", teleporter}, {"by", by}});
}

void world::open_crystals(double) {
    long& crystals = carried_["crystal"];
    if (crystals <= 0) return;
    // Opens at most one press's worth: with 12 crystals and 10 per press, the first press opens 10
    // and the second 2. Each opened crystal yields the full loot list.
    const long opened = std::min<long>(crystals, s_.crystals_per_press);
    crystals -= opened;
    for (const auto& [item, count] : s_.crystal_loot) carried_[item] += count * opened;
    note("crystals_opened", {{"count", opened}});
}

void world::run_console(const std::string& command, double) {
    note("console_command", {{"command", command}});
    // Kept for the Up key, whatever the command was. Commands other than ccc are only journalled.
    last_console_ = command;
    if (command == "ccc") {
        ++ccc_runs_;
        clipboard_out_ = ccc_line();
        for (std::size_t i = 0; i < s_.faults.size(); ++i) {
            // Compared with a running count of ccc commands, so the fault strikes at its
            // occurrence or, if another fault took that one, at a later command. The break lets
            // one command use up one fault only.
            if (s_.faults[i].kind != "console_garbage" || fault_spent_[i] || ccc_runs_ < s_.faults[i].occurrence) continue;
            fault_spent_[i] = true;
            clipboard_out_ = "Ccc: unknown 7#x";
            note("console_garbage", {{"ccc", ccc_runs_}});
            break;
        }
    }
}

// Position, then yaw, then pitch, separated by spaces with six decimals each.
std::string world::ccc_line() const {
    const place& p = *places_[place_].spec;
    char line[256];
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f %.6f", p.x, p.y, p.z, normal_yaw(yaw_), pitch_);
    return line;
}

// Hands the text over once: a second call before the next ccc gets nothing.
std::optional<std::string> world::take_clipboard_text() { return std::exchange(clipboard_out_, std::nullopt); }


// Carries out what has come due, in an order that matters: a disconnect puts up the main menu
// first, so a late screen due in the same tick finds the world gone and is dropped. Saving comes
// last so the file includes all of it.
void world::tick(double now) {
    if (disconnect_at_ && now >= *disconnect_at_) {
        disconnect_at_.reset();
        console_open_ = false;
        open_structure_ = nullptr;
        // Opened directly and not through request_open, so no fault can refuse or delay it. The
        // character's bags and pod state are kept for the rejoin.
        open_screen(screen::main_menu, now);
        note("disconnected");
    }
    if (crash_at_ && now >= *crash_at_) {
        crash_at_.reset();
        // Only raises a flag. The rest of this tick still runs, so the state is saved for the
        // restart to pick up.
        crash_now_ = true;
        note("crashed");
    }
    if (late_screen_ && now >= late_at_) {
        const screen late = *late_screen_;
        late_screen_.reset();
        // If another screen is up by now, the late one is dropped without an event.
        if (screen_ == screen::world) {
            open_screen(late, now, late_of_);
            if (late == screen::structure_inventory) open_structure_ = late_structure_;
            arm_event_faults(late, late_structure_, now);
        }
    }
    regrow(now);
    run_queues(now);
    if (flash_until_ > 0 && now >= flash_until_) {
        flash_until_ = 0;
        changed_ = true;
    }
    if (changed_ || unsaved_) write_state();
    unsaved_ = false;
}

// A pego gathers crystals again, a storage is filled again, a dudez makes pellets again; never
// while its inventory is open, so what the engine sees there stays as it is.
void world::regrow(double now) {
    for (auto& p : places_) {
        for (auto& st : p.structures) {
            if (st.spec.regrow_seconds <= 0) continue;
            // Zero means the timer has not started, so the first interval runs from the first tick
            // and not from the construction.
            if (st.regrows_at == 0) st.regrows_at = now + st.spec.regrow_seconds;
            // For the open structure the due time stays in the past, so it refills on the first
            // tick after its screen closes.
            if (now < st.regrows_at || &st == open_structure_) continue;
            st.regrows_at = now + st.spec.regrow_seconds;
            for (const auto& [item, count] : st.spec.items) {
                // Refills up to the starting amount and no further: 120 left of 300 adds 180,
                // while a surplus is left alone. An item that was not there at the start does not
                // come back.
                const long missing = count - st.items()[item];
                if (missing <= 0) continue;
                st.items()[item] += missing;
                note("regrown", {{"of", st.spec.name}, {"item", item}, {"count", missing}});
            }
        }
    }
}

void world::write_state() {
    json state = json::object();
    state["place"] = places_[place_].spec->teleporter;
    state["standing_on"] = standing_on_;
    state["yaw"] = yaw_;
    state["pitch"] = pitch_;
    state["crouched"] = crouched_;
    state["in_pod"] = in_pod_;
    state["screen"] = screen_name(screen_);
    state["console_open"] = console_open_;
    state["carried"] = bag_json(carried_);
    state["ground"] = bag_json(ground_);
    json structures = json::object();
    for (const auto& p : places_) {
        for (const auto& st : p.structures) structures[st.spec.name] = bag_json(st.items());
    }
    state["structures"] = structures;
    // Written to a second file and renamed over the first, so a reader finds either the old state
    // or the new one, not half of it. The inner block closes the stream before the rename, which
    // makes sure the text has been written out.
    const std::string temporary = state_path_ + ".tmp";
    {
        std::ofstream out(common::path_from_utf8(temporary), std::ios::trunc);
        out << state.dump(2) << '\n';
    }
    // With an error code the rename does not throw; on failure the previous file stays until a
    // later write succeeds.
    std::error_code ec;
    std::filesystem::rename(common::path_from_utf8(temporary), common::path_from_utf8(state_path_), ec);
}

// The texture is 64 pixels larger than the frame each way, which is the room draw needs to shift
// it. The fixed seed gives the same noise in each run.
backdrop::backdrop(int width, int height) : texture_(height + 64, width + 64, CV_8UC4) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(0, 90);
    for (int y = 0; y < texture_.rows; ++y) {
        auto* row = texture_.ptr<cv::Vec4b>(y);
        for (int x = 0; x < texture_.cols; ++x) {
            const int base = level(random);
            row[x] = cv::Vec4b(static_cast<uchar>(base), static_cast<uchar>(base * 2 / 3),
                               static_cast<uchar>(base / 2 + 10), 255);
        }
    }
}

void backdrop::draw(cv::Mat& frame, int frames) const {
    // The view drifts one pixel sideways per frame and one down every third frame: frame 200 gives
    // 8 and 66 % 64 = 2. Both stay below the 64 pixel margin for a frame no larger than the
    // backdrop was built for and a count that is not negative.
    const int dx = frames % 64, dy = (frames / 3) % 64;
    texture_(cv::Rect(dx, dy, frame.cols, frame.rows)).copyTo(frame);
}

// Draws over whatever the frame already holds, such as the backdrop, and returns early during the
// flash, which hides everything else.
void world::render(cv::Mat& frame, double now) const {
    if (flash_until_ > 0 && now < flash_until_) {
        frame.setTo(cv::Scalar(255, 255, 255, 255));
        return;
    }
    auto draw = [&](const std::string& name, const std::string& region) { draw_template(frame, name, region, at_); };
    switch (screen_) {
        case screen::world:
            if (carried_.count("crystal") && carried_.at("crystal") > 0) draw("crystal_in_hotbar", "crystal_in_hotbar");
            if (in_pod_) draw("tek_pod_recovering", "tek_pod_recovering");
            break;
        case screen::player_inventory:
        case screen::structure_inventory:
            draw("inventory", "inventory");
            // The character's pane, beside either screen: its slot cap reached, its pellets shown.
            if (capped()) draw("slot_capped", "slot_capped");
            // One visible pellet item is enough, hence the break. The player's search applies, so
            // typing a filter can make the picture vanish.
            for (const auto& [item, count] : carried_) {
                if (count > 0 && item.find("pellet") != std::string::npos && matches(item, player_filter_)) {
                    draw("snow_owl_pellet", "snow_owl_pellet");
                    break;
                }
            }
            if (screen_ == screen::structure_inventory) {
                if (open_structure_ != nullptr) {
                    const std::string& kind = open_structure_->spec.kind;
                    if (kind == "vault" || kind == "dedi" || kind == "grinder" || kind == "crop_plot") draw(kind, kind);
                    if (full(*open_structure_)) draw("vault_full", "vault_full");
                    if (!open_structure_->spec.recipes.empty()) render_crafting(frame, *open_structure_);
                    if (kind == "crop_plot") {
                        // The plot's first slot as its search shows it: a seed first, else a grown plant.
                        bool seed = false, plant = false;
                        // Looks through all the items before deciding, because a seed wins over a
                        // plant whatever their order in the bag. Pellets are neither and are
                        // passed over.
                        for (const auto& [item, count] : open_structure_->items()) {
                            if (count <= 0 || !matches(item, structure_filter_) || matches(item, "pellet")) continue;
                            (item.find("seed") != std::string::npos ? seed : plant) = true;
                        }
                        if (seed) {
                            draw("crop_seed_found", "crop_seed_found");
                        } else if (plant) {
                            draw("crop_plant_found", "crop_plant_found");
                        }
                    }
                }
                break;
            }
            // The button shows until it has been clicked. After that the pod's buff appears only
            // while the character lies in the pod, and otherwise nothing is drawn.
            if (!buffs_shown_) {
                draw("show_buff", "show_buff");
            } else if (in_pod_) {
                draw("tek_pod_buff", "player_stats");
            }
            break;
        case screen::teleporter:
            draw("teleporter_title", "teleporter_title");
            draw("teleporter_icon", "teleporter_icon");
            // The search template is gone as soon as text is typed, as the list's search box is no
            // longer empty.
            if (search_.empty()) draw("search", "search");
            break;
        case screen::bed:
            draw("beds_title", "beds_title");
            break;
        case screen::death:
            // The two regions overlap: each template gets a side of its own.
            draw_template(frame, "beds_title", "beds_title", at_, 0, 2);
            draw_template(frame, "death_regions", "death_regions", at_, 1, 2);
            break;
        case screen::tribelog: draw("tribelog_check", "tribelog_check"); break;
        case screen::radial: draw("bed_radical", "bed_radical"); break;
        case screen::main_menu:
            draw_join_template(frame, "escape", at_);
            draw_join_template(frame, "join_last_session", at_);
            break;
        case screen::join_game:
            draw_join_template(frame, "escape", at_);
            // The returned box is kept for menu_click, so the clickable area is exactly what was
            // last drawn.
            join_game_at_ = draw_join_template(frame, "join_game", at_);
            break;
        case screen::server_list:
            draw_join_template(frame, "escape", at_);
            draw_join_template(frame, "multiplayer", at_);
            if (server_selected_) draw_join_template(frame, "join_button", at_);
            break;
    }
    const bool list = screen_ == screen::teleporter || screen_ == screen::bed || screen_ == screen::death;
    const auto entries = list ? list_entries() : std::vector<std::string>{};
    // Mirrors the conditions of the spawn button: the marker appears just when a click there would
    // travel.
    const bool ready = selected_ >= 0 && selected_ < static_cast<int>(entries.size()) &&
                       (screen_ == screen::teleporter || !bed_never_ready(entries[static_cast<std::size_t>(selected_)]));
    if (list && ready) {
        // The entry's ready marker: a dark orange inside the detector's colour range.
        cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(12, 235, 80));
        cv::Mat bgr;
        cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
        const cv::Vec3b c = bgr.at<cv::Vec3b>(0, 0);
        // Scaled by truncation at the small size: 528.75 becomes 528 and 217.5 becomes 217. The
        // marker is a 7 by 7 square around this point.
        const cv::Point at = at_.small() ? cv::Point(static_cast<int>(705 * 0.75), static_cast<int>(290 * 0.75))
                                         : cv::Point(705, 290);
        cv::rectangle(frame, cv::Rect(at.x - 3, at.y - 3, 7, 7), cv::Scalar(c[0], c[1], c[2], 255), cv::FILLED);
    }
    if (console_open_) {
        // Drawn last so it lies over any screen. The strip is six rows high and starts two above
        // this row, so at 1440 it covers rows 1417 to 1422.
        const int bottom = at_.small() ? 1059 : 1419;
        frame(cv::Rect(0, bottom - 2, frame.cols, 6)).setTo(cv::Scalar(s_.console_grey, s_.console_grey, s_.console_grey, 255));
    }
}

}  // namespace practice
