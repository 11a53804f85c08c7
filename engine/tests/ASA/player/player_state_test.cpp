/*
 * Drives the shared player record and the screen reset against a scripted game, checking both the
 * keys sent and the flags kept. Input leaves as events on the fake desktop, the game turns it into
 * journal entries, and sleeps() reads the waits back from the same events. The record is one
 * global, put back by the fixture before and after a test, so a flag set here does not leak into
 * the next.
 */
#include "scripted_game.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;

class CharacterRecord : public game_fixture {};

TEST_F(CharacterRecord, AFreshRecordStandsOnATeleporter) {
    const player_state::charecter fresh;
    EXPECT_TRUE(fresh.on_tp);
    EXPECT_FALSE(fresh.on_bed);
    EXPECT_FALSE(fresh.crouched);
    EXPECT_FALSE(fresh.bed);
    EXPECT_FALSE(fresh.tp);
    EXPECT_EQ(fresh.weight + fresh.health + fresh.water + fresh.food, 0);
}

TEST_F(CharacterRecord, CrouchPressesOnceAndWaitsAFixedTenthWithTheFlagSet) {
    // A lag other than 1 exposes scaling: a scaled wait would be 0.1 x 3 = 0.3, and the 0.1 filter
    // below would catch nothing.
    use_settings({{"lag_offset", 3.0}});
    auto& human = player_state::human;
    std::vector<bool> crouched_at_wait;
    game.also = [&](const event& e) {
        if (e.kind == event_kind::sleep && e.seconds == 0.1) crouched_at_wait.push_back(human.crouched);
    };
    human.crouch();
    // The second call finds the flag set and must add neither a key nor a wait.
    human.crouch();
    EXPECT_EQ(game.journal, std::vector<std::string>{"Crouch"});
    EXPECT_EQ(sleeps(), (std::vector<double>{0.05, 0.1}));
    EXPECT_EQ(crouched_at_wait, std::vector<bool>{true});
    EXPECT_TRUE(human.crouched);
}

TEST_F(CharacterRecord, ResetCrouchStandsUpWithThreeRunsOnlyWhenCrouched) {
    use_settings({{"lag_offset", 3.0}});
    auto& human = player_state::human;
    human.reset_crouch();
    EXPECT_TRUE(desk->events().empty());

    // Set by hand rather than through crouch(), so the journal holds the Run presses alone.
    human.crouched = true;
    std::vector<bool> crouched_during;
    game.also = [&](const event& e) {
        if (e.kind == event_kind::post_message || e.kind == event_kind::sleep) crouched_during.push_back(human.crouched);
    };
    human.reset_crouch();
    EXPECT_EQ(game.journal, (std::vector<std::string>{"Run", "Run", "Run"}));
    EXPECT_EQ(sleeps(), (std::vector<double>{0.05, 0.05, 0.05, 0.1}));
    // The flag may fall only after the last wait; an early fall would show as a false here.
    EXPECT_EQ(std::count(crouched_during.begin(), crouched_during.end(), false), 0);
    EXPECT_FALSE(human.crouched);
}

TEST_F(CharacterRecord, TheTravelMarkersKeepExactlyOneTrue) {
    auto& human = player_state::human;
    human.is_on_bed();
    human.is_on_tp();
    EXPECT_TRUE(human.on_tp);
    EXPECT_FALSE(human.on_bed);
    human.is_on_bed();
    // Repeating the call shows that the markers are set, not toggled.
    human.is_on_bed();
    EXPECT_TRUE(human.on_bed);
    EXPECT_FALSE(human.on_tp);
    EXPECT_TRUE(desk->events().empty());
}

class ScreenReset : public game_fixture {};

TEST_F(ScreenReset, ClosesTheScreensInOrderThenStandsUp) {
    player_state::reset_state();
    EXPECT_EQ(game.journal, (std::vector<std::string>{"player_inventory.close", "teleporter.close", "tribelog.close",
                                                      "bed.is_open", "Run"}));
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "reset_state"), ElementsAre("resetting char state now"));

    game.journal.clear();
    game.bed_screen = true;
    player_state::human.crouched = true;
    player_state::reset_state();
    EXPECT_EQ(game.journal, (std::vector<std::string>{"player_inventory.close", "teleporter.close", "tribelog.close",
                                                      "bed.is_open", "bed.spawn_in render bed", "Run"}));
    // Unlike reset_crouch(), the reset presses Run once and leaves the flag alone.
    EXPECT_TRUE(player_state::human.crouched);  // the caller keeps the record in step
}

// By default the reset works the real screens: each one that shows is closed.
TEST_F(ScreenReset, ClosesTheRealScreens) {
    seams::restore_defaults();
    game.shown["inventory"] = true;
    game.shown["teleporter_title"] = true;
    game.shown["tribelog_check"] = true;
    game.on("click 2400 90", "inventory", false);
    game.on("click 240 1285", "teleporter_title", false);
    game.on("click 2400 90", "tribelog_check", false);
    player_state::reset_state();
    // The inventory and tribe log reactions share one trigger, so the first click at 2400 90 takes
    // both away and no second one is journaled.
    EXPECT_EQ(game.journal, (std::vector<std::string>{"click 2400 90", "click 240 1285", "Run"}));
    EXPECT_TRUE(messages(logs::WARNING_LEVEL).empty());
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
}

}  // namespace
}  // namespace game_test
