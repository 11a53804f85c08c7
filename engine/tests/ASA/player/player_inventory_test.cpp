#include "source/ASA/player/player_inventory.hpp"

#include "scripted_game.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace player_inventory = source::ASA::player::player_inventory;

std::vector<std::string> progress_lines(const std::string& text, int tries, int limit) {
    // Numbering starts at 1 and stops at the tries really made, not at the limit: 2 tries of 3
    // give "1 / 3" and "2 / 3", and 0 tries give an empty list.
    std::vector<std::string> out;
    for (int i = 1; i <= tries; ++i) out.push_back(text + std::to_string(i) + " / " + std::to_string(limit));
    return out;
}

class PlayerInventory : public game_fixture {};

TEST_F(PlayerInventory, OpenLoop) {
    struct row {
        const char* what;
        bool already_open;
        int opens_on;  // press that brings the screen up; 0: none
        int limit;
        int presses;
        bool opened_record;
        bool error;
    };
    // An already open screen needs no press and logs no "inventory opened". With limit 0 the
    // screen would answer the first press, but none is made, so the error is logged all the same.
    const std::vector<row> rows = {
        {"already open", true, 1, 3, 0, false, false},
        {"first press", false, 1, 3, 1, true, false},
        {"last press", false, 3, 3, 3, true, false},
        {"never", false, 0, 3, 3, false, true},
        {"limit 1", false, 0, 1, 1, false, true},
        {"limit 0", false, 1, 0, 0, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new game object for each row, since the nth-press rule set up below must not carry
        // over from the row before.
        game = scripted_game();
        game.shown["inventory"] = r.already_open;
        game.on("ShowMyInventory", "inventory", true, r.opens_on);
        desk->clear_events();
        logs::clear_captured_records();

        player_inventory::open(r.limit);

        EXPECT_EQ(count_of("ShowMyInventory"), r.presses);
        auto expected = progress_lines("trying to open player inventory ", r.presses, r.limit);
        if (r.opened_record) expected.push_back("inventory opened");
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "open"), expected);
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "open"),
                  r.error ? std::vector<std::string>{"unable to open up the players inventory"} : std::vector<std::string>{});
        // The closing wait comes in each row, even when no key was pressed.
        ASSERT_FALSE(sleeps().empty());
        EXPECT_DOUBLE_EQ(sleeps().back(), 0.3);
        // A failed open only logs. The reset inside a state check closes this same screen, so a
        // check started from here would lead back into this code.
        EXPECT_EQ(state_checks(), 0);
    }
}

TEST_F(PlayerInventory, AnOpenThatNeverWorksTakesThreePressesAndTheirWaits) {
    const double start = desk->now();
    player_inventory::open();
    EXPECT_NEAR(desk->now() - start, 6.45, 1e-6);  // 3 x (0.05 + 2) + 0.3

    // Doubling the lag doubles the 2 s poll and the final 0.3 s, but the 0.05 s key hold stays as
    // it is.
    use_settings({{"lag_offset", 2.0}});
    const double again = desk->now();
    player_inventory::open();
    EXPECT_NEAR(desk->now() - again, 12.75, 1e-6);  // 3 x (0.05 + 4) + 0.6
}

TEST_F(PlayerInventory, CloseLoop) {
    struct row {
        const char* what;
        bool open;
        int closes_on;  // click that takes the screen away; 0: none
        int limit;
        int clicks;
        bool error;
    };
    // In the third row the last allowed click works and no error follows, so the outcome depends
    // on the screen after the loop and not on the number of clicks used.
    const std::vector<row> rows = {
        {"already closed", false, 1, 3, 0, false},
        {"first click", true, 1, 3, 1, false},
        {"last click closes", true, 3, 3, 3, false},
        {"never", true, 0, 3, 3, true},
        {"limit 1", true, 0, 1, 1, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        game = scripted_game();
        game.shown["inventory"] = r.open;
        // The false flag makes the nth click remove the image, the reverse of the rule used for
        // opening.
        game.on("click 2400 90", "inventory", false, r.closes_on);
        desk->clear_events();
        logs::clear_captured_records();

        player_inventory::close(r.limit);

        EXPECT_EQ(count_of("click 2400 90"), r.clicks);
        EXPECT_TRUE(journal_of({"move"}).empty());  // the click goes without the pointer
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "close"),
                  progress_lines("trying to close objects inventory ", r.clicks, r.limit));
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "close"),
                  r.error ? std::vector<std::string>{"unable to close the objects inventory after " +
                                                     std::to_string(r.clicks) + " attempts"}
                          : std::vector<std::string>{});
        ASSERT_FALSE(sleeps().empty());
        EXPECT_DOUBLE_EQ(sleeps().back(), 0.3);
        EXPECT_EQ(state_checks(), 0);
    }
}

TEST_F(PlayerInventory, SearchClicksTheBoxSelectsAndTypes) {
    use_settings({{"lag_offset", 2.0}});
    // Without this image the search returns before its first click, as a later test shows.
    game.shown["inventory"] = true;
    player_inventory::search_in_inventory("seed");
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "search_in_inventory"), ElementsAre("searching in inventory for seed"));
    EXPECT_EQ(journal_of({"click"}), std::vector<std::string>{"click 320 270"});
    EXPECT_EQ(typed(), "seed");
    // its own sleeps 0.2, 0.2 and 0.1 x lag around Ctrl+A's fixed gaps
    EXPECT_THAT(sleeps(), ElementsAre(0.4, 0.1, 0.1, 0.1, 0.4, 0.2));
    int ctrl_a_keys = 0;
    // Adds 1 for each key-down message. A total of 2 covers Ctrl and A only, so the typed letters
    // do not arrive as key downs sent this way.
    for (const auto& e : desk->events_of(event_kind::send_message_timeout)) ctrl_a_keys += e.msg == platform::WM_KEYDOWN;
    EXPECT_EQ(ctrl_a_keys, 2);
}

TEST_F(PlayerInventory, TransferAndDropPressTheirButtons) {
    struct row {
        void (*operation)();
        const char* function;
        const char* record;
        const char* click;
    };
    // The log text is matched letter for letter, so rewording it in the code means changing it
    // here too.
    const std::vector<row> rows = {
        {player_inventory::transfer_all_inventory, "transfer_all_inventory",
         "transfering all from our inventory into strucutre", "click 550 270"},
        {player_inventory::drop_all_inv, "drop_all_inv", "dropping all items from our inventory ", "click 610 270"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.function);
        game.journal.clear();
        // Both operations need the screen shown; otherwise they do nothing.
        game.shown["inventory"] = true;
        desk->clear_events();
        logs::clear_captured_records();
        r.operation();
        EXPECT_THAT(messages(logs::DEBUG_LEVEL, r.function), ElementsAre(r.record));
        EXPECT_EQ(journal_of({"click"}), std::vector<std::string>{r.click});
        EXPECT_THAT(sleeps(), ElementsAre(0.2, 0.1));  // no confirmation image: nothing waited for it
    }
}

TEST_F(PlayerInventory, WithoutAScreenTheSideOperationsDoNothing) {
    player_inventory::search_in_inventory("seed");
    player_inventory::transfer_all_inventory();
    player_inventory::drop_all_inv();
    // Even sleeps count as events, so the three calls must return at once without waiting.
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(logs::captured_records().empty());
}

class ImplantSuicide : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Gives the game an inventory that answers the open key and the close click, which the
        // attempts below depend on.
        game.inventory_screen();
    }
    std::vector<std::string> attempt_lines(int n) const {
        return progress_lines("trying to eat player implant ", n, 3);
    }
};

TEST_F(ImplantSuicide, OnTheDeathScreenOnlyTheCountRises) {
    game.shown["death_regions"] = true;
    // The counter outlives a single test, so only its increase can be checked.
    const int before = player_inventory::resets;
    player_inventory::implant_eat();
    // The count goes up before the death screen is looked at, so a call that finds the character
    // already dead is counted too.
    EXPECT_EQ(player_inventory::resets, before + 1);
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(logs::captured_records().empty());
}

TEST_F(ImplantSuicide, OneAttemptInOrder) {
    game.on("Use", "death_regions", true);
    const int before = player_inventory::resets;
    player_inventory::implant_eat();
    EXPECT_EQ(player_inventory::resets, before + 1);

    // One attempt opens and closes the inventory, presses "s" thirty times, opens it again, then
    // moves to the implant, clicks it and presses Use. The death screen appears on that Use, so no
    // state check follows.
    std::vector<std::string> expected = {"ShowMyInventory", "click 2400 90"};
    for (int i = 0; i < 30; ++i) expected.push_back("s");
    expected.insert(expected.end(), {"ShowMyInventory", move_to(295, 380), "click 295 380", "Use"});
    EXPECT_EQ(game.journal, expected);  // the first press opened it: open() pressed nothing more
    EXPECT_EQ(messages(logs::DEBUG_LEVEL, "implant_eat"), attempt_lines(1));
    EXPECT_THAT(messages(logs::INFO_LEVEL, "implant_eat"),
                ElementsAre("suicide done: char died from the implant - respawning"));
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
    EXPECT_EQ(state_checks(), 0);
    const auto waits = sleeps();
    // The fixed 10 s wait belongs to the attempt and must occur exactly once.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 10.0), 1);
}

TEST_F(ImplantSuicide, Attempts) {
    struct row {
        const char* what;
        int dies_on_use;  // 0: never
        int attempts;
        int state_checks;
        bool error;
        bool info;
    };
    // A state check follows each Use that did not kill. Dying on the third Use therefore gives 2
    // checks, and never dying gives 3 plus the error. The success record and the error exclude
    // each other.
    const std::vector<row> rows = {
        {"first attempt", 1, 1, 0, false, true},
        {"dies in the last attempt", 3, 3, 2, false, true},
        {"never", 0, 3, 3, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        game = scripted_game();
        game.inventory_screen();
        game.on("Use", "death_regions", true, r.dies_on_use);
        logs::clear_captured_records();
        const int before = player_inventory::resets;

        player_inventory::implant_eat();

        // One increase per call, not per attempt: the row with three failed attempts still adds 1.
        EXPECT_EQ(player_inventory::resets, before + 1);
        EXPECT_EQ(count_of("Use"), r.attempts);
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "implant_eat"), attempt_lines(r.attempts));
        EXPECT_EQ(state_checks(), r.state_checks);
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "implant_eat"),
                  r.error ? std::vector<std::string>{"unable to eat player implant"} : std::vector<std::string>{});
        EXPECT_EQ(messages(logs::INFO_LEVEL, "implant_eat").size(), r.info ? 1u : 0u);
    }
}

TEST_F(ImplantSuicide, TheUseTimerIsFixedAndTheDeathWaitScales) {
    use_settings({{"lag_offset", 2.0}});
    player_inventory::implant_eat(1);
    const auto waits = sleeps();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 10.0), 1);
    // The death wait is not one long sleep but is made up of shorter ones, so no single 20 s entry
    // exists and its length has to be measured between key events.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 20.0), 0);
    // from the Use key going up to the state check's first key (its reset's Run): the wait
    double use_up = -1, run_down = -1;
    for (const auto& e : desk->events_of(event_kind::post_message)) {
        if (e.msg == platform::WM_KEYUP && e.wparam == 'E' && use_up < 0) use_up = e.at;
        if (e.msg == platform::WM_KEYDOWN && e.wparam == 160 && use_up >= 0 && run_down < 0) run_down = e.at;
    }
    // 10 s times the lag of 2.0, while the timer checked above stays at 10 s.
    EXPECT_NEAR(run_down - use_up, 20.0, 1e-6);
    EXPECT_THAT(messages(logs::ERROR_LEVEL, "implant_eat"), ElementsAre("unable to eat player implant"));
}

TEST_F(ImplantSuicide, ALimitOfZeroMakesNoAttempt) {
    // The loop body never runs, so there is no input, but the call still ends in the error record
    // and not in the success one.
    player_inventory::implant_eat(0);
    EXPECT_TRUE(game.journal.empty());
    EXPECT_THAT(messages(logs::ERROR_LEVEL, "implant_eat"), ElementsAre("unable to eat player implant"));
    EXPECT_TRUE(messages(logs::INFO_LEVEL).empty());
}

TEST_F(ImplantSuicide, TheRecoveryGuardsErrorIsNotCaught) {
    auto acting = acting_services();
    // Use is not scripted to kill here, so the state check runs after the first attempt and its
    // reset calls this service, which throws. A single Use shows that the exception leaves
    // implant_eat at once, with no second attempt.
    acting.tribelog_close = [] { throw player_state::recovery_depth_error("too deep"); };
    seams::install(acting);
    EXPECT_THROW(player_inventory::implant_eat(), player_state::recovery_depth_error);
    EXPECT_EQ(count_of("Use"), 1);
}

// The screen reset and the buff panel reach this screen through their seam by default.
TEST_F(PlayerInventory, TheStateReadersUseTheRealScreen) {
    // Undoes the services put in by the fixture, so the reset calls the real inventory code. Only
    // the bed, teleporter and tribe log are then replaced, with versions that do nothing.
    seams::restore_defaults();
    auto acting = seams::services();
    acting.bed_is_open = [] { return false; };
    acting.teleporter_close = [] {};
    acting.tribelog_close = [] {};
    seams::install(acting);
    game.inventory_screen();
    game.shown["inventory"] = true;
    player_state::reset_state();
    // The reset closes the open inventory before it presses Run. The open key is part of the
    // filter to prove that the screen is not opened again.
    EXPECT_EQ(journal_of({"click", "ShowMyInventory", "Run"}), (std::vector<std::string>{"click 2400 90", "Run"}));
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "close"), ElementsAre("trying to close objects inventory 1 / 3"));
}

}  // namespace
}  // namespace game_test
