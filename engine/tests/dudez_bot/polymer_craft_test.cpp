// Craft All and the pulls at an open station, against recording doubles.
#include <optional>

#include "industry_fixture.hpp"
#include "source/dudez_bot/polymer.hpp"

namespace industry_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace polymer = source::dudez_bot::polymer;

class CraftAll : public industry_fixture {
protected:
    // The base setup runs first and these values go on top of it: an open station on whose screen
    // each menu and queue template is found. Tests then take away the one thing they are about.
    void SetUp() override {
        industry_fixture::SetUp();
        inventory_shown = true;
        showing = {"craft_all_menu", "craft_all_menu_replicator", "cancel_queue", "cancel_queue_replicator"};
    }
};

// The target is divided by 100 and rounded up to get the rounds: 1000 gives 10, 100 gives 1 and
// 101 already needs 2. A target of 0 behaves like no target at all and runs the 3 rounds of round
// mode, while a negative one runs none and returns false.
TEST_F(CraftAll, RoundsFollowTheTarget) {
    struct row {
        std::optional<std::int64_t> target;
        std::size_t clicks;
        bool result;
    };
    for (const row& r : {row{1000, 10, true}, row{100, 1, true}, row{101, 2, true}, row{0, 3, true},
                         row{std::nullopt, 3, true}, row{-50, 0, false}}) {
        // The journal is shared by all rows, so it is emptied before each one to keep the click
        // counts apart.
        journal.clear();
        unavailable = {"cancel_queue"};  // round mode then waits 8 s a round
        const bool queued = polymer::craft_by_key("cementing paste", {.queue_target = r.target});
        EXPECT_EQ(queued, r.result) << (r.target ? std::to_string(*r.target) : "null");
        EXPECT_EQ(count_of("click 1807 516"), r.clicks) << (r.target ? std::to_string(*r.target) : "null");
        // However the rounds went, the screen is tested and the cursor parked last.
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[journal.size() - 2], "move 1680 270");
        EXPECT_EQ(journal.back(), "sleep 0.4");
    }
}

// With a target of 200 there are two rounds. The only waits between them are the fixed short ones,
// since Craft All can be clicked again while the first batch is still in the queue. The search is
// typed twice before the slot is touched, and only round 2 moves back onto the slot, because the
// selecting click has left the cursor there for round 1.
TEST_F(CraftAll, TargetModeClicksEachRoundWithoutWaitingForTheQueue) {
    EXPECT_TRUE(polymer::craft_by_key("cementing paste", {.queue_target = 200}));
    EXPECT_THAT(journal, ElementsAre("search cementing paste", "sleep 0.3", "search cementing paste", "sleep 0.3",
                                     "move 1789 376", "sleep 0.2", "click 1789 376", "sleep 0.3",
                                     // round 1: menu, Craft All, the queue check, 0.3 s
                                     "right_click 1789 376", "sleep 0.6", "click 1807 516", "sleep 0.3",
                                     // round 2: back onto the slot first
                                     "move 1789 376", "sleep 0.2", "right_click 1789 376", "sleep 0.6",
                                     "click 1807 516", "sleep 0.3", "move 1680 270", "sleep 0.4"));
    EXPECT_THAT(records(), ElementsAre("DEBUG craft_by_key(cementing paste): Craft All clicked (round 1/2)",
                                       "DEBUG craft_by_key(cementing paste): Craft All clicked (round 2/2)"));
}

// A right-click whose menu does not show is tried three times. After each miss the search bar at
// 1680 270 is clicked before the next right-click, and after the third the craft ends with false,
// without a single Craft All click.
TEST_F(CraftAll, ThreeMenuMissesEndWithoutAClick) {
    showing.erase("craft_all_menu");
    EXPECT_FALSE(polymer::craft_by_key("cementing paste", {.queue_target = 1000}));
    std::vector<std::string> expected = {"search cementing paste", "sleep 0.3", "search cementing paste", "sleep 0.3",
                                         "move 1789 376", "sleep 0.2", "click 1789 376", "sleep 0.3"};
    for (int i = 0; i < 3; ++i) {
        for (const char* step : {"right_click 1789 376", "sleep 0.6", "move 1680 270", "sleep 0.2", "click 1680 270",
                                 "sleep 0.4"}) {
            expected.push_back(step);
        }
    }
    expected.push_back("move 1680 270");
    expected.push_back("sleep 0.4");
    EXPECT_EQ(journal, expected);
    // 40 polls in 2 s make one look every 0.05 s, so the three tries add up to 120.
    EXPECT_EQ(polls, 3 * 40);  // up to 2 s for each try's menu
    EXPECT_THAT(records(),
                ElementsAre("WARNING craft_by_key(cementing paste): context menu didn't show (1/3) - retrying the right-click",
                            "WARNING craft_by_key(cementing paste): context menu didn't show (2/3) - retrying the right-click",
                            "WARNING craft_by_key(cementing paste): context menu didn't show (3/3) - retrying the right-click"));
}

// A template that cannot be looked up must not block crafting. The menu is then taken as shown
// after its fixed wait and the queue check is passed over, which is why there is not one poll even
// though nothing is showing.
TEST_F(CraftAll, AMenuTemplateNotAvailableCountsAsShown) {
    showing.clear();
    unavailable = {"craft_all_menu", "cancel_queue"};
    EXPECT_TRUE(polymer::craft_by_key("cementing paste", {.queue_target = 100}));
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(count_of("click 1807 516"), 1u);
}

// In target mode the queue is looked for after the first click. If it never appears, the other
// nine rounds of the target of 1000 are given up and the result is false, so the caller does not
// take the craft as queued.
TEST_F(CraftAll, NoQueueAfterTheFirstClickIsAMiss) {
    showing.erase("cancel_queue");
    EXPECT_FALSE(polymer::craft_by_key("cementing paste", {.queue_target = 1000}));
    EXPECT_EQ(count_of("click 1807 516"), 1u);
    // At one look every 0.05 s, 3 s come to 60 polls.
    EXPECT_EQ(polls, 60);  // 3 s for the queue
    EXPECT_THAT(records(),
                ElementsAre("DEBUG craft_by_key(cementing paste): Craft All clicked (round 1/10)",
                            "WARNING craft_by_key(cementing paste): no craft queue appeared after Craft All - the click "
                            "probably missed"));
}

// The double closes the inventory on the Craft All click itself. The screen is opened again, but
// the remaining nine rounds are not run. The result is still true, as one round was queued.
TEST_F(CraftAll, AScreenClosedAfterARoundIsReopened) {
    on_click = [this](int x, int y) {
        if (x == 1807 && y == 516) inventory_shown = false;
    };
    EXPECT_TRUE(polymer::craft_by_key("cementing paste", {.queue_target = 1000}));
    EXPECT_EQ(count_of("click 1807 516"), 1u);
    // The order counts here: the screen is back before the cursor is parked on its search bar.
    EXPECT_THAT(only({"click 1807", "inventory.open", "move 1680"}),
                ElementsAre("click 1807 516", "inventory.open", "move 1680 270"));
    EXPECT_THAT(records_from(logs::WARNING_LEVEL),
                ElementsAre("WARNING craft_by_key(cementing paste): inventory closed during crafting - reopening it"));
}

// The limit is strict: 37.5 is below 38 and skips the craft, while exactly 38.0 counts as
// craftable and runs all 10 rounds of the target. The replicator has its own slot and menu
// positions, 1664 376 and 1688 516, in place of 1789 376 and 1807 516.
TEST_F(CraftAll, BrightnessFormOfTheDisabledSlot) {
    struct row {
        double brightness;
        bool queued;
        const char* debug;
    };
    for (const row& r : {row{37.5, false, "'polymer_disabled' brightness 37.5 (disabled if < 38) -> True"},
                         row{38.0, true, "'polymer_disabled' brightness 38.0 (disabled if < 38) -> False"}}) {
        journal.clear();
        // Records pile up just as the journal does, and lines[0] has to be this row's reading.
        logs::clear_captured_records();
        brightness["polymer_disabled"] = r.brightness;
        EXPECT_EQ(polymer::craft_by_key("polymer", {.station = "replicator",
                                                    .disabled_template = "polymer_disabled",
                                                    .disabled_max_brightness = 38,
                                                    .queue_target = 1000}),
                  r.queued);
        const auto lines = records();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::string("DEBUG craft_by_key(polymer): ") + r.debug);
        if (!r.queued) {
            EXPECT_THAT(lines, ElementsAre(lines[0], "INFO craft_by_key(polymer): 'polymer_disabled' matched - not "
                                                     "enough resources to craft, skipping"));
            EXPECT_EQ(count_of("right_click 1664 376"), 0u);
            // A skipped craft still ends with the parking step and its wait.
            EXPECT_EQ(journal.back(), "sleep 0.4");
        } else {
            EXPECT_EQ(count_of("click 1688 516"), 10u);
        }
    }
}

// Without disabled_max_brightness the slot is tested by matching the template at
// disabled_threshold. A match means the slot is greyed out, so finding the picture is what stops
// the craft.
TEST_F(CraftAll, TemplateFormOfTheDisabledSlot) {
    showing.insert("cementing_disabled");
    EXPECT_FALSE(polymer::craft_by_key("cementing paste", {.disabled_template = "cementing_disabled",
                                                           .disabled_threshold = 0.3,
                                                           .queue_target = 1000}));
    EXPECT_EQ(last_threshold["cementing_disabled"], 0.3);
    EXPECT_THAT(records(),
                ElementsAre("DEBUG craft_by_key(cementing paste): 'cementing_disabled' disabled-check result: True",
                            "INFO craft_by_key(cementing paste): 'cementing_disabled' matched - not enough resources "
                            "to craft, skipping"));
}

// The icon is found at x 2160 rather than the default 1664, a shift of 496. The Craft All click
// moves by the same amount, 1688 + 496 = 2184, and so does the region in which the menu is looked
// for.
TEST_F(CraftAll, TheIconPicksTheSlotAndShiftsTheMenu) {
    icon_slots["polymer_icon_replicator"] = {2160, 376};
    EXPECT_TRUE(polymer::craft_by_key("polymer", {.station = "replicator",
                                                  .slot_icon = "polymer_icon_replicator",
                                                  .queue_target = 100}));
    EXPECT_THAT(journal, ElementsAre("search polymer", "sleep 0.3", "search polymer", "sleep 0.3",
                                     "move 1664 126", "sleep 0.3", "find_slot_by_icon polymer_icon_replicator 1664 376",
                                     "move 2160 376", "sleep 0.2", "click 2160 376", "sleep 0.3",
                                     "right_click 2160 376", "sleep 0.6", "click 2184 516", "sleep 0.3",
                                     "move 1680 270", "sleep 0.4"));
    EXPECT_EQ(last_offset["craft_all_menu_replicator"], (std::pair{496, 0}));
    // The queue is drawn in a fixed place on the screen, so its region does not move with the
    // slot.
    EXPECT_EQ(last_offset["cancel_queue_replicator"], (std::pair{0, 0}));
}

// There is no falling back to the default slot when the icon is missing, since the search may have
// put another item there. Nothing is clicked, yet the cursor is still parked.
TEST_F(CraftAll, AnIconNotFoundCraftsNothing) {
    missing_icons.insert("polymer_icon_replicator");
    EXPECT_FALSE(polymer::craft_by_key("polymer", {.station = "replicator",
                                                   .slot_icon = "polymer_icon_replicator",
                                                   .queue_target = 1000}));
    EXPECT_THAT(journal, ElementsAre("search polymer", "sleep 0.3", "search polymer", "sleep 0.3", "move 1664 126",
                                     "sleep 0.3", "find_slot_by_icon polymer_icon_replicator 1664 376",
                                     "move 1680 270", "sleep 0.4"));
    EXPECT_THAT(records(), ElementsAre("WARNING craft_by_key(polymer): 'polymer_icon_replicator' not found among the "
                                       "search results - not crafting rather than risk the wrong engram"));
}

TEST_F(CraftAll, RoundModeWaitsForEachQueue) {
    // Every round the queue shows at once and has gone at the first look after it.
    for (int round = 0; round < 3; ++round) {
        // Four answers go to each round, 12 in all: two looks that see the queue and two that do
        // not.
        for (bool answer : {true, true, false, false}) template_plan["cancel_queue"].push_back(answer);
    }
    // Without options the craft runs in round mode: 3 rounds, each waiting for its queue to finish
    // before the next click.
    EXPECT_TRUE(polymer::craft_by_key("cementing paste"));
    EXPECT_EQ(count_of("click 1807 516"), 3u);
    EXPECT_EQ(polls, 0);
    // An empty plan proves that all 12 answers were asked for, so no round skipped its wait.
    EXPECT_TRUE(template_plan["cancel_queue"].empty());
    EXPECT_THAT(records_from(logs::WARNING_LEVEL), IsEmpty());
}

// Round mode is more lenient than a target: a queue that never shows costs one warning a round,
// but all 3 rounds are clicked and the result stays true.
TEST_F(CraftAll, RoundModeGoesOnWhenAQueueNeverShows) {
    showing.erase("cancel_queue");
    EXPECT_TRUE(polymer::craft_by_key("cementing paste"));
    EXPECT_EQ(count_of("click 1807 516"), 3u);
    EXPECT_EQ(records_from(logs::WARNING_LEVEL).size(), 3u);
}

// The slot is tested once before round 1 and again at the start of each later round. Against a
// limit of 33, the readings 50 and 50 let two rounds through and 20 stops the third. Two rounds
// were queued, so the result is true.
TEST_F(CraftAll, RoundModeStopsWhenTheSlotTurnsDisabled) {
    brightness_plan["cementing_disabled"] = {50, 50, 20};  // the first test, round 2's, round 3's
    unavailable = {"cancel_queue"};
    EXPECT_TRUE(polymer::craft_by_key("cementing paste",
                                      {.disabled_template = "cementing_disabled", .disabled_max_brightness = 33}));
    EXPECT_EQ(count_of("click 1807 516"), 2u);
    // With no queue template to watch, each finished round waits a flat 8 s instead.
    EXPECT_EQ(count_of("sleep 8"), 2u);
}

// The queue template is in the showing set and never leaves it, so the wait runs to its limit of
// 120 s at 20 looks a second, 2400 polls. The function still returns true: a slow queue is
// reported but does not count as a failure.
TEST_F(CraftAll, QueueStillRunningAfterTheLimit) {
    EXPECT_TRUE(polymer::_wait_queue_done("polymer", "_replicator"));
    EXPECT_EQ(polls, 120 * 20);
    EXPECT_THAT(records(), ElementsAre("WARNING craft_by_key(polymer): craft queue still running after the wait limit - "
                                       "moving on"));
}

// The options of each row are chosen to reach the lookup it names. cancel_queue appears twice
// because the target path and the round path look for it in separate steps.
TEST_F(CraftAll, Thresholds) {
    struct row {
        const char* name;
        double threshold;
        polymer::craft_options options;
    };
    const std::vector<row> rows = {
        {"craft_all_menu", 0.7, {.queue_target = 100}},
        {"craft_all_menu_replicator", 0.7, {.station = "replicator", .queue_target = 100}},
        {"cancel_queue", 0.7, {.queue_target = 100}},  // the first round's queue
        {"cancel_queue", 0.7, {}},                     // each round's queue until it has gone
        {"cancel_queue_replicator", 0.7, {.station = "replicator"}},
    };
    for (const auto& r : rows) {
        expect_threshold(r.name, r.threshold, [&] { (void)polymer::craft_by_key("cementing paste", r.options); });
    }
}

class Pull : public industry_fixture {
protected:
    // Only the inventory is open here. No stacks are set, so each test starts from an empty
    // structure unless it adds some.
    void SetUp() override {
        industry_fixture::SetUp();
        inventory_shown = true;
    }
};

// The second argument is the suffix of the station's templates and the third turns the check after
// the pull on or off. With it off, one take is enough and the first slot is not read.
TEST_F(Pull, TakesWhatTheCountSees) {
    stacks["polymer"] = 3;
    EXPECT_TRUE(polymer::pull_and_verify("polymer", "_replicator", false));
    EXPECT_THAT(journal, ElementsAre("search polymer", "sleep 0.3", "search polymer", "sleep 0.3",
                                     "count_result_items _replicator", "transfer_all_from", "sleep 0.4"));
    EXPECT_THAT(records(), ElementsAre("DEBUG pull_and_verify(polymer): 3 crafted stack(s) in the structure"));
}

// A count of 0 returns before the transfer, and the false result lets the caller leave out the
// matching deposit.
TEST_F(Pull, NothingCraftedTakesNothing) {
    EXPECT_FALSE(polymer::pull_and_verify("cementing paste", "", false));
    EXPECT_EQ(count_of("transfer_all_from"), 0u);
    EXPECT_THAT(records(),
                ElementsAre("DEBUG pull_and_verify(cementing paste): 0 crafted stack(s) in the structure",
                            "INFO pull_and_verify(cementing paste): nothing crafted to pull - skipping it and its "
                            "deposit"));
}

// Below 40 the first slot counts as empty: 39.9 ends the pull, exactly 40.0 calls for another
// take. There are at most three takes, and a third reading of 40.0 makes the result false.
TEST_F(Pull, VerifyReadsTheFirstSlot) {
    struct row {
        std::deque<double> readings;
        bool result;
        std::size_t takes;
    };
    for (const row& r : {row{{39.9}, true, 1}, row{{40.0, 39.9}, true, 2}, row{{40.0, 40.0, 40.0}, false, 3}}) {
        journal.clear();
        logs::clear_captured_records();
        stacks["polymer"] = 1;
        brightness_plan["structure_first_slot_replicator"] = r.readings;
        // The readings given in a row are the attempts expected of it, one reading to one attempt.
        const std::size_t attempts = r.readings.size();
        EXPECT_EQ(polymer::pull_and_verify("polymer", "_replicator"), r.result);
        EXPECT_EQ(count_of("transfer_all_from"), r.takes);
        EXPECT_EQ(count_of("count_result_items _replicator"), 1u);  // the first attempt only
        std::vector<std::string> expected = {"DEBUG pull_and_verify(polymer): 1 crafted stack(s) in the structure"};
        for (std::size_t i = 0; i < attempts; ++i) {
            const double b = i < r.readings.size() ? std::vector<double>(r.readings.begin(), r.readings.end())[i] : 0;
            char reading[16];
            std::snprintf(reading, sizeof reading, "%.1f", b);
            expected.push_back(std::string("DEBUG pull_and_verify(polymer): first slot brightness ") + reading +
                               " (empty if < 40) attempt " + std::to_string(i + 1) + "/3");
            // The warning follows each reading of 40 or more, the third included, so the failing
            // row expects three of them.
            if (b >= 40) expected.push_back("WARNING pull_and_verify(polymer): items still in the structure after the "
                                            "pull - retrying");
        }
        EXPECT_EQ(records(), expected);
    }
}

// Without a region or image for the first slot there is nothing to verify against, so a single
// take counts as success and no brightness is asked for.
TEST_F(Pull, VerifyWithoutACapturedFirstSlotTrustsOneTake) {
    stacks["polymer"] = 2;
    unavailable = {"structure_first_slot_replicator"};
    EXPECT_TRUE(polymer::pull_and_verify("polymer", "_replicator"));
    EXPECT_EQ(count_of("transfer_all_from"), 1u);
    EXPECT_EQ(count_of("roi_brightness structure_first_slot_replicator"), 0u);
}

// The order matters: after the take the name is searched again, so that the first slot shows this
// item if some is left, and the cursor is parked off the slot before its brightness is read.
TEST_F(Pull, AVerifyAttemptSearchesAgainAndParks) {
    stacks["polymer"] = 1;
    brightness["structure_first_slot_replicator"] = 10;
    EXPECT_TRUE(polymer::pull_and_verify("polymer", "_replicator"));
    EXPECT_THAT(journal, ElementsAre("search polymer", "sleep 0.3", "search polymer", "sleep 0.3",
                                     "count_result_items _replicator", "transfer_all_from", "sleep 0.4",
                                     "search polymer", "sleep 0.4", "move 1680 270", "sleep 0.4",
                                     "roi_brightness structure_first_slot_replicator"));
}

}  // namespace
}  // namespace industry_test
