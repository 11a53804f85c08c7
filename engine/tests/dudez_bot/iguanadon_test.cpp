/*
 * Runs the iguanadon, berry station and seed pick-up routines against scripted answers and
 * compares the journal of keys, sleeps and inventory calls they leave. The whole visit is checked
 * first, then its steps are called directly to reach their failure paths. Crouching is tracked in
 * a flag shared by the whole process, so a test that reads it has to reset it as well as the
 * journal.
 */
#include "source/dudez_bot/iguanadon.hpp"

#include "visit_services.hpp"

namespace visit_test {
namespace {

namespace iguanadon = source::dudez_bot::iguanadon;

class Iguanadon : public visit_fixture {
protected:
    // The space after "key" ties the filter to key press entries.
    std::vector<std::string> keys() const { return only({"key "}); }
};

// A plain visit is one batch with one Use. With seeds_230 there are two batches: Use, then
// dropping the seeds (Crouch and three Run), Use again, then picking them up (Crouch and three
// Run). The character must end up standing.
TEST_F(Iguanadon, SeedActions) {
    struct row {
        bool seeds_230;
        std::vector<std::string> keys;
    };
    const std::vector<row> rows = {
        {false, {"key Use"}},
        {true,
         {"key Use", "key Crouch", "key Run", "key Run", "key Run", "key Use", "key Crouch", "key Run", "key Run",
          "key Run"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.seeds_230);
        journal.clear();
        use_settings({{"seeds_230", r.seeds_230}, {"berry_type", "Mejoberry"}});
        answer("is_open", true);
        answer("player_is_open", true);
        // Despite its name, this answers whether the inventory screen still shows: false means
        // that the bag closed after the take-all, so no popcorning follows.
        answer("gone inventory", false);
        source::ASA::player::player_state::human.crouched = false;
        iguanadon::iguanadon(station("iggy", 30));
        EXPECT_EQ(keys(), r.keys);
        EXPECT_FALSE(source::ASA::player::player_state::human.crouched);
        // seed(2) drops what was not given, once; seed(1) never
        EXPECT_EQ(count("drop_all_inv"), r.seeds_230 ? 2 : 1);  // with seeds_230 one more in drop_seeds
        // The berries are searched for once in each batch.
        EXPECT_EQ(count("search_in_inventory Mejoberry"), r.seeds_230 ? 2 : 1);
    }
}

// The order of a single batch with lag_offset at 2. The wait after Use is 4 here and 2 in the next
// test, which leaves the lag alone.
TEST_F(Iguanadon, OneBatchInOrder) {
    use_settings({{"berry_type", "Mejoberry"}, {"lag_offset", 2.0}});
    answer("is_open", true);
    iguanadon::iguanadon(station("iggy", 30));
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "sleep 0.4", "inventory.open", "is_open true",  // opened
                           "is_open true", "sleep 0.2", "transfer_all_from", "search_in_inventory Mejoberry",
                           "transfer_all_inventory", "sleep 0.4", "drop_all_inv", "sleep 0.2", "player_inventory.close",
                           "sleep 0.2", "sleep 0.6", "key Use", "sleep 4", "inventory.open", "is_open true",
                           "search_in_object seed", "transfer_all_from", "sleep 0.6", "inventory.close", "sleep 0.4"}));
}

// Called directly, seed does not open the iguanadon first. Finding it closed, it skips giving
// berries but still presses Use and tries to open it; as that fails too, nothing is taken and no
// close is sent.
TEST_F(Iguanadon, SeedWithTheIguanadonClosedStillPressesUse) {
    answer("is_open", false);
    iguanadon::seed(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"is_open false", "sleep 0.3", "key Use", "sleep 2", "inventory.open",
                                                 "is_open false", "sleep 0.2"}));
}

// The lag is set to 2, yet the waits stay at 0.5 instead of becoming 1. The lower container does
// not open, so it gets neither a take-all nor a close, but the view still comes back up by 50.
TEST_F(Iguanadon, BerryStationWaitsAreFixed) {
    use_settings({{"lag_offset", 2.0}});
    answer("is_open", {true, false}, false);  // the container ahead opens, the one below does not
    iguanadon::berry_station();
    EXPECT_EQ(journal, (std::vector<std::string>{"sleep 0.5", "inventory.open", "is_open true", "transfer_all_from",
                                                 "inventory.close", "sleep 0.5", "turn_down 50", "sleep 0.5",
                                                 "inventory.open", "is_open false", "sleep 0.5", "turn_up 50"}));
}

TEST_F(Iguanadon, LagDoublesEveryWaitButTheFixedOnes) {
    use_settings({{"seeds_230", true}, {"lag_offset", 2.0}});
    answer("is_open", true);
    answer("player_is_open", true);
    answer("gone inventory", false);
    iguanadon::iguanadon(station("iggy", 30));
    // Seed(2) has one wait more than seed(1): the 0.4 between giving the berries and dropping the
    // rest.
    const auto doubled = only({"sleep", "await budget"});
    EXPECT_EQ(doubled, (std::vector<std::string>{
                           "sleep 0.4",                                                        // open
                           "sleep 0.2", "sleep 0.2", "sleep 0.2", "sleep 0.6", "sleep 4", "sleep 0.6", "sleep 0.4",  // seed(1)
                           "sleep 0.4",                                                        // drop_seeds
                           "sleep 0.4",                                                        // open
                           "sleep 0.2", "sleep 0.4", "sleep 0.2", "sleep 0.2", "sleep 0.6", "sleep 4", "sleep 0.6",
                           "sleep 0.4",                           // seed(2)
                           "sleep 0.4", "sleep 0.4", "await budget 1"}));  // pickup_seeds; the budget is scaled by the wait
}

// The bag is emptied by one take-all or else popcorned row by row, for at most 60 passes.
// Crouching and looking down at the start and the three Run presses at the end are the same in
// every row, even when the bag never opens.
TEST_F(Iguanadon, PickupSeeds) {
    struct row {
        const char* what;
        bool opens;
        bool stays;             // the bag's screen after the take-all
        std::vector<bool> shows;  // the popcorn loop's tests
        int passes;
        bool error;
    };
    // Each pass is preceded by a check, so 60 passes use 60 answers and the 61st decides: still
    // true is the stuck error, false means that the last pass emptied the bag.
    std::vector<bool> forever(61, true);
    std::vector<bool> emptied_by_the_last(60, true);
    emptied_by_the_last.push_back(false);
    const std::vector<row> rows = {
        {"emptied by the take-all", true, false, {}, 0, false},
        {"bag not opened", false, false, {}, 0, false},
        {"two passes", true, true, {true, true, false}, 2, false},
        {"never empties", true, true, forever, 60, true},
        {"the 60th pass empties it", true, true, emptied_by_the_last, 60, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        answer("is_open", r.opens);
        answer("gone inventory", r.stays);
        // Past the list the bag goes on showing, so zero passes in the first two rows mean that
        // the loop was not entered.
        answer("check inventory", r.shows, true);
        iguanadon::pickup_seeds();
        EXPECT_EQ(count("popcorn_top_row"), r.passes);
        EXPECT_EQ(count_prefix("WARNING"), r.stays ? 1 : 0);
        EXPECT_EQ(only({"ERROR"}), r.error ? std::vector<std::string>{"ERROR pickup_seeds: bot got stuck in the popcorning "
                                                                      "the bag inventory mostlikly broken"}
                                           : std::vector<std::string>{});
        if (r.stays) {
            EXPECT_EQ(only({"WARNING"})[0], "WARNING pickup_seeds: the bag we dropped on the floor for 230 seeds couldnt be "
                                            "fully picked up popcorning now");
        }
        const std::vector<std::string> start(journal.begin(), journal.begin() + 5);
        EXPECT_EQ(start, (std::vector<std::string>{"sleep 0.2", "key Crouch", "turn_down 80", "sleep 0.2", "inventory.open"}));
        const std::vector<std::string> end(journal.end() - 3, journal.end());
        EXPECT_EQ(end, (std::vector<std::string>{"key Run", "key Run", "key Run"}));
    }
}

TEST_F(Iguanadon, PopcornThreshold) {
    expect_threshold("inventory", 0.7, false, [this] {
        answer("is_open", true);
        answer("gone inventory", true);
        answer("check inventory", true);
        // The argument caps the passes at two, which ends the loop although the bag is scripted to
        // show every time.
        iguanadon::pickup_seeds(2);
    });
    // the loop's own tests, after a wait that saw the bag plainly
    for (const double score : {0.71, 0.69}) {
        SCOPED_TRACE(score);
        journal.clear();
        scores = {{"inventory", {score}}};
        // The wait uses up the single 0.95, and the loop then gets the score under test: 0.71 runs
        // both passes, 0.69 none.
        score_turns = {{"inventory", {0.95}}};
        answer("is_open", true);
        answer("gone inventory", true);
        answer("check inventory", true);
        iguanadon::pickup_seeds(2);
        EXPECT_EQ(count("popcorn_top_row"), score > 0.7 ? 2 : 0);
    }
}

// When the inventory does not open, nothing is dropped and no close is sent, but the three Run
// presses still follow the Crouch.
TEST_F(Iguanadon, DropSeedsWithoutTheInventory) {
    answer("player_is_open", false);
    iguanadon::drop_seeds();
    EXPECT_EQ(journal, (std::vector<std::string>{"key Crouch", "player_inventory.open", "player_is_open false", "key Run",
                                                 "key Run", "key Run"}));
}

}  // namespace
}  // namespace visit_test
