// The dedi stack passes and the megalab and replicator extras, against recording doubles.
#include "industry_fixture.hpp"
#include "source/dudez_bot/industry.hpp"
#include "source/dudez_bot/polymer.hpp"

namespace industry_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace industry = source::dudez_bot::industry;
namespace polymer = source::dudez_bot::polymer;

// Shared tail of the DEBUG record written for each skipped row. It is compared byte for byte, the
// Arabic page name included.
constexpr const char* UNSET =
    " still at its uncalibrated (0,0) default - skipping until it's set on the الزوايا page";

class Deposits : public industry_fixture {};

// The first set row is faced with set_yaw and set_pitch, later ones with turn_to, so the anchor is
// row 2 here and not the skipped row 1. Stance changes come after facing and have their own 0.2 s
// wait. Row 4 stands up again because row 2 left the player crouched, and the pass ends with one
// more reset_crouch. Records number the rows from 1.
TEST_F(Deposits, StackPassSkipsUnsetRowsAndAnchorsOnTheFirstSetOne) {
    industry::_deposit_stack(common::json::parse("[[0, 0, false], [12.5, -20, true], [0, 0, true], [40, 5, false]]"),
                             "deposit_lab_dedis()");
    EXPECT_THAT(journal, ElementsAre("set_yaw 12.5", "set_pitch -20", "sleep 0.3", "crouch", "sleep 0.2", "press Use",
                                     "sleep 0.3", "turn_to 40 5", "sleep 0.3", "reset_crouch", "sleep 0.2",
                                     "press Use", "sleep 0.3", "reset_crouch"));
    EXPECT_THAT(records(), ElementsAre(std::string("DEBUG deposit_lab_dedis(): dedi #1") + UNSET,
                                       std::string("DEBUG deposit_lab_dedis(): dedi #3") + UNSET));
}

// An empty table and one of all zeros end alike: nothing is pressed, the stance is still reset and
// one WARNING names the caller passed in.
TEST_F(Deposits, StackPassWithNothingCalibrated) {
    for (const char* rows : {"[]", "[[0, 0, true], [0.0, 0.0, false]]"}) {
        // Both inputs run on the same fixture, so the journal and the records of the first would
        // otherwise count for the second.
        journal.clear();
        logs::clear_captured_records();
        industry::_deposit_stack(common::json::parse(rows), "deposit_tek_ceiling_stack()");
        EXPECT_THAT(journal, ElementsAre("reset_crouch")) << rows;
        // Read from WARNING up, which leaves out the DEBUG records of the skipped rows.
        const auto lines = records_from(logs::WARNING_LEVEL);
        EXPECT_THAT(lines, ElementsAre("WARNING deposit_tek_ceiling_stack(): none of its dedis are calibrated yet - "
                                       "nothing was deposited, calibrate at least one row on the الزوايا page"))
            << rows;
    }
}

// Yaw 0 with pitch 15 is a real direction, so the row is used and set_yaw 0 is sent. A first row
// that stands needs no stance change before the deposit, so the 0.2 s wait is absent.
TEST_F(Deposits, OneZeroAngleIsCalibrated) {
    industry::_deposit_stack(common::json::parse("[[0, 15, false]]"), "deposit_lab_dedis()");
    EXPECT_THAT(journal, ElementsAre("set_yaw 0", "set_pitch 15", "sleep 0.3", "press Use", "sleep 0.3", "reset_crouch"));
}

// The second row sends crouch again and waits again, although the player is already down from the
// first.
TEST_F(Deposits, TwoCrouchedRowsWaitEach) {
    industry::_deposit_stack(common::json::parse("[[1, 2, true], [3, 4, true]]"), "x");
    EXPECT_THAT(only({"crouch", "sleep 0.2"}), ElementsAre("crouch", "sleep 0.2", "crouch", "sleep 0.2"));
}

// Rows are checked as the pass reaches them, not up front. Two values, four values, a string angle
// or a bare number in second place throw after row 1 has made its single deposit.
TEST_F(Deposits, ARowThatIsNotThreeValuesStopsThePass) {
    for (const char* rows : {"[[1, 2, false], [3, 4]]", "[[1, 2, false], [3, 4, false, 1]]",
                             "[[1, 2, false], [\"3\", 4, false]]", "[[1, 2, false], 7]"}) {
        journal.clear();
        EXPECT_THROW(industry::_deposit_stack(common::json::parse(rows), "x"), industry::angle_table_error) << rows;
        EXPECT_EQ(count_of("press Use"), 1u) << rows;  // the rows before it keep their deposit
    }
}

// This pass has no skip for unset rows: [0, 0, false] is faced and gets its press of Use, where
// _deposit_stack would pass over it with a DEBUG record. Without a stack in the file it only
// resets the stance, and it logs no warning.
TEST_F(Deposits, PolymerPassFacesEveryRow) {
    write_angles(R"({"polymer_dedi_stack": [[0, 0, false], [5, 6, true], [7, 8, false]]})");
    polymer::deposit_polymer_stack();
    EXPECT_THAT(journal, ElementsAre("set_yaw 0", "set_pitch 0", "sleep 0.3", "press Use", "sleep 0.3", "turn_to 5 6",
                                     "sleep 0.3", "crouch", "sleep 0.2", "press Use", "sleep 0.3", "turn_to 7 8",
                                     "sleep 0.3", "reset_crouch", "sleep 0.2", "press Use", "sleep 0.3",
                                     "reset_crouch"));
    EXPECT_THAT(records(), IsEmpty());

    journal.clear();
    write_angles("{}");
    polymer::deposit_polymer_stack();
    EXPECT_THAT(journal, ElementsAre("reset_crouch"));
    EXPECT_THAT(records(), IsEmpty());
}

// Element and electronics share the replicator rear stack, and tek ceilings have their own. Both
// of the first two together still cause one visit, an entry set to false causes none, and the rear
// stack comes before the ceiling stack. The yaws 300 and 400 exist to tell the stacks apart in the
// journal.
TEST_F(Deposits, ExtrasGoToTheirGroups) {
    write_angles(R"({"replicator_rear_dedi_stack": [[300, 3, false]], "tek_ceiling_dedi_stack": [[400, 4, false]]})");
    struct row {
        industry::crafted_map crafted;
        std::vector<std::string> faced;
    };
    const std::vector<row> rows = {
        {{}, {}},
        {{{"tek ceiling", true}}, {"set_yaw 400"}},
        {{{"element", true}, {"electronics", true}}, {"set_yaw 300"}},
        {{{"electronics", true}}, {"set_yaw 300"}},
        {{{"element", false}, {"tek ceiling", false}}, {}},
        {{{"tek ceiling", true}, {"element", true}}, {"set_yaw 300", "set_yaw 400"}},
    };
    for (const auto& r : rows) {
        journal.clear();
        industry::deposit_extra_resources(r.crafted);
        // Each stack has a single row, which is faced with set_yaw as the first of its pass, so
        // one such entry stands for one visit.
        EXPECT_EQ(only({"set_yaw"}), r.faced);
    }
}

// Starts each test at an open inventory with the crafting templates showing and shards switched
// on, so a test only has to take away what it wants to fail.
class Extras : public industry_fixture {
protected:
    void SetUp() override {
        // Has to come first: the base installs default settings and would overwrite the ones set
        // below.
        industry_fixture::SetUp();
        inventory_shown = true;
        showing = {"craft_all_menu", "craft_all_menu_replicator", "cancel_queue_replicator"};
        use_settings({{"industry_element_shard_enabled", true}});
    }
};

// With "cancel_queue" not among the shown templates the megalab queue counts as stopped. One pull
// searches the shard twice. When no stack is found, the item is left out of the map and not
// entered as false.
TEST_F(Extras, ShardsArePulledWhenTheQueueHasStopped) {
    stacks["element shard"] = 2;
    EXPECT_EQ(industry::pull_megalab_extras(), (industry::crafted_map{{"element shard", true}}));
    EXPECT_EQ(count_of("search element shard"), 2u);

    stacks.clear();
    EXPECT_THAT(industry::pull_megalab_extras(), IsEmpty());
}

TEST_F(Extras, ShardsStayWhileTheQueueRuns) {
    stacks["element shard"] = 2;
    showing.insert("cancel_queue");
    EXPECT_THAT(industry::pull_megalab_extras(), IsEmpty());
    // The queue test itself writes no journal entry in the fixture, so an empty journal means that
    // no search and no transfer took place.
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_THAT(records(), ElementsAre("INFO pull_megalab_extras(): megalab queue still running - leaving the shards "
                                       "for the next round"));

    unavailable = {"cancel_queue"};  // no queue test at this size: the shards are pulled
    EXPECT_EQ(industry::pull_megalab_extras().size(), 1u);
}

// A queue shown at 0.71 is seen as running and one at 0.69 is not. The shards are in stock so that
// the second run has something to pull.
TEST_F(Extras, QueueThreshold) {
    stacks["element shard"] = 2;
    showing.insert("cancel_queue");
    expect_threshold("cancel_queue", 0.7, [] { (void)industry::pull_megalab_extras(); });
}

// Two separate gates: first no open inventory with shards on, then an open inventory with the
// items off. None of the four calls may act or log in either state; they do not even try to open
// the inventory.
TEST_F(Extras, NothingWithoutAScreenOrWithShardsOff) {
    stacks["element shard"] = 2;
    inventory_shown = false;
    EXPECT_THAT(industry::pull_megalab_extras(), IsEmpty());
    EXPECT_FALSE(industry::queue_megalab_extras());
    EXPECT_THAT(industry::pull_replicator_extras(), IsEmpty());
    industry::queue_replicator_extras();
    inventory_shown = true;
    use_settings({{"industry_element_shard_enabled", false}, {"industry_element_enabled", false}});
    // A running queue would log its INFO line if it were looked at before the setting, so this
    // also fixes the order of those two tests.
    showing.insert("cancel_queue");
    EXPECT_THAT(industry::pull_megalab_extras(), IsEmpty());
    EXPECT_FALSE(industry::queue_megalab_extras());
    EXPECT_THAT(industry::pull_replicator_extras(), IsEmpty());
    industry::queue_replicator_extras();
    // Checked once for both halves, since nothing was cleared in between.
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_THAT(records(), IsEmpty());
}

TEST_F(Extras, ShardsAreQueuedByTheirIcon) {
    // With no queue template at this size the craft goes ahead without one to confirm it.
    unavailable = {"cancel_queue"};
    EXPECT_TRUE(industry::queue_megalab_extras());
    EXPECT_THAT(only({"search", "find_slot"}),
                ElementsAre("search unstable element shard", "search unstable element shard",
                            "find_slot_by_icon unstable_element_shard_icon 1789 376"));
    // The ten craft clicks go to 1807 516, not to the slot position 1789 376 that the icon search
    // returned.
    EXPECT_EQ(count_of("click 1807 516"), 10u);

    missing_icons.insert("unstable_element_shard_icon");
    logs::clear_captured_records();
    EXPECT_FALSE(industry::queue_megalab_extras());
    // The last record at INFO or above is the summary; anything the failed icon search logged
    // comes before it.
    EXPECT_EQ(records_from(logs::INFO_LEVEL).back(),
              "INFO queue_megalab_extras(): unstable element shard wasn't craftable this round - nothing queued");
}

TEST_F(Extras, ReplicatorPullsOnlyWhatIsOn) {
    // All three items are in stock, so an item absent from the result was left out by its setting
    // and not for want of stacks.
    stacks = {{"element", 1}, {"electronics", 1}, {"tek ceiling", 4}};
    use_settings({{"industry_tek_ceiling_enabled", true}});
    EXPECT_EQ(industry::pull_replicator_extras(), (industry::crafted_map{{"tek ceiling", true}}));
    EXPECT_EQ(only({"search"}), (std::vector<std::string>{"search tek ceiling", "search tek ceiling"}));

    journal.clear();
    use_settings({{"industry_element_enabled", true}, {"industry_electronics_enabled", true},
                  {"industry_tek_ceiling_enabled", true}});
    // Electronics is switched on but has no stacks: it is still searched, in its place between the
    // other two, and then missing from the result.
    stacks.erase("electronics");
    EXPECT_EQ(industry::pull_replicator_extras(), (industry::crafted_map{{"element", true}, {"tek ceiling", true}}));
    EXPECT_EQ(only({"search"}), (std::vector<std::string>{"search element", "search element", "search electronics",
                                                          "search electronics", "search tek ceiling",
                                                          "search tek ceiling"}));
}

// Element fails at its icon, yet electronics and tek ceiling are still looked for, in that order.
// The 20 clicks are ten for each of the two that work, and none is spent on the one that failed.
TEST_F(Extras, ReplicatorQueuesInOrderPastAFailure) {
    use_settings({{"industry_element_enabled", true}, {"industry_electronics_enabled", true},
                  {"industry_tek_ceiling_enabled", true}});
    missing_icons.insert("element_icon_replicator");
    industry::queue_replicator_extras();
    EXPECT_THAT(only({"find_slot"}), ElementsAre("find_slot_by_icon element_icon_replicator 1664 376",
                                                 "find_slot_by_icon electronics_icon_replicator 1664 376",
                                                 "find_slot_by_icon tek_ceiling_icon_replicator 1664 376"));
    EXPECT_EQ(count_of("click 1688 516"), 20u);  // 1000 electronics and 1000 tek ceilings
    // records_from(INFO_LEVEL) takes in higher levels too, so the WARNING from the icon search
    // stands before the INFO line that sums up the item.
    EXPECT_THAT(records_from(logs::INFO_LEVEL),
                ElementsAre("WARNING craft_by_key(element): 'element_icon_replicator' not found among the search "
                            "results - not crafting rather than risk the wrong engram",
                            "INFO queue_replicator_extras(): element wasn't craftable this round (not enough shards)"));

    journal.clear();
    logs::clear_captured_records();
    missing_icons.clear();
    showing.erase("cancel_queue_replicator");  // no queue after the first click: each one fails
    industry::queue_replicator_extras();
    // One click for each item: the queue does not appear after it, so electronics and tek ceiling
    // stop there and do not go on to ten.
    EXPECT_EQ(count_of("click 1688 516"), 3u);
    const auto infos = records_from(logs::INFO_LEVEL);
    // Counts the lines that start with INFO, because the list can hold warnings as well.
    EXPECT_EQ(std::count_if(infos.begin(), infos.end(), [](const std::string& l) { return l.rfind("INFO", 0) == 0; }), 3);
    EXPECT_EQ(infos.back(), "INFO queue_replicator_extras(): tek ceiling wasn't craftable this round");
}

// Element is queued with a single click, where the other replicator items take ten.
TEST_F(Extras, ElementQueuesOneRound) {
    use_settings({{"industry_element_enabled", true}});
    industry::queue_replicator_extras();
    EXPECT_EQ(count_of("click 1688 516"), 1u);
}

}  // namespace
}  // namespace industry_test
