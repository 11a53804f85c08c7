/*
 * Swaps the visits' controls, screen tests and travel for lambdas that write to one shared list of
 * text, so a test can compare a whole visit as strings. SetUp installs them over the engine's
 * seams, and TearDown takes them out before the fixture they point to is gone. A test sets its
 * answers first, runs the visit, then reads the list through the filter and count helpers. Log
 * records reach the same list through a handler, which fixes their place among the key presses and
 * turns. Opening an inventory does not make its open test true; that answer comes from the script.
 */
#pragma once
// Scripted game services for the station visits: every call journaled in order ("turn_right
// 40", "sleep 0.2", "inventory.open", "is_open true", "DEBUG drop_off: ..."), with screen
// tests answered per call from a script, then from a standing answer (false unless set); a
// template given a score is found only by tests whose threshold is below it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../engine_test_support.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/dudez_bot/profile_files.hpp"
#include "source/dudez_bot/station_seams.hpp"
#include "source/dudez_bot/structures/crop_plots.hpp"
#include "source/dudez_bot/visit_seams.hpp"

namespace visit_test {

namespace logs = source::logs::dudezlogs;
namespace visit_seams = source::dudez_bot::visit_seams;
namespace station_seams = source::dudez_bot::station_seams;
using record = source::ASA::stations::custom_stations::station_metadata;

inline std::string num(double value) {
    std::ostringstream out;
    out.precision(10);
    out << value;
    return out.str();
}

inline record station(const std::string& name, double yaw, std::optional<std::string> side = std::nullopt) {
    record r;
    r.name = name;
    r.yaw = source::utility::utils::yaw_value(yaw);
    r.side = std::move(side);
    return r;
}

// Holds a reference to the fixture's journal, not a copy, so the handler must be off the logger
// before the fixture is destroyed.
class journal_handler final : public logs::handler {
public:
    explicit journal_handler(std::vector<std::string>& journal) : journal_(journal) {}

protected:
    // The level and function name come first, so a test can pick out records by prefix, such as
    // "ERROR" or "DEBUG execute_all".
    void emit(const logs::log_record& r) override { journal_.push_back(r.level_name + " " + r.function + ": " + r.message); }

private:
    std::vector<std::string>& journal_;
};

class visit_fixture : public engine_test::engine_test {
protected:
    void SetUp() override {
        // The base set-up runs first because it resets the logging configuration and installs the
        // settings; the handler and the seams are added on top of that.
        engine_test::engine_test::SetUp();
        // Posture and the crop plots' failure streak live outside the fixture and would otherwise
        // carry over from the test before.
        source::ASA::player::player_state::human.crouched = false;
        source::dudez_bot::structures::crop_plots::testing::set_failure_streak(0);
        source::dudez_bot::profile_files::testing::forget_warnings();
        handler = std::make_shared<journal_handler>(journal);
        logs::logger.add_handler(handler);
        visit_seams::install(scripted());
        station_seams::install(travel());
    }
    void TearDown() override {
        // The handler and both sets of services refer to this fixture, so all of them are
        // withdrawn here while it still exists.
        logs::logger.remove_handler(handler);
        visit_seams::restore_defaults();
        station_seams::restore_defaults();
        source::ASA::player::player_state::human.crouched = false;
        source::dudez_bot::structures::crop_plots::testing::set_failure_streak(0);
        engine_test::engine_test::TearDown();
    }

    // Starts again from the required settings on each call, so changes from an earlier call are
    // not kept. The leading :: is needed because inside this class a plain engine_test names the
    // base class, not the namespace.
    void use_settings(const common::json& changes) { source::settings::install(::engine_test::settings_with(changes)); }

    // The next answers of one screen test, then its standing answer.
    void answer(const std::string& test, std::vector<bool> next, bool otherwise) {
        // Replaces what was left of an earlier script for this test instead of adding to it. With
        // next = {false, true} and otherwise = false, four calls get false, true, false, false.
        script[test] = std::deque<bool>(next.begin(), next.end());
        standing[test] = otherwise;
    }
    void answer(const std::string& test, bool always) { answer(test, {}, always); }

    bool ask(const std::string& test) {
        const bool result = scripted_answer(test);
        note(test + (result ? " true" : " false"));
        return result;
    }
    // Takes the answer without journaling it, so that ask_template can still turn it down by score
    // before the entry is written.
    bool scripted_answer(const std::string& test) {
        // Indexing the map creates a missing entry as false, which is how a test nobody scripted
        // gets its answer.
        bool result = standing[test];
        auto& next = script[test];
        if (!next.empty()) {
            result = next.front();
            next.pop_front();
        }
        return result;
    }

    // A template on the screen at a score; a dim one is lost to the bright-colour mask.
    struct shown_at {
        double score;
        // Counts only against tests that use the mask; an unmasked test finds a dim template by
        // score alone.
        bool dim = false;
    };
    // A template test as the screen answers it: what the script shows, and for a template given
    // a score only above the test's threshold, and a dim one only by an unmasked test.
    bool ask_template(const std::string& test, const std::string& item, double threshold, bool masked) {
        // The scripted answer is used up even when a score then decides. A score can only turn a
        // true answer into false, so a scored template also needs a true answer from the script to
        // be found.
        bool result = scripted_answer(test);
        std::optional<shown_at> shown;
        if (const auto it = scores.find(item); it != scores.end()) shown = it->second;
        // A queued score takes the place of the fixed one for a single test but keeps its dim
        // flag. When the queue runs out, the fixed score applies again, or no score if there is
        // none.
        if (auto& turns = score_turns[item]; !turns.empty()) {
            shown = shown_at{turns.front(), shown && shown->dim};
            turns.pop_front();
        }
        // The comparison is strict: at threshold 0.7 a score of 0.71 is found, while 0.7 itself is
        // not.
        if (shown) result = result && threshold < shown->score && !(masked && shown->dim);
        note(test + (result ? " true" : " false"));
        return result;
    }

    // The answers the template tests of `item` got, in order.
    std::vector<bool> answers_of(const std::string& item) const {
        std::vector<bool> out;
        for (const auto& e : journal) {
            for (const char* kind : {"check ", "slot ", "await ", "gone "}) {
                // Whole entries are compared, so "crop" does not pick up the answers given to
                // "crop_plot".
                const std::string head = kind + item + " ";
                if (e == head + "true") out.push_back(true);
                if (e == head + "false") out.push_back(false);
            }
        }
        return out;
    }

    // Runs `visit` with `item` shown just above its threshold, then just below it (dim when
    // `unmasked`): each of its tests finds it in the first run and in no other.
    void expect_threshold(const std::string& item, double threshold, bool unmasked,
                          const std::function<void()>& visit) {
        // Two runs pin the threshold to within a hundredth. For 0.7 the scores are 0.71 and 0.69:
        // code that tested at 0.72 would miss the first, and code that tested at 0.68 would find
        // the second.
        for (const double score : {threshold + 0.01, threshold - 0.01}) {
            SCOPED_TRACE(item + " shown at " + num(score));
            journal.clear();
            // All scripted and standing answers are dropped before each run, so the visit callback
            // has to set the ones it needs itself, including a true answer for the item.
            script.clear();
            standing.clear();
            scores.clear();
            score_turns.clear();
            // For an item expected to be unmasked the template is dim, so a masked test fails the
            // first run even with the right threshold.
            scores[item] = {score, unmasked};
            visit();
            const auto answers = answers_of(item);
            // Without this check a visit that made no test of the item would pass, since two empty
            // lists are equal.
            EXPECT_FALSE(answers.empty()) << "the visit never looked for it";
            EXPECT_EQ(answers, std::vector<bool>(answers.size(), score > threshold));
        }
    }

    void note(const std::string& what) { journal.push_back(what); }

    visit_seams::services scripted() {
        visit_seams::services s;
        // Only notes the wait; neither the real clock nor the fake one moves.
        s.sleep = [this](double seconds) { note("sleep " + num(seconds)); };
        s.turn_right = [this](double d) { note("turn_right " + num(d)); };
        s.turn_left = [this](double d) { note("turn_left " + num(d)); };
        s.turn_up = [this](double d) { note("turn_up " + num(d)); };
        s.turn_down = [this](double d) { note("turn_down " + num(d)); };
        s.turn_to = [this](double yaw, double pitch) { note("turn_to " + num(yaw) + " " + num(pitch)); };
        s.set_pitch = [this](double pitch) { note("set_pitch " + num(pitch)); };
        s.set_yaw = [this](const source::utility::utils::yaw_value& yaw) { note("set_yaw " + num(yaw.number())); };
        s.zero = [this] { note("zero"); };
        s.get_yaw_pitch = [this] { note("get_yaw_pitch"); };
        s.press_key = [this](const std::string& action) { note("key " + action); };
        s.click = [this](int x, int y) { note("click " + std::to_string(x) + " " + std::to_string(y)); };
        s.move_mouse = [this](double x, double y) { note("move " + num(x) + " " + num(y)); };
        // Not journaled. Just the two slot origins have a position, and other names get -1.
        s.get_pixel_loc = [](std::string_view location) {
            return location == "inv_slot_start_x" ? 230 : location == "inv_slot_start_y" ? 315 : -1;
        };
        // Actions stand for their own key, except Run, which gives run_key so that a test can
        // change the binding.
        s.get_input_settings = [this](const std::string& action) { return action == "Run" ? run_key : action; };
        s.check_template = [this](const std::string& item, double threshold) {
            return ask_template("check " + item, item, threshold, true);
        };
        // Looks without the colour mask, so a dim item is still found here while check_template
        // would miss it.
        s.inventory_first_slot = [this](const std::string& item, double threshold) {
            return ask_template("slot " + item, item, threshold, false);
        };
        s.await_template = [this](const std::string& item, double threshold, double budget) {
            // The budget is an entry of its own ahead of the answer, so answers_of can match the
            // answer without knowing the budget. The reply comes at once.
            note("await budget " + num(budget));
            return ask_template("await " + item, item, threshold, true);
        };
        // Shares the "await" key with await_template, so one script serves both; in the journal
        // they look alike, and only a dim template tells them apart.
        s.await_no_bounds = [this](const std::string& item, double threshold, double budget) {
            note("await budget " + num(budget));
            return ask_template("await " + item, item, threshold, false);
        };
        // true while it still shows at the end of the budget
        s.await_template_gone = [this](const std::string& item, double threshold, double budget) {
            // With nothing scripted the answer is false, which means the template went away in
            // time.
            note("await budget " + num(budget));
            return ask_template("gone " + item, item, threshold, true);
        };
        s.inventory_open = [this] { note("inventory.open"); };
        s.inventory_is_open = [this] { return ask("is_open"); };
        s.inventory_close = [this] { note("inventory.close"); };
        s.transfer_all_from = [this] { note("transfer_all_from"); };
        s.search_in_object = [this](const std::string& item) { note("search_in_object " + item); };
        s.drop_all_obj = [this] { note("drop_all_obj"); };
        s.popcorn_top_row = [this] { note("popcorn_top_row"); };
        s.player_open = [this] { note("player_inventory.open"); };
        s.player_is_open = [this] { return ask("player_is_open"); };
        s.player_close = [this] { note("player_inventory.close"); };
        s.search_in_inventory = [this](const std::string& item) { note("search_in_inventory " + item); };
        s.transfer_all_inventory = [this] { note("transfer_all_inventory"); };
        s.drop_all_inv = [this] { note("drop_all_inv"); };
        s.force_recovery = [this](const std::string& context) { note("force_recovery " + context); };
        // the record's posture, as the character record keeps it
        s.crouch = [this] {
            // Crouching twice notes one key press, and standing up when already upright notes
            // none, so the journal shows changes of posture and not calls.
            auto& human = source::ASA::player::player_state::human;
            if (!human.crouched) note("key Crouch");
            human.crouched = true;
        };
        s.reset_crouch = [this] {
            auto& human = source::ASA::player::player_state::human;
            if (human.crouched) note("key Run x3");
            human.crouched = false;
        };
        return s;
    }

    station_seams::services travel() {
        station_seams::services s;
        s.get_station_metadata = [this](const std::string& name) {
            note("lookup " + name);
            // Any name is found, with yaw 30 and no side, so a turn to some other angle must have
            // come from settings or files.
            return station(name, 30);
        };
        // Reads the name without checking for it, so the record passed in must have one, as those
        // from the lookup do.
        s.teleport_to_record = [this](const record& r) { note("teleport " + *r.name); };
        return s;
    }

    // Entries that begin with one of these, in order.
    std::vector<std::string> only(const std::vector<std::string>& kinds) const {
        std::vector<std::string> out;
        for (const auto& e : journal) {
            for (const auto& k : kinds) {
                // A match at position 0 only. The break keeps an entry that fits two prefixes from
                // being listed twice.
                if (e.rfind(k, 0) == 0) {
                    out.push_back(e);
                    break;
                }
            }
        }
        return out;
    }
    // Counts entries equal to the whole text; count_prefix is the one for entries with varying
    // ends.
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
    int count_prefix(const std::string& prefix) const { return static_cast<int>(only({prefix}).size()); }

    // Declared before the handler that refers to it, so it is destroyed after the fixture's own
    // hold on that handler.
    std::vector<std::string> journal;
    std::map<std::string, std::deque<bool>> script;
    std::map<std::string, bool> standing;
    std::map<std::string, shown_at> scores;  // templates given a score; the others show at any threshold
    std::map<std::string, std::deque<double>> score_turns;  // a template's scores test by test, before `scores`
    std::string run_key = "LeftShift";
    std::shared_ptr<journal_handler> handler;
};

}  // namespace visit_test
