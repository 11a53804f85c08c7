/*
 * Runs the tribelog's open and close loops against a scripted desktop and compares presses,
 * clicks, log records and state checks with what each case expects. A case first says how the game
 * answers (which press brings the screen up, whether a click takes it away), then makes one call
 * and reads back what happened. Table rows begin with new_game(), so the counts of one row do not
 * leak into the next.
 */
#include "source/ASA/player/tribelog.hpp"

#include "../travel_world.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
namespace tribelog = source::ASA::player::tribelog;

class TribeLog : public travel_fixture {};

TEST_F(TribeLog, OpenLoop) {
    struct row {
        const char* what;
        bool already_open;
        int opens_on;
        int presses;
        bool warning;
    };
    const std::vector<row> rows = {
        {"already open", true, 1, 0, false},
        {"first press", false, 1, 1, false},
        {"the 100th press", false, 100, 100, false},
        {"never", false, 0, 100, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        // The number of the press that brings the screen up; with 0 no press does, so that row
        // runs through all 100.
        tribelog_opens_on = r.opens_on;
        game.shown["tribelog_check"] = r.already_open;
        tribelog::open();
        EXPECT_EQ(count_of("ShowTribeManager"), r.presses);
        // One record per call, not per press: the list has a single element after 0, 1 or 100
        // presses.
        EXPECT_THAT(messages(logs::DEBUG_LEVEL, "open"), ElementsAre("trying to open up the tribelog screen"));
        EXPECT_EQ(messages(logs::WARNING_LEVEL, "open"),
                  r.warning ? std::vector<std::string>{"tribelogs didnt open in 100 attempts"} : std::vector<std::string>{});
    }
}

TEST_F(TribeLog, AHundredMissesTakeFifteenSecondsAtAnyLag) {
    tribelog_opens_on = 0;
    for (const double lag : {1.0, 3.0}) {
        use_settings({{"lag_offset", lag}});
        const double start = desk->now();
        tribelog::open();
        // 100 misses in 15 s is 0.15 s a miss, the same at lag 1 and lag 3, so this wait must not
        // be scaled by the lag setting.
        EXPECT_NEAR(desk->now() - start, 15.0, 1e-6) << lag;
    }
}

TEST_F(TribeLog, CloseLoop) {
    struct row {
        const char* what;
        bool open;
        bool closes;
        int limit;
        int clicks;
        bool failed;
    };
    const std::vector<row> rows = {
        {"already closed", false, true, 3, 0, false},
        {"first click", true, true, 3, 1, false},
        {"never", true, false, 3, 3, true},
        {"limit 1", true, false, 1, 1, true},
    };
    // the state check's own screen reset is a double here: the real one would close it again
    seams::install(acting_services());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        game.shown["tribelog_check"] = r.open;
        tribelog_closes = r.closes;
        tribelog::close(r.limit);
        EXPECT_EQ(count_of("click 2400 90"), r.clicks);
        std::vector<std::string> progress;
        // Tries count from 1 and the text ends in a blank, as in "1 / 3 ".
        for (int i = 1; i <= r.clicks; ++i)
            progress.push_back("trying to close out of the tribelog screen " + std::to_string(i) + " / " +
                               std::to_string(r.limit) + " ");
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "close"), progress);
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "close"),
                  r.failed ? std::vector<std::string>{"unable to close the tribelog after " + std::to_string(r.clicks) +
                                                      " attempts"}
                           : std::vector<std::string>{});
        // The state check runs once, after the loop has given up, and not between clicks.
        EXPECT_EQ(state_checks(), r.failed ? 1 : 0);
    }
}

TEST_F(TribeLog, AThirdClickThatClosesIsNoFailure) {
    seams::install(acting_services());
    game.shown["tribelog_check"] = true;
    // Takes away the plain answer to a click, so that the scripted third click below is what
    // removes the screen. A loop that judged failure by the number of clicks alone would log an
    // error here.
    tribelog_closes = false;
    game.on("click 2400 90", "tribelog_check", false, 3);
    tribelog::close();
    EXPECT_EQ(count_of("click 2400 90"), 3);
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
    EXPECT_EQ(state_checks(), 0);
}

}  // namespace
}  // namespace game_test
