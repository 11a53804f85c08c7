/*
 * Drives spawning, bed search, closing and fast travel against the scripted game and compares
 * clicks, typed text, waits, records and the player's markers. A spawn needs a bed screen, which
 * it gets through the implant if none is up; it then searches by name, takes the first entry and
 * presses the spawn button if the bed is ready. Fast travel first gets the player to a bed, opens
 * the screen with Use and follows the same search. Markers and counters live outside the fixture,
 * so rows set them again or compare differences.
 */
#include "source/ASA/strucutres/bed.hpp"

#include "../travel_world.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
namespace bed = source::ASA::strucutres::bed;
namespace render = source::dudez_bot::render;
namespace player_inventory = source::ASA::player::player_inventory;

class BedScreen : public travel_fixture {
protected:
    void SetUp() override {
        travel_fixture::SetUp();
        // Has to follow the base SetUp. Rows that call new_game() and then spawn or travel repeat
        // this call, since they start from a fresh game.
        game.inventory_screen();
    }
};

TEST_F(BedScreen, SpawnIn) {
    struct row {
        const char* what;
        const char* screen;  // shown at the start, or "" for none
        bool dead;
        // The search field sits at a different x on each screen: 300 on the death screen, 500 on
        // the fast travel one. A click on the wrong one would mean the screen was mistaken.
        const char* field;
        bool implant;
    };
    const std::vector<row> rows = {
        {"death screen", "beds_title", true, "click 300 1300", false},
        {"fast-travel screen", "beds_title", false, "click 500 1300", false},
        {"no bed screen: the implant first", "", false, "click 300 1300", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        game.inventory_screen();
        // Tests the first character, so the row without a screen adds no entry to the shown ones.
        if (*r.screen) game.shown[r.screen] = true;
        game.shown["death_regions"] = r.dead;
        // Sets a marker that spawn_in must leave alone; the checks at the end of the row look for
        // it unchanged.
        player_state::human.is_on_tp();
        // The counter runs on across rows and tests, so only the difference is compared.
        const int resets = player_inventory::resets;

        bed::spawn_in("render bed");

        EXPECT_EQ(player_inventory::resets, resets + (r.implant ? 1 : 0));
        EXPECT_EQ(count_of(r.field), 2);
        // The name is typed in both passes and typed() joins them with nothing in between.
        EXPECT_EQ(typed(), "render bedrender bed");
        EXPECT_EQ(beds_spawned, 1);
        // The implant leads to the death screen, so that row expects its record although the row
        // itself starts with dead set to false.
        EXPECT_THAT(messages(logs::DEBUG_LEVEL, "spawn_in"),
                    ::testing::Contains(std::string("char is in the ") +
                                        (r.dead || r.implant ? "death screen" : "fast travel screen")));
        // A completed spawn ends in one press for the tribelog; the aborted spawn further down has
        // none.
        EXPECT_EQ(count_of("ShowTribeManager"), 1);
        EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
        // the travel markers are the fast travel's and the teleporter's business
        EXPECT_TRUE(player_state::human.on_tp);
        EXPECT_FALSE(player_state::human.on_bed);
        const auto waits = sleeps();
        EXPECT_EQ(std::count(waits.begin(), waits.end(), 10.0), r.implant ? 2 : 1);  // the implant's own 10 s too
    }
}

TEST_F(BedScreen, TheSearchTypesTwiceThenTakesTheFirstEntry) {
    use_settings({{"lag_offset", 2.0}});
    game.shown["beds_title"] = true;
    bed::_select_bed_by_search("render bed");
    EXPECT_EQ(journal_of({"click"}), (std::vector<std::string>{"click 500 1300", "click 500 1300", "click 450 300"}));
    // Each pass has the same six waits, 0.4 + 0.1 + 0.1 + 0.1 + 0.2 + 0.6 = 1.5 s, so the search
    // takes 3 s at this lag. The click on the entry adds no wait of its own.
    EXPECT_THAT(sleeps(), ElementsAre(0.4, 0.1, 0.1, 0.1, 0.2, 0.6, 0.4, 0.1, 0.1, 0.1, 0.2, 0.6));
}

TEST_F(BedScreen, ABedThatIsNotReadyClosesTheScreen) {
    game.shown["beds_title"] = true;
    // The search still runs, but the spawn button at 2200 1300 must stay untouched. The back
    // button at 240 1285 is pressed once instead, so the player is not left in the bed screen.
    destination_ready = false;
    bed::spawn_in("render bed");
    EXPECT_THAT(messages(logs::ERROR_LEVEL, "spawn_in"),
                ElementsAre("the bed char tried spawning on is not in the ready state or cant be found exiting out of "
                            "bed screen now"));
    EXPECT_EQ(count_of("click 240 1285"), 1);
    EXPECT_EQ(count_of("click 2200 1300"), 0);
    EXPECT_EQ(count_of("ShowTribeManager"), 0);
}

TEST_F(BedScreen, NoBedScreenAfterTheImplant) {
    // The implant is used but no bed screen follows. spawn_in has to stop there: clicking either
    // search field would send clicks into whatever is on the screen.
    death_shows_beds = false;
    bed::spawn_in("render bed");
    EXPECT_THAT(messages(logs::ERROR_LEVEL, "spawn_in"),
                ElementsAre("spawn_in(): beds screen never opened after eating the implant - char may still be alive, "
                            "stuck mid-death-animation, or the screen just needs longer than 5 seconds to settle"));
    EXPECT_EQ(count_of("click 300 1300") + count_of("click 500 1300"), 0);
}

TEST_F(BedScreen, CloseLoop) {
    struct row {
        const char* what;
        bool open;
        int closes_on;
        int clicks;
        bool error;
    };
    const std::vector<row> rows = {
        {"already closed", false, 1, 0, false},
        {"first click", true, 1, 1, false},
        {"third click closes", true, 3, 3, false},
        {"never", true, 0, 3, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        // Switches off the plain answer to the back button, so that only the scripted click number
        // below decides when the screen goes; 0 means no click does.
        back_closes = false;
        game.shown["beds_title"] = r.open;
        game.on("click 240 1285", "beds_title", false, r.closes_on);
        bed::close();
        EXPECT_EQ(count_of("click 240 1285"), r.clicks);
        // Three clicks are the limit. Closing on the third is a success and logs nothing; the same
        // three clicks with the screen still up log the error.
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "close"),
                  r.error ? std::vector<std::string>{"unable to close the bed after 3 attempts"} : std::vector<std::string>{});
        // Unlike the tribelog's close, this one does not start a state check even when it fails.
        EXPECT_EQ(state_checks(), 0);
    }
}

TEST_F(BedScreen, FastTravel) {
    struct row {
        const char* what;
        bool on_bed;
        bool in_pod;
        std::vector<std::string> before_use;  // the way to the bed, before the press that opens it
    };
    const std::vector<row> rows = {
        {"from a bed", true, false, {}},
        {"from a teleporter", false, false, {"Use", "click 500 1300", "click 2200 1300"}},  // the teleport first
        {"from the pod", false, true, {"Use"}},  // the press that gets up
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        game.inventory_screen();
        flash = false;  // the markers change whether or not a flash followed
        if (r.on_bed) {
            player_state::human.is_on_bed();
        } else {
            player_state::human.is_on_tp();
        }
        if (r.in_pod) {
            // Lying in the pod is known from this flag and the picture together. Getting up must
            // clear the flag, which is checked after the travel.
            render::render_flag = true;
            game.shown["tek_pod_recovering"] = true;
        }
        // Each Use brings up the next screen of the list. From a teleporter the first press must
        // give the teleporter's screen and the second one the bed's.
        if (!r.on_bed && !r.in_pod) use_opens = {"teleporter_title", "beds_title"};
        if (r.on_bed || r.in_pod) use_opens = {"beds_title"};

        bed::fast_travel("dudez 3");

        auto expected = r.before_use;
        // The part after arrival is the same in every row: Use, the search field twice, the spawn
        // button. From a teleporter this makes seven entries, as the teleport has its own Use, one
        // click on the field and one on the button.
        expected.insert(expected.end(), {"Use", "click 500 1300", "click 500 1300", "click 2200 1300"});
        EXPECT_EQ(journal_of({"Use", "click 500 1300", "click 2200 1300"}), expected);
        // Both markers are checked because arriving on a bed has to set one and clear the other,
        // whichever was set before.
        EXPECT_TRUE(player_state::human.on_bed);
        EXPECT_FALSE(player_state::human.on_tp);
        EXPECT_FALSE(render::render_flag);
        EXPECT_EQ(beds_spawned, 1);
        const auto waits = sleeps();
        // The 2 s wait comes once per travel, whatever the way to the bed.
        EXPECT_EQ(std::count(waits.begin(), waits.end(), 2.0), 1);
        // Only the first record is compared, as it tells which way was chosen; the full list is
        // the subject of the next test.
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "fast_travel").front(),
                  r.on_bed ? "char is in the fast travel screen" : "char is on a teleporter going to render bed to fast travel");
        EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
    }
}

// What a user reads of a fast travel and how the camera turns on its way.
TEST_F(BedScreen, FastTravelRecordsAndTurns) {
    struct row {
        const char* what;
        bool on_bed;
        std::vector<std::string> records;
        std::vector<std::string> turns;
    };
    const std::vector<row> rows = {
        {"from a bed", true,
         {"DEBUG fast_travel: char is in the fast travel screen",
          "DEBUG fast_travel: white flash detected waiting for up too 5 seconds"},
         {"turn 0 80"}},
        {"from a teleporter", false,
         {"DEBUG fast_travel: char is on a teleporter going to render bed to fast travel",
          "DEBUG teleport_not_default: white flash detected waiting for up too 5 seconds",
          "DEBUG fast_travel: char is in the fast travel screen",
          "DEBUG fast_travel: white flash detected waiting for up too 5 seconds"},
         {"turn 0 80", "turn 0 -80", "turn 0 15"}},  // the teleport's down and up, then at the render bed
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        game.inventory_screen();
        if (r.on_bed) {
            player_state::human.is_on_bed();
            use_opens = {"beds_title"};
        } else {
            player_state::human.is_on_tp();
            use_opens = {"teleporter_title", "beds_title"};
        }
        bed::fast_travel("dudez 3");
        // spawn_in is in the filter although no row expects a record from it: a fast travel shares
        // the search but must not log under that name.
        EXPECT_EQ(records_read({"fast_travel", "spawn_in", "teleport_not_default"}), r.records);
        // From a bed the camera makes a single turn of 80. After a teleport the 80 has been taken
        // back by -80, and the turn at the render bed is only 15.
        EXPECT_EQ(turns_made(), r.turns);
    }
}

TEST_F(BedScreen, AUseThatOpensNothingIsSilent) {
    player_state::human.is_on_bed();
    // With no screen coming up, the travel ends after one Use, without a retry, a record or a look
    // at the tribelog. The player has not moved, so the bed marker stays set.
    use_default = "";
    bed::fast_travel("dudez 3");
    EXPECT_TRUE(player_state::human.on_bed);
    EXPECT_FALSE(player_state::human.on_tp);
    EXPECT_TRUE(logs::captured_records().empty());
    EXPECT_EQ(count_of("Use"), 1);
    EXPECT_EQ(count_of("ShowTribeManager"), 0);
}

}  // namespace
}  // namespace game_test
