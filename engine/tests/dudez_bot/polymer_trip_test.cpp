// The whole industry trip against recording doubles: which stations it visits, in what
// order, what each visit pulls, queues and deposits, and how a station that will not open
// is retried.
#include <algorithm>

#include "industry_fixture.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/station_seams.hpp"

namespace industry_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace polymer = source::dudez_bot::polymer;

// The megalab entries are a yaw and a pitch and show up in the journal as turn_to. The first
// number of each stack entry shows up as set_yaw, and the four differ (100, 200, 300, 400) so that
// a journal line tells which stack was visited.
constexpr const char* ALL_ANGLES = R"({
    "megalab_left": [-10, -5], "megalab": [10, -5],
    "lab_dedi_stack": [[100, 1, false]], "polymer_dedi_stack": [[200, 2, false]],
    "replicator_rear_dedi_stack": [[300, 3, false]], "tek_ceiling_dedi_stack": [[400, 4, false]]})";

class Trip : public industry_fixture {
protected:
    // One stack of each product is ready, so every pull that is switched on succeeds unless a test
    // removes its stack.
    void SetUp() override {
        industry_fixture::SetUp();
        write_angles(ALL_ANGLES);
        showing = {"craft_all_menu", "craft_all_menu_replicator", "cancel_queue_replicator"};
        unavailable = {"cancel_queue"};  // so the megalab shards are pulled
        stacks = {{"cementing paste", 1}, {"element shard", 1}, {"polymer", 1},
                  {"element", 1},         {"electronics", 1},   {"tek ceiling", 1}};
    }
    // Gives journal.size() when the entry is absent. An absent entry therefore sorts after every
    // present one, and comparing with journal.size() tests for presence.
    std::size_t index_of(const std::string& entry) const {
        return static_cast<std::size_t>(std::find(journal.begin(), journal.end(), entry) - journal.begin());
    }
    bool has(const std::string& entry) const { return count_of(entry) > 0; }
};

// Cementing paste and shards lead to the megalabs and the lab's stacks, the other products to the
// replicator. The own inventory is dropped once a trip, at the first place visited: with
// everything on that is the lab, so drop_there is false in that row.
TEST_F(Trip, TogglesChooseTheStations) {
    struct row {
        const char* name;
        common::json toggles;
        bool lab_drop, megalabs, lab_pass, replicator, drop_there, polymer, extras, deposits;
    };
    const std::vector<row> rows = {
        {"cement", {{"industry_cement_enabled", true}}, true, true, true, false, false, false, false, false},
        {"shards", {{"industry_element_shard_enabled", true}}, true, true, true, false, false, false, false, false},
        {"polymer", {{"polymer_enabled", true}, {"industry_cement_enabled", false}}, false, false, false, true, true, true, false, true},
        {"electronics", {{"industry_electronics_enabled", true}}, false, false, false, true, true, false, true, true},
        {"all",
         {{"industry_cement_enabled", true}, {"industry_element_shard_enabled", true}, {"polymer_enabled", true},
          {"industry_element_enabled", true}, {"industry_electronics_enabled", true},
          {"industry_tek_ceiling_enabled", true}},
         true, true, true, true, false, true, true, true},
        {"none", common::json::object(), false, false, false, false, false, false, false, false},
    };
    for (const auto& r : rows) {
        journal.clear();
        logs::clear_captured_records();
        // The polymer row switches cementing paste off explicitly, because it follows polymer when
        // it is left out.
        use_settings(r.toggles);
        polymer::craft_and_deposit();
        const std::size_t teleport = index_of("teleport replicator");
        const std::size_t drop = index_of("player_inventory.drop_all_inv");
        // Where the lab drop is expected it must come before the teleport; with no teleport in the
        // journal, its index is journal.size() and the comparison still holds. Rows without a lab
        // drop are covered by the count of drops further down.
        EXPECT_EQ(drop < journal.size() && drop < teleport && teleport <= journal.size() && r.lab_drop &&
                      !(teleport < journal.size() && drop > teleport),
                  r.lab_drop)
            << r.name;
        EXPECT_EQ(has("turn_to -10 -5") && has("turn_to 10 -5"), r.megalabs) << r.name;
        EXPECT_EQ(has("set_yaw 100"), r.lab_pass) << r.name;
        EXPECT_EQ(teleport < journal.size(), r.replicator) << r.name;
        EXPECT_EQ(teleport < journal.size() && drop > teleport && drop < journal.size(), r.drop_there) << r.name;
        EXPECT_EQ(has("search polymer"), r.polymer) << r.name;
        EXPECT_EQ(has("search electronics"), r.extras) << r.name;
        // Yaw 200 is the polymer stack and 300 the rear stack for the electronics, so either one
        // shows that something was deposited.
        EXPECT_EQ(has("set_yaw 200") || has("set_yaw 300"), r.deposits) << r.name;
        EXPECT_EQ(count_of("player_inventory.drop_all_inv"), r.lab_drop || r.drop_there ? 1u : 0u) << r.name;
        EXPECT_EQ(count_of("teleport replicator"), r.replicator ? 1u : 0u) << r.name;
        const auto lines = records_from(logs::INFO_LEVEL);
        const bool all_off = std::find(lines.begin(), lines.end(),
                                       "INFO craft_and_deposit(): polymer, element, electronics and tek ceiling all "
                                       "off - not going to the replicator") != lines.end();
        // The message has to appear exactly when the replicator is left out, never beside a visit.
        EXPECT_EQ(all_off, !r.replicator) << r.name;
    }
}

// Each name is found twice in a row because every search is typed twice. At a station the pulls
// come first and the queues after, so at a megalab cementing paste is searched four times: twice
// for its pull and twice for its queue. Element and electronics share one visit to the rear stack.
TEST_F(Trip, AllOnInOrder) {
    use_settings({{"industry_cement_enabled", true}, {"industry_element_shard_enabled", true}, {"polymer_enabled", true},
                  {"industry_element_enabled", true}, {"industry_electronics_enabled", true},
                  {"industry_tek_ceiling_enabled", true}});
    polymer::craft_and_deposit();
    EXPECT_THAT(only({"player_inventory", "turn_to -10", "turn_to 10", "inventory", "search", "set_yaw", "teleport",
                      "get_station", "turn_left", "find_slot"}),
                ElementsAre("player_inventory.open", "player_inventory.drop_all_inv", "player_inventory.close",
                            // the left megalab
                            "turn_to -10 -5", "inventory.open", "search cementing paste", "search cementing paste",
                            "search element shard", "search element shard", "search cementing paste",
                            "search cementing paste", "search unstable element shard",
                            "search unstable element shard", "find_slot_by_icon unstable_element_shard_icon 1789 376",
                            "inventory.close",
                            // the right megalab
                            "turn_to 10 -5", "inventory.open", "search cementing paste", "search cementing paste",
                            "search element shard", "search element shard", "search cementing paste",
                            "search cementing paste", "search unstable element shard",
                            "search unstable element shard", "find_slot_by_icon unstable_element_shard_icon 1789 376",
                            "inventory.close",
                            // the lab's dedis
                            "set_yaw 100",
                            // the replicator: every pull before every queue
                            "get_station_metadata replicator", "teleport replicator", "inventory.open",
                            "search polymer", "search polymer", "search element", "search element",
                            "search electronics", "search electronics", "search tek ceiling", "search tek ceiling",
                            "search polymer", "search polymer", "find_slot_by_icon polymer_icon_replicator 1664 376",
                            "search element", "search element", "find_slot_by_icon element_icon_replicator 1664 376",
                            "search electronics", "search electronics",
                            "find_slot_by_icon electronics_icon_replicator 1664 376", "search tek ceiling",
                            "search tek ceiling", "find_slot_by_icon tek_ceiling_icon_replicator 1664 376",
                            "inventory.close",
                            // polymer to the left, then the rear stack and the tek ceilings
                            "turn_left 90", "set_yaw 200", "set_yaw 300", "set_yaw 400"));
    EXPECT_THAT(records_from(logs::WARNING_LEVEL), IsEmpty());
}

// The megalab list may hold none, one or two angles. With none, an error is logged and the lab's
// stacks are not visited, but the own inventory is still dropped at the lab and the trip goes on
// to the replicator.
TEST_F(Trip, MegalabListsOfNoneOneAndTwo) {
    struct row {
        const char* angles;
        std::vector<std::string> faced;
        bool error;
    };
    const std::vector<row> rows = {
        {R"({"lab_dedi_stack": [[100, 1, false]]})", {}, true},
        {R"({"megalab_left": [-10, -5], "lab_dedi_stack": [[100, 1, false]]})", {"turn_to -10 -5"}, false},
        {ALL_ANGLES, {"turn_to -10 -5", "turn_to 10 -5"}, false},
    };
    for (const auto& r : rows) {
        journal.clear();
        logs::clear_captured_records();
        write_angles(r.angles);
        use_settings({{"industry_cement_enabled", true}, {"polymer_enabled", true}});
        polymer::craft_and_deposit();
        EXPECT_EQ(only({"turn_to"}), r.faced) << r.angles;
        EXPECT_EQ(has("set_yaw 100"), !r.faced.empty()) << r.angles;
        EXPECT_EQ(count_of("player_inventory.drop_all_inv"), 1u) << r.angles;  // at the lab only
        // Also shows that the replicator was reached or the drop came first; with both settings
        // on, the lab is always the place of the drop.
        EXPECT_LT(index_of("player_inventory.drop_all_inv"), index_of("teleport replicator")) << r.angles;
        const auto errors = records_from(logs::ERROR_LEVEL);
        if (r.error) {
            EXPECT_THAT(errors, ElementsAre("ERROR craft_and_deposit(): no megalab angle set on the الصناعة page - "
                                            "skipping the megalabs"));
        } else {
            EXPECT_THAT(errors, IsEmpty());
        }
    }
}

// Both megalabs are still opened, as what they hold is only known from inside. With nothing taken
// from either, the turn to the lab's stacks is left out.
TEST_F(Trip, NothingPulledAtTheMegalabsSkipsTheLabPass) {
    stacks.clear();
    use_settings({{"industry_cement_enabled", true}, {"industry_element_shard_enabled", true}});
    polymer::craft_and_deposit();
    EXPECT_EQ(count_of("inventory.open"), 2u);
    EXPECT_FALSE(has("set_yaw 100"));
}

// In the open plan a 0 stands for a station that never opens and a number n for one that opens at
// the n-th try. The first open and 7 retries make 8 tries, and each retry turns to the megalab
// again before opening. Then recovery is called once, this megalab is skipped and the trip carries
// on.
TEST_F(Trip, AMegalabThatNeverOpens) {
    open_plan = {0, 1};  // the left one never, the right one at once
    use_settings({{"industry_cement_enabled", true}});
    polymer::craft_and_deposit();
    std::vector<std::string> expected = {"turn_to -10 -5", "sleep 0.3", "inventory.open"};
    for (int attempt = 1; attempt <= 7; ++attempt) {
        for (const char* step : {"turn_to -10 -5", "sleep 0.2", "inventory.open"}) expected.push_back(step);
    }
    expected.push_back("force_recovery the left megalab could not be accessed after 7 attempts");
    expected.push_back("turn_to 10 -5");  // the right one is still visited
    auto seen = only({"turn_to", "sleep 0.2", "sleep 0.3", "inventory.open", "force_recovery"});
    // The filter also lets through waits from the drop of the own inventory, so everything before
    // the first turn is cut off.
    seen.erase(seen.begin(), std::find(seen.begin(), seen.end(), "turn_to -10 -5"));
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<long>(expected.size())), expected);
    std::vector<std::string> debug;
    for (int attempt = 1; attempt <= 7; ++attempt) {
        debug.push_back("DEBUG _megalab_visit | the left megalab could not be accessed retrying " +
                        std::to_string(attempt) + " / 7");
    }
    debug.push_back("INFO _megalab_visit | craft_and_deposit(): the left megalab never opened - skipping it this round");
    const auto lines = named_records();
    // The seven retry lines and the closing one make the first 8 records.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), debug);
    EXPECT_EQ(count_of("search cementing paste"), 4u);  // the right megalab's pull and queue
}

// The eighth open is the seventh and last retry. The station has to be looked at once more after
// it, before recovery is considered, or a visit that had just succeeded would be thrown away.
TEST_F(Trip, AStationOpeningAtTheEighthOpenIsKept) {
    open_plan = {8};
    use_settings({{"industry_cement_enabled", true}});
    polymer::craft_and_deposit();
    EXPECT_EQ(count_of("inventory.open"), 9u);  // 8 at the left megalab, 1 at the right
    EXPECT_THAT(only({"force_recovery"}), IsEmpty());
    // Each megalab accounts for 4 searches, two for the pull and two for the queue.
    EXPECT_EQ(count_of("search cementing paste"), 8u);  // both megalabs pulled and queued
    const auto lines = named_records();
    EXPECT_EQ(lines[6], "DEBUG _megalab_visit | the left megalab could not be accessed retrying 7 / 7");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("never opened") != std::string::npos; }),
              0);
}

// The argument is the number of retries, not of opens, so 1 allows two opens. A replicator retry
// teleports again, where a megalab retry only turns. The own inventory is dropped once, before the
// first open, and is not dropped again on the retry.
TEST_F(Trip, AReplicatorThatNeverOpensWithALimitOfOne) {
    open_plan = {0};
    use_settings({{"polymer_enabled", true}, {"industry_cement_enabled", false}});
    polymer::craft_and_deposit(1);
    EXPECT_THAT(only({"teleport", "inventory", "player_inventory.drop", "sleep 0.2", "force_recovery", "search"}),
                ElementsAre("teleport replicator", "player_inventory.drop_all_inv", "sleep 0.2", "sleep 0.2",
                            "inventory.open", "teleport replicator", "sleep 0.2", "inventory.open",
                            "force_recovery the replicator could not be accessed after 1 attempts"));
    EXPECT_THAT(named_records(),
                ElementsAre("DEBUG craft_and_deposit | the replicator could not be accessed retrying 1 / 1",
                            "INFO craft_and_deposit | craft_and_deposit(): replicator never opened - skipping "
                            "polymer/electronics/tek ceiling crafting entirely"));
}

// With 0 retries the first open is still made, and recovery follows straight after it.
TEST_F(Trip, ALimitOfNoneRecoversAtOnce) {
    open_plan = {0};
    use_settings({{"polymer_enabled", true}, {"industry_cement_enabled", false}});
    polymer::craft_and_deposit(0);
    EXPECT_EQ(count_of("inventory.open"), 1u);
    EXPECT_EQ(count_of("force_recovery the replicator could not be accessed after 0 attempts"), 1u);
}

// Depositing depends on what was pulled, queuing does not. With no polymer stack there is no turn
// to the left and no visit to yaw 200, yet polymer is queued for the next trip and the tek
// ceilings are pulled, queued and deposited as usual.
TEST_F(Trip, PolymerNotPulledStillQueuesAndDepositsTheExtras) {
    stacks.erase("polymer");
    use_settings({{"polymer_enabled", true}, {"industry_cement_enabled", false}, {"industry_tek_ceiling_enabled", true}});
    polymer::craft_and_deposit();
    EXPECT_EQ(count_of("find_slot_by_icon polymer_icon_replicator 1664 376"), 1u);
    EXPECT_FALSE(has("turn_left 90"));
    EXPECT_FALSE(has("set_yaw 200"));
    EXPECT_TRUE(has("set_yaw 400"));
}

TEST_F(Trip, PolymerIsQueuedByItsBrightness) {
    use_settings({{"polymer_enabled", true}, {"industry_cement_enabled", false}});
    // A reading of 20 is under the trip's limit of 38 for polymer, so the craft is skipped and the
    // trip logs that nothing was queued.
    brightness["polymer_disabled"] = 20;
    polymer::craft_and_deposit();
    const auto lines = records();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "DEBUG craft_by_key(polymer): 'polymer_disabled' brightness 20.0 (disabled if < 38) -> True"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "INFO craft_and_deposit(): polymer wasn't craftable this round - nothing queued"),
              lines.end());
}

// Cementing paste has two tests for a greyed-out slot. At 1920x1080 its brightness is compared
// with 33; at the other sizes the disabled picture is matched at 0.3.
TEST_F(Trip, CementTestBySize) {
    struct row {
        int width, height;
        bool by_brightness;
    };
    for (const row& r : {row{1920, 1080, true}, row{2560, 1440, false}, row{3440, 1440, false}}) {
        journal.clear();
        logs::clear_captured_records();
        // Emptied for each row, since an entry left by the row before would look like a template
        // match in this one.
        last_threshold.clear();
        use_size(r.width, r.height);
        // Positions already loaded are forgotten, so that those in the file written next are used.
        source::utility::variables::testing::forget_custom_pixel_locs();
        engine_test::write_file("json_files/pixel_locs_custom.json", R"({"3440x1440": {
            "craft_search_slot_x": {"pct": 0.5}, "craft_search_slot_y": {"pct": 0.25},
            "craft_all_option_x": {"pct": 0.51}, "craft_all_option_y": {"pct": 0.35},
            "search_object_x": {"pct": 0.49}, "transfer_all_y": {"pct": 0.2}}})");
        // The picture is showing and the brightness is low, so both tests would say disabled. The
        // rows then differ only in which test was asked, and the outcome logged is the same for
        // all three.
        showing.insert("cementing_disabled");
        brightness["cementing_disabled"] = 10;
        use_settings({{"industry_cement_enabled", true}});
        polymer::craft_and_deposit();
        EXPECT_EQ(has("roi_brightness cementing_disabled"), r.by_brightness) << r.width;
        EXPECT_EQ(last_threshold.contains("cementing_disabled"), !r.by_brightness) << r.width;
        if (!r.by_brightness) {
            EXPECT_EQ(last_threshold["cementing_disabled"], 0.3) << r.width;
        }
        const auto lines = records_from(logs::INFO_LEVEL);
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "INFO craft_and_deposit(): cementing paste wasn't craftable at the left megalab this "
                            "round - nothing queued"),
                  lines.end())
            << r.width;
        if (r.by_brightness) {
            const auto all = records();
            EXPECT_NE(std::find(all.begin(), all.end(),
                                "DEBUG craft_by_key(cementing paste): 'cementing_disabled' brightness 10.0 (disabled "
                                "if < 33) -> True"),
                      all.end());
        }
    }
}

// Each run has to get as far as the lookup it names; the cementing paste setting leads through
// both the drop of the own inventory and the slot test.
TEST_F(Trip, Thresholds) {
    use_settings({{"industry_cement_enabled", true}});
    showing.insert("cementing_disabled");
    expect_threshold("inventory", 0.7, [] { polymer::craft_and_deposit(); });  // the own inventory dropped
    expect_threshold("cementing_disabled", 0.3, [] { polymer::craft_and_deposit(); });
}

// The same trip is run at lag 1 and lag 2. The steps must be the same in both, with each wait
// twice as long and the polls for something on the screen twice as many.
TEST_F(Trip, WaitsFollowTheLagOffset) {
    const auto run = [this](double lag) {
        journal.clear();
        polls = 0;
        // State left by the first run is put back, or the second would take another path and the
        // two lists of waits could not be compared one by one.
        inventory_shown = false;
        // The left megalab opens only at its second try, which brings a retry's waits into the
        // comparison; the right one and the replicator open at once.
        open_plan = {2, 1, 1};
        showing.erase("cancel_queue_replicator");  // the queue test times out
        use_settings({{"lag_offset", lag}, {"industry_cement_enabled", true}, {"polymer_enabled", true}});
        polymer::craft_and_deposit();
        std::vector<double> sleeps;
        for (const auto& e : journal) {
            // The number starts after the six characters of "sleep ", so "sleep 0.4" gives 0.4.
            if (e.rfind("sleep ", 0) == 0) sleeps.push_back(std::stod(e.substr(6)));
        }
        return std::pair{sleeps, polls};
    };
    const auto [single, single_polls] = run(1);
    const auto [doubled, doubled_polls] = run(2);
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(single.size(), doubled.size());
    ASSERT_FALSE(single.empty());
    for (std::size_t i = 0; i < single.size(); ++i) EXPECT_DOUBLE_EQ(doubled[i], 2 * single[i]) << i;
    // Without a single poll, the doubling below would hold as 0 = 2 * 0 and prove nothing.
    EXPECT_GT(single_polls, 0);
    EXPECT_EQ(doubled_polls, 2 * single_polls);
}

// The megalab angle has a yaw but no pitch. The error is not swallowed at the megalab: it leaves
// craft_and_deposit, and the replicator is not visited although polymer is on.
TEST_F(Trip, AnErrorEndsTheTrip) {
    write_angles(R"({"megalab": [5]})");
    use_settings({{"industry_cement_enabled", true}, {"polymer_enabled", true}});
    EXPECT_ANY_THROW(polymer::craft_and_deposit());
    EXPECT_FALSE(has("teleport replicator"));
}

// The replicator never opens, so recovery is reached and throws. The exception has to leave the
// trip unchanged: if it were caught and handled like a station to be skipped, a nested recovery
// could not unwind to its outer caller.
TEST_F(Trip, TheReEntryGuardsErrorPassesThrough) {
    open_plan = {0};
    use_settings({{"polymer_enabled", true}, {"industry_cement_enabled", false}});
    // Works on a copy of the doubles with one call replaced, which takes effect only once it is
    // installed.
    auto s = doubles();
    s.force_recovery = [](const std::string&) {
        throw source::ASA::player::player_state::recovery_depth_error("too deep");
    };
    industry_seams::install(s);
    EXPECT_THROW(polymer::craft_and_deposit(), source::ASA::player::player_state::recovery_depth_error);
    EXPECT_FALSE(has("search polymer"));
}

// The station task's default entries are put back, so megalabs_needed and craft_and_deposit lead
// to the real polymer code, which still runs on the industry doubles. Either cementing paste or
// shards is enough to need the megalabs.
TEST_F(Trip, TheStationTaskCallsTheTrip) {
    source::dudez_bot::station_seams::restore_defaults();
    use_settings({{"industry_element_shard_enabled", true}});
    EXPECT_TRUE(source::dudez_bot::station_seams::current().megalabs_needed());
    use_settings({{"polymer_enabled", true}, {"industry_cement_enabled", false}});
    EXPECT_FALSE(source::dudez_bot::station_seams::current().megalabs_needed());
    use_settings({{"polymer_enabled", true}});  // cementing paste follows polymer when the file leaves it out
    EXPECT_TRUE(source::dudez_bot::station_seams::current().megalabs_needed());
    use_settings({{"polymer_enabled", true}, {"industry_cement_enabled", false}});
    source::dudez_bot::station_seams::current().craft_and_deposit();
    EXPECT_TRUE(has("teleport replicator"));
}

}  // namespace
}  // namespace industry_test
