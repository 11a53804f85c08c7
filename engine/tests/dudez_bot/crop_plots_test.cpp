/*
 * Checks the harvesting of crop plots by scripting what each screen check answers and comparing
 * the journal of steps that follows. The tests climb from a single plot to a group of rows, a trap
 * station of three groups and vertical stacks. They share a failure streak that outlives each
 * call: a recognised plot sets it to 0, and the seventh failure in a row forces a recovery and
 * also sets it to 0. The streak and the crouched flag are global, so tests that depend on a
 * starting value set it first.
 */
#include "source/dudez_bot/structures/crop_plots.hpp"

#include "visit_services.hpp"

namespace visit_test {
namespace {

using ::testing::HasSubstr;
namespace crop_plots = source::dudez_bot::structures::crop_plots;
using crop_plots::harvest_result;
using common::json;

class CropPlots : public visit_fixture {
protected:
    // Returns a reference to the global player record, so a test can set the posture as well as
    // read it.
    bool& crouched() { return source::ASA::player::player_state::human.crouched; }
    // The warning for the nth failure in a row, where the seventh is the one that leads to
    // recovery.
    std::string streak_warning(int n) {
        return "WARNING harvest_crop: harvest_crop: inventory that opened isn't a crop plot - skipping this one (" +
               std::to_string(n) + "/7 consecutive)";
    }
};

TEST_F(CropPlots, OnePlot) {
    struct row {
        const char* what;
        bool seed, plant;
        std::vector<std::string> journal;
    };
    // The seed is looked for first and the plant only when there is no seed. Either one leads to
    // transfer_all_from, while transfer_all_inventory runs in all three cases.
    const std::vector<row> rows = {
        {"seeds", true, false,
         {"inventory.open", "check crop_plot true", "search_in_object y", "slot crop_seed_found true", "transfer_all_from",
          "transfer_all_inventory", "inventory.close"}},
        {"a plant", false, true,
         {"inventory.open", "check crop_plot true", "search_in_object y", "slot crop_seed_found false",
          "slot crop_plant_found true", "transfer_all_from", "transfer_all_inventory", "inventory.close"}},
        {"nothing yet", false, false,
         {"inventory.open", "check crop_plot true", "search_in_object y", "slot crop_seed_found false",
          "slot crop_plant_found false",
          "DEBUG harvest_crop: harvest_crop: no seed/plant found in this crop plot yet - skipping the transfer",
          "transfer_all_inventory", "inventory.close"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        // Starts at 3 so that the check for 0 below proves a reset. Even a plot with nothing to
        // take resets it, because recognising the plot is what counts as success.
        crop_plots::testing::set_failure_streak(3);
        answer("check crop_plot", true);
        answer("slot crop_seed_found", r.seed);
        answer("slot crop_plant_found", r.plant);
        EXPECT_EQ(crop_plots::harvest_crop(), harvest_result::harvested);
        EXPECT_EQ(journal, r.journal);
        EXPECT_EQ(crop_plots::failure_streak(), 0);
    }
}

TEST_F(CropPlots, Thresholds) {
    for (const char* item : {"crop_plot", "crop_seed_found", "crop_plant_found"}) {
        expect_threshold(item, 0.7, false, [this, item] {
            // The slots are looked at only after the plot is recognised, so this check has to pass
            // before a slot's threshold can matter.
            answer("check crop_plot", true);
            answer(std::string("slot ") + item, true);
            (void)crop_plots::harvest_crop();
        });
    }
}

TEST_F(CropPlots, Streak) {
    // Six failures, then one success, then false for every later check. The success arrives one
    // step before the limit and brings the streak from 6 back to 0.
    answer("check crop_plot", {false, false, false, false, false, false, true}, false);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(crop_plots::harvest_crop(), harvest_result::failed);
    EXPECT_EQ(crop_plots::failure_streak(), 6);
    EXPECT_EQ(crop_plots::harvest_crop(), harvest_result::harvested);
    EXPECT_EQ(crop_plots::failure_streak(), 0);

    journal.clear();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(crop_plots::harvest_crop(), harvest_result::failed);
    // The seventh failure in a row returns recovered instead of failed, which is how a caller
    // learns that a recovery took place.
    EXPECT_EQ(crop_plots::harvest_crop(), harvest_result::recovered);
    EXPECT_EQ(crop_plots::failure_streak(), 0);
    // The order matters here: the warning, then closing the inventory, and the recovery last.
    const std::vector<std::string> end(journal.end() - 3, journal.end());
    EXPECT_EQ(end, (std::vector<std::string>{streak_warning(7), "inventory.close",
                                             "force_recovery 7 consecutive crop plots failed to open"}));
    journal.clear();
    EXPECT_EQ(crop_plots::harvest_crop(), harvest_result::failed);
    // Counting starts again at 1 after a recovery, not at 8.
    EXPECT_EQ(only({"WARNING"}), (std::vector<std::string>{streak_warning(1)}));
}

// Each station here has one plot, so four calls bring the streak to 4 and three more reach 7. The
// single recovery shows that the count carries over from one station to the next.
TEST_F(CropPlots, StreakAcrossStations) {
    const json station = json::parse(R"({"crop_right": [[1, 2, false]], "crop_front": [], "crop_left": []})");
    answer("check crop_plot", false);
    for (int i = 0; i < 4; ++i) crop_plots::harvest_trap_station(station);
    EXPECT_EQ(crop_plots::failure_streak(), 4);
    for (int i = 0; i < 3; ++i) crop_plots::harvest_trap_station(station);
    EXPECT_EQ(count_prefix("force_recovery"), 1);
    EXPECT_EQ(crop_plots::failure_streak(), 0);
}

TEST_F(CropPlots, Stack) {
    answer("check crop_plot", true);
    answer("slot crop_seed_found", true);
    crop_plots::harvest_stack();
    // The turns are relative and add up to -17, so they do not cancel out; the closing set_pitch 0
    // is what levels the view. The Run presses partway through stand the character up for the rest
    // of the stack.
    EXPECT_EQ(only({"turn_down", "key", "set_pitch"}),
              (std::vector<std::string>{"key Crouch", "turn_down 25", "turn_down -13", "turn_down -8", "turn_down -8",
                                        "turn_down 9.5", "key Run x3", "turn_down -6.5", "turn_down -8", "turn_down -8",
                                        "set_pitch 0"}));
    EXPECT_FALSE(crouched());
    EXPECT_EQ(count("inventory.open"), 8);

    journal.clear();
    crouched() = true;  // already crouched: no press
    crop_plots::harvest_stack();
    EXPECT_EQ(only({"key"}), (std::vector<std::string>{"key Run x3"}));
}

TEST_F(CropPlots, ThreeStacks) {
    answer("check crop_plot", true);
    crop_plots::harvest_3();
    EXPECT_EQ(only({"turn_right"}), (std::vector<std::string>{"turn_right 90", "turn_right 90"}));
    // Three stacks of 8 plots, with a quarter turn between one and the next. Each stack ends
    // standing, so each has to press Crouch again.
    EXPECT_EQ(count("inventory.open"), 24);
    EXPECT_EQ(count("key Crouch"), 3);
}

// A row is yaw, pitch and a crouch value taken by its truth: 0 and "" mean no, [1] means yes. With
// the anchor, the first row is aimed by set_yaw and set_pitch and may press Crouch; later rows use
// turn_to. A false value does not stand the character up, so [20, 3, 0] is opened in the posture
// left by the row before. A failed crouched row is aimed, crouched and tried once more, and that
// retry adds to the streak; a failed standing row is not retried.
TEST_F(CropPlots, Group) {
    struct row {
        const char* what;
        const char* rows;
        bool anchor;
        std::vector<bool> plots;  // the crop_plot tests, then false
        std::vector<std::string> journal;
    };
    const std::vector<row> rows = {
        {"anchor crouched", R"([[10, -5, true], [20, 3, 0]])", true, {true, true},
         {"set_yaw 10", "set_pitch -5", "sleep 0.3", "key Crouch", "sleep 0.2", "inventory.open", "check crop_plot true",
          "sleep 0.3", "turn_to 20 3", "sleep 0.3", "inventory.open", "check crop_plot true", "sleep 0.3"}},
        {"anchor standing", R"([[10, -5, ""]])", true, {true},
         {"set_yaw 10", "set_pitch -5", "sleep 0.3", "inventory.open", "check crop_plot true", "sleep 0.3"}},
        {"no anchor", R"([[10, -5, true]])", false, {true},
         {"turn_to 10 -5", "sleep 0.3", "inventory.open", "check crop_plot true", "sleep 0.3"}},
        {"crouched row retried once", R"([[0, 0, false], [10, -5, [1]]])", false, {},
         {"turn_to 0 0", "sleep 0.3", "inventory.open", "check crop_plot false", streak_warning(1), "inventory.close",
          "sleep 0.3", "turn_to 10 -5", "sleep 0.3", "inventory.open", "check crop_plot false", streak_warning(2),
          "inventory.close",
          "WARNING harvest_group: harvest_group: crop plot failed while crouched - re-anchoring and re-crouching before "
          "retrying it",
          "set_yaw 10", "set_pitch -5", "sleep 0.3", "key Crouch", "sleep 0.2", "inventory.open", "check crop_plot false",
          streak_warning(3), "inventory.close", "sleep 0.3"}},
        {"empty", "[]", true, {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        // Both values are global and survive the previous row of the table, where the retry case
        // alone leaves a streak of 3.
        crop_plots::testing::set_failure_streak(0);
        crouched() = false;
        answer("check crop_plot", r.plots, false);
        // With neither seed nor plant, transfer_all_from does not occur; the filter below would
        // let it through.
        answer("slot crop_seed_found", false);
        answer("slot crop_plant_found", false);
        crop_plots::harvest_group(json::parse(r.rows), r.anchor);
        // a recognised plot's own steps and every close are OnePlot's: here the aims, waits and failures
        const auto kept = [](const std::vector<std::string>& entries) {
            std::vector<std::string> out;
            for (const auto& e : entries) {
                const bool plot_step = e.rfind("search", 0) == 0 || e.rfind("slot", 0) == 0 || e.rfind("DEBUG", 0) == 0 ||
                                       e == "transfer_all_inventory" || e == "inventory.close";
                if (!plot_step) out.push_back(e);
            }
            return out;
        };
        // Both sides are filtered because some expected journals spell out inventory.close and
        // others leave it out.
        const auto seen = kept(journal);
        const auto expected = kept(r.journal);
        EXPECT_EQ(seen, expected);
    }
}

// Starting at 6, the first attempt is the seventh failure. Starting at 5, the first attempt makes
// 6 and the retry makes 7, so two plots are opened. Either way the recovery ends the group at its
// first row.
TEST_F(CropPlots, RecoveredEndsTheGroup) {
    const json rows = json::parse(R"([[1, 1, true], [2, 2, true], [3, 3, true]])");
    struct row {
        const char* what;
        int streak_before;
        int plots_opened;
    };
    for (const row r : {row{"at the first attempt", 6, 1}, row{"at the retry", 5, 2}}) {
        SCOPED_TRACE(r.what);
        journal.clear();
        crop_plots::testing::set_failure_streak(r.streak_before);
        answer("check crop_plot", false);
        crop_plots::harvest_group(rows);
        EXPECT_EQ(count("inventory.open"), r.plots_opened);
        EXPECT_EQ(count_prefix("force_recovery"), 1);
        EXPECT_EQ(count_prefix("turn_to"), 0);  // the later rows were skipped
    }
}

TEST_F(CropPlots, TrapStation) {
    const json station = json::parse(R"({
        "crop_right": [[10, -5, true], [11, -6, true]],
        "crop_front": [[20, -5, true]],
        "crop_left": [[30, -5, false]]})");
    use_settings({{"lag_offset", 2.0}});
    run_key = "RightShift";
    answer("check crop_plot", true);
    crop_plots::harvest_trap_station(station);
    // The anchor applies to the station's very first row, and the other groups go on with turn_to.
    // The front row wants a crouch but needs no new press, as the character is still crouched from
    // the right group. The stand-up key comes from the run_key setting and is pressed once, after
    // the last group.
    EXPECT_EQ(only({"set_yaw", "turn_to", "key"}),
              (std::vector<std::string>{"set_yaw 10", "key Crouch", "turn_to 11 -6", "turn_to 20 -5", "turn_to 30 -5",
                                        "key RightShift"}));
    const std::vector<std::string> end(journal.end() - 3, journal.end());
    // With lag_offset at 2.0, the 0.3 wait after a plot becomes 0.6.
    EXPECT_EQ(end, (std::vector<std::string>{"sleep 0.6", "key RightShift", "sleep 0.4"}));
    EXPECT_FALSE(crouched());
}

TEST_F(CropPlots, TrapStationRunOnceAfterAGroupEndedEarly) {
    const json station = json::parse(R"({
        "crop_right": [[10, -5, false], [11, -6, false]],
        "crop_front": [[20, -5, false]],
        "crop_left": [[30, -5, false]]})");
    // One more failure reaches 7, so the first row triggers the recovery and row [11, -6] is
    // skipped. The front and left groups are still visited, and the closing key press still
    // happens.
    crop_plots::testing::set_failure_streak(6);
    answer("check crop_plot", {false}, true);
    crop_plots::harvest_trap_station(station);
    EXPECT_EQ(only({"set_yaw", "turn_to", "key", "force_recovery"}),
              (std::vector<std::string>{"set_yaw 10", "force_recovery 7 consecutive crop plots failed to open",
                                        "turn_to 20 -5", "turn_to 30 -5", "key LeftShift"}));
}

// Records are checked as they are reached, not all at once beforehand. A fault in the second row
// or in a later group therefore surfaces after the first plot has been opened.
TEST_F(CropPlots, BadRecords) {
    struct row {
        const char* what;
        const char* station;
        int opened_before;
        const char* names;
    };
    const std::vector<row> rows = {
        {"no crop_front", R"({"crop_right": [[1, 1, false]], "crop_left": []})", 1, "crop_front"},
        {"a group that is no list", R"({"crop_right": {"a": 1}, "crop_front": [], "crop_left": []})", 0, "list"},
        {"a row of two", R"({"crop_right": [[1, 1, false], [2, 2]], "crop_front": [], "crop_left": []})", 1, "row 1"},
        {"a text yaw", R"({"crop_right": [["10", 1, false]], "crop_front": [], "crop_left": []})", 0, "row 0"},
        {"a null pitch", R"({"crop_right": [[10, null, false]], "crop_front": [], "crop_left": []})", 0, "row 0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        answer("check crop_plot", true);
        try {
            crop_plots::harvest_trap_station(json::parse(r.station));
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), HasSubstr(r.names));
        }
        EXPECT_EQ(count("inventory.open"), r.opened_before);
        // The error leaves the station before its closing key press.
        EXPECT_EQ(count_prefix("key"), 0);
    }
}

}  // namespace
}  // namespace visit_test
