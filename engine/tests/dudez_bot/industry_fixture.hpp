/*
 * Lets a test drive the industry code by filling in plain members and then reading back what that
 * code did. SetUp installs the fake desktop, the working folder, the screen size, the settings and
 * the doubles; the doubles look up their answers in the members at the moment of each call, so a
 * test may change them between calls. Results come out through the journal, by way of only and
 * count_of, and through the captured log records. Much of what is replaced belongs to the whole
 * process, such as the current folder, the settings and the seams, so tests within one process
 * have to run one after another, and TearDown puts back the folder and the seams.
 */
#pragma once
// The industry trip against recording doubles: every service of industry_seams notes
// "name arguments" in one journal, with the trip's own sleeps ("sleep 0.3") in order among
// them; the template waits' 0.05 s polls are counted apart. A station's inventory opens on
// the open its plan names, the templates and brightnesses are the test's, and the settings
// and angle files are written per test in a private working folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../engine_test_support.hpp"
#include "platform/fake.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/vision_seams.hpp"

namespace industry_test {

namespace fs = std::filesystem;
namespace logs = source::logs::dudezlogs;
namespace industry_seams = source::dudez_bot::industry_seams;
using platform::fake::event;
using platform::fake::event_kind;

// %g drops trailing zeros and keeps six significant digits, so 20.0 is noted as "20" and 0.30 as
// "0.3". Expected journal entries have to be written in that form.
inline std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

class industry_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        desk = &platform::fake::install();
        std::random_device random;
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("quorvel-industry-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder / "json_files");
        previous_folder = fs::current_path();
        // The angle and dedis files are opened by relative path, so changing the current folder is
        // what points them at this test's copies.
        fs::current_path(folder);
        // The click and slot coordinates expected in the tests belong to this size.
        source::utility::screen::testing::set_geometry(2560, 1440);
        source::utility::variables::testing::forget_custom_pixel_locs();
        source::ASA::player::player_state::testing::reset();
        use_settings();
        desk->set_event_listener([this](platform::fake::desktop&, const event& e) {
            if (e.kind != event_kind::sleep) return;
            // Exact comparison with the wait's own constant. Any sleep of precisely that length is
            // counted in polls, and every other one goes into the journal.
            if (e.seconds == source::utility::template_::POLL_PERIOD) {
                ++polls;
            } else {
                note("sleep " + number(e.seconds));
            }
        });
        industry_seams::install(doubles());
        // Last, so that nothing logged during the set-up shows in a test's records.
        logs::clear_captured_records();
    }

    void TearDown() override {
        // The doubles hold a pointer to this fixture, so they must be out of the seams before it
        // is destroyed.
        industry_seams::restore_defaults();
        source::utility::screen::testing::reset();
        source::ASA::player::player_state::testing::reset();
        // Leave the folder before deleting it, since some platforms refuse to remove the current
        // folder.
        fs::current_path(previous_folder);
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(folder, ec);
        logs::clear_captured_records();
    }

    void use_settings(const common::json& changes = common::json::object()) {
        const auto record = engine_test::settings_with(changes);
        source::settings::install(record);
        // The vision code keeps its own lag offset, so it is set from the same record to agree
        // with the installed settings.
        source::utility::vision_seams::set_lag_offset(record.lag_offset);
    }

    void use_size(int width, int height) { source::utility::screen::testing::set_geometry(width, height); }

    // The text goes in as given, with no JSON check, which lets tests write blank, broken or
    // non-UTF-8 files.
    void write_angles(const std::string& text) { engine_test::write_file("json_files/polymer_angles_official.json", text); }
    void write_dedis(const std::string& text) { engine_test::write_file("json_files/dedis_official.json", text); }

    void note(const std::string& what) { journal.push_back(what); }

    // Builds the full set of services as lambdas over this fixture. Most note their call;
    // inventory_is_open, check_template_no_bounds, tmpl_available and crouched answer without a
    // journal entry, so a test that finds the journal empty may still have had those queries.
    industry_seams::services doubles() {
        industry_seams::services s;
        s.inventory_is_open = [this] { return inventory_shown; };
        s.inventory_open = [this] {
            note("inventory.open");
            // The first open since the last close takes the next number of the plan, or 1 when the
            // plan is used up. With 2, the first open leaves the inventory hidden and the second
            // shows it.
            if (opens == 0) opens_needed = open_plan.empty() ? 1 : take(open_plan);
            ++opens;
            // The test for a positive number makes 0 mean that it does not open, however many
            // times it is tried.
            if (opens_needed > 0 && opens >= opens_needed) inventory_shown = true;
        };
        s.inventory_close = [this] {
            note("inventory.close");
            inventory_shown = false;
            // Ends this station's count, so the next open begins the next entry of open_plan.
            opens = 0;
        };
        s.search_in_object = [this](const std::string& item) {
            note("search " + item);
            // Remembered because count_result_items gets no item name and answers for the last
            // search.
            searched = item;
        };
        // The stacks are not reduced by a transfer, so a second pull finds the same amount unless
        // the test changes it.
        s.transfer_all_from = [this] { note("transfer_all_from"); };
        s.player_inventory_open = [this] { note("player_inventory.open"); };
        s.player_inventory_drop_all = [this] { note("player_inventory.drop_all_inv"); };
        s.player_inventory_close = [this] { note("player_inventory.close"); };
        s.check_template = [this](const std::string& name, double threshold) {
            note("check_template " + name + " " + number(threshold));
            // The answer is the same for any template name: own_inventory_shows, subject to a
            // score.
            return by_score(name, threshold, own_inventory_shows);
        };
        s.check_template_no_bounds = [this](const std::string& name, double threshold, int dx, int dy) {
            last_offset[name] = {dx, dy};
            last_threshold[name] = threshold;
            auto& plan = template_plan[name];
            // Planned answers are used up first, one per call, and then `showing` decides. With
            // {false, true} the first test misses, the second finds, and the third depends on the
            // set. A score applies to both.
            if (!plan.empty()) return by_score(name, threshold, take(plan));
            return by_score(name, threshold, showing.contains(name));
        };
        s.roi_brightness = [this](const std::string& name) {
            note("roi_brightness " + name);
            auto& plan = brightness_plan[name];
            if (!plan.empty()) return take(plan);
            const auto it = brightness.find(name);
            // A region with neither a plan nor a fixed value reads as 100.
            return it == brightness.end() ? 100.0 : it->second;
        };
        s.tmpl_available = [this](const std::string& name) { return !unavailable.contains(name); };
        s.find_slot_by_icon = [this](const std::string& icon, int x, int y) -> std::optional<std::pair<int, int>> {
            note("find_slot_by_icon " + icon + " " + std::to_string(x) + " " + std::to_string(y));
            // Being listed as missing wins over a slot given in icon_slots. With neither, the icon
            // is found at the very position asked about.
            if (missing_icons.contains(icon)) return std::nullopt;
            if (const auto it = icon_slots.find(icon); it != icon_slots.end()) return it->second;
            return std::pair{x, y};
        };
        s.count_result_items = [this](const std::string& suffix) {
            note("count_result_items " + suffix);
            const auto it = stacks.find(searched);
            return it == stacks.end() ? 0 : it->second;
        };
        s.move_mouse = [this](int x, int y) { note("move " + std::to_string(x) + " " + std::to_string(y)); };
        s.click = [this](int x, int y) {
            note("click " + std::to_string(x) + " " + std::to_string(y));
            // Runs after the click is noted, so anything the hook notes follows it. The check is
            // needed because calling an empty std::function throws.
            if (on_click) on_click(x, y);
        };
        s.right_click = [this](int x, int y) { note("right_click " + std::to_string(x) + " " + std::to_string(y)); };
        s.turn_to = [this](double yaw, double pitch) { note("turn_to " + number(yaw) + " " + number(pitch)); };
        s.set_yaw = [this](double yaw) { note("set_yaw " + number(yaw)); };
        s.set_pitch = [this](double pitch) { note("set_pitch " + number(pitch)); };
        s.turn_left = [this](double degrees) { note("turn_left " + number(degrees)); };
        s.press_key = [this](const std::string& action) { note("press " + action); };
        s.crouched = [this] { return crouched; };
        s.crouch = [this] {
            note("crouch");
            crouched = true;
        };
        s.reset_crouch = [this] {
            note("reset_crouch");
            // Noted even when the player already stands, which is why a pass without crouched rows
            // still ends with this entry.
            crouched = false;
        };
        s.get_station_metadata = [this](const std::string& name) {
            note("get_station_metadata " + name);
            // Only the name is filled in; the other fields keep their defaults.
            industry_seams::record r;
            r.name = name;
            return r;
        };
        s.teleport = [this](const industry_seams::record& r) { note("teleport " + r.name.value_or("?")); };
        s.force_recovery = [this](const std::string& context) {
            note("force_recovery " + context);
            // Recovery leaves the inventory closed and, like a close, makes the next open start a
            // new plan entry.
            inventory_shown = false;
            opens = 0;
        };
        return s;
    }

    // The journal's entries that begin with one of the prefixes, in order.
    std::vector<std::string> only(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        for (const auto& entry : journal) {
            for (const auto& prefix : prefixes) {
                // Matches at the start of the entry, so "crouch" does not pick up "reset_crouch",
                // while "search" takes in every search whatever the item.
                if (entry.rfind(prefix, 0) == 0) {
                    out.push_back(entry);
                    // An entry that fits two prefixes is listed once.
                    break;
                }
            }
        }
        return out;
    }
    std::size_t count_of(const std::string& entry) const {
        // Compares whole entries, unlike only: "press Use" does not count a longer entry that
        // begins the same way.
        return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), entry));
    }

    // "LEVEL message" of every record at or above DEBUG.
    static std::vector<std::string> records() {
        std::vector<std::string> out;
        for (const auto& r : logs::captured_records()) {
            if (r.level >= logs::DEBUG_LEVEL) out.push_back(logs::level_name(r.level) + " " + r.message);
        }
        return out;
    }
    // "LEVEL function | message" of every record at or above this level.
    static std::vector<std::string> named_records(int level = logs::DEBUG_LEVEL) {
        std::vector<std::string> out;
        for (const auto& r : logs::captured_records()) {
            if (r.level >= level) out.push_back(logs::level_name(r.level) + " " + r.function + " | " + r.message);
        }
        return out;
    }
    // Returns this level and those above it, so asking for INFO also brings warnings and errors.
    static std::vector<std::string> records_from(int level) {
        std::vector<std::string> out;
        for (const auto& r : logs::captured_records()) {
            if (r.level >= level) out.push_back(logs::level_name(r.level) + " " + r.message);
        }
        return out;
    }

    // A template given a score is found only by tests whose threshold is below it; each
    // answer is kept in `answers`.
    bool by_score(const std::string& name, double threshold, bool shown) {
        // The comparison is strict, so a score equal to the threshold is not found. A score can
        // hide a template but cannot show one that the plan or `showing` hides.
        if (const auto it = scores.find(name); it != scores.end()) shown = shown && threshold < it->second;
        answers[name].push_back(shown);
        return shown;
    }

    // Runs `run` with the template shown just above its threshold, then just below it: each of
    // its tests finds it in the first run and in no other.
    void expect_threshold(const std::string& name, double threshold, const std::function<void()>& run) {
        // For a threshold of 0.7 the runs use 0.71 and 0.69. If the code tested at 0.75, the first
        // run would miss and fail; at 0.65, the second would find and fail.
        for (const double score : {threshold + 0.01, threshold - 0.01}) {
            SCOPED_TRACE(name + " shown at " + number(score));
            // Only the journal, the answers and the records start afresh. The inventory state, the
            // plans and the stacks carry over, so `run` has to work twice in a row on the same
            // fixture.
            journal.clear();
            answers.clear();
            logs::clear_captured_records();
            // Replaces the whole map, so scores a test gave to other templates are gone for these
            // runs and afterwards.
            scores = {{name, score}};
            run();
            const auto& seen = answers[name];
            // Without this, code that skips the template would pass, as an empty list equals the
            // empty expected list below.
            EXPECT_FALSE(seen.empty()) << "never looked for";
            EXPECT_EQ(seen, std::vector<bool>(seen.size(), score > threshold));
        }
        scores.clear();
    }

    template <class T>
    static T take(std::deque<T>& plan) {
        // The plan must not be empty, which the callers check first. The value is copied before
        // pop_front destroys the element.
        T front = plan.front();
        plan.pop_front();
        return front;
    }

    // Not owned: it points at the desktop returned by install() and is null until SetUp has run.
    platform::fake::desktop* desk = nullptr;
    fs::path folder;
    fs::path previous_folder;

    std::vector<std::string> journal;
    // Number of template wait polls since the test began; nothing in the fixture sets it back.
    int polls = 0;

    // the structure inventory: each station opens on the nth open of its plan (0: never)
    bool inventory_shown = false;
    std::deque<int> open_plan;
    // Opens tried since the last close or recovery; 0 marks the start of a new station.
    int opens = 0;
    int opens_needed = 1;
    bool own_inventory_shows = true;

    std::string searched;
    std::map<std::string, int> stacks;  // search term -> crafted stacks the count sees
    std::set<std::string> showing;      // templates that match
    std::map<std::string, std::deque<bool>> template_plan;  // answers before `showing` decides
    std::set<std::string> unavailable;  // templates _tmpl_available refuses
    // Holds the arguments of the latest test per template, overwritten by each further one. These
    // tests are not in the journal, so this and last_threshold are where to check them.
    std::map<std::string, std::pair<int, int>> last_offset;
    std::map<std::string, double> last_threshold;
    std::map<std::string, double> scores;               // templates shown at a score
    std::map<std::string, std::vector<bool>> answers;   // every template test's answer, per template
    std::map<std::string, double> brightness;
    // Readings handed out one per call before the fixed value in `brightness` is used, for a
    // region that changes over time.
    std::map<std::string, std::deque<double>> brightness_plan;
    std::set<std::string> missing_icons;
    std::map<std::string, std::pair<int, int>> icon_slots;
    // Lets a test change the state in answer to a click, for example to make a template appear.
    std::function<void(int, int)> on_click;
    // Follows crouch and reset_crouch, and can be set beforehand to start a test with the player
    // down.
    bool crouched = false;
};

}  // namespace industry_test
