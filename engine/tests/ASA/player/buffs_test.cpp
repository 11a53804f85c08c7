/*
 * Runs the buff panel reader against a scripted game, which decides which icons are on screen and
 * how many clicks bring the list up. The tests set that state, call the reader, then check three
 * traces: the returned code, the journal of input and screen calls, and the captured log. The
 * close call is expected on failing paths too, so a maintainer must keep it when adding an early
 * return.
 */
#include "source/ASA/player/buffs.hpp"

#include "scripted_game.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
namespace buffs = source::ASA::player::buffs;

class BuffPanel : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // With this image shown the list still has to be clicked open; the test that sets it to
        // false expects no click at all.
        game.shown["show_buff"] = true;
    }
    std::vector<std::string> clicks() const { return journal_of({"click"}); }
};

TEST_F(BuffPanel, TheFirstIconFoundWins) {
    struct row {
        std::vector<std::string> icons;
        int code;
    };
    // The codes also give the search order: 1 beats 2 and 2 beats 3, so the last row, with all
    // three icons shown, must give 1. No icon gives 0.
    const std::vector<row> rows = {
        {{}, 0},
        {{"tek_pod_buff", "starving"}, 1},
        {{"dehydration", "starving"}, 2},
        {{"starving"}, 3},
        {{"tek_pod_buff", "dehydration", "starving"}, 1},
    };
    for (const auto& r : rows) {
        // Assigning the whole map drops the icons of the previous row, which would otherwise win
        // over later ones.
        game.shown = {{"show_buff", true}};
        for (const auto& icon : r.icons) game.shown[icon] = true;
        game.journal.clear();
        EXPECT_EQ(buffs::check_buffs().check_buffs_(), r.code) << r.code;
        EXPECT_EQ(journal_of({"player_inventory"}),
                  (std::vector<std::string>{"player_inventory.open", "player_inventory.close"}));
        EXPECT_FALSE(game.is_shown("inventory"));
    }
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
}

TEST_F(BuffPanel, ClicksUntilTheListComesUp) {
    use_settings({{"lag_offset", 1.5}});
    game.clicks_to_show_buffs = 2;
    buffs::check_buffs panel;
    EXPECT_TRUE(panel.open());
    EXPECT_EQ(clicks(), (std::vector<std::string>{"click 1280 1180", "click 1280 1180"}));
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "open"),
                ElementsAre("trying to open up the buff menu 1 / 10", "trying to open up the buff menu 2 / 10"));
    const auto waits = sleeps();
    // There are as many 0.3 s waits as clicks. The tolerance is needed because a wait scaled by
    // 1.5 may not be exactly 0.3 in binary.
    EXPECT_EQ(std::count_if(waits.begin(), waits.end(), [](double s) { return std::abs(s - 0.3) < 1e-9; }), 2);
}

TEST_F(BuffPanel, AListAlreadyShownTakesNoClick) {
    game.shown["show_buff"] = false;
    game.shown["dehydration"] = true;
    EXPECT_EQ(buffs::check_buffs().check_buffs_(), 2);
    EXPECT_TRUE(clicks().empty());
    EXPECT_TRUE(messages(logs::DEBUG_LEVEL, "open").empty());
}

TEST_F(BuffPanel, GivesUpAfterTenClicksThenStillLooksAndCloses) {
    // Zero means that no number of clicks brings the list up.
    game.clicks_to_show_buffs = 0;
    game.shown["starving"] = true;
    EXPECT_EQ(buffs::check_buffs().check_buffs_(), 3);
    EXPECT_EQ(clicks().size(), 10u);
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back("trying to open up the buff menu " + std::to_string(i) + " / 10");
    EXPECT_EQ(messages(logs::DEBUG_LEVEL, "open"), expected);
    EXPECT_THAT(messages(logs::ERROR_LEVEL), ElementsAre("bot is unable to open up the buffs menu "));
    EXPECT_EQ(game.journal.back(), "player_inventory.close");
}

TEST_F(BuffPanel, AnInventoryThatDidNotOpenIsNotReadAsBuffs) {
    game.inventory_opens = false;
    game.shown["tek_pod_buff"] = true;  // the world behind happens to show an icon
    EXPECT_EQ(buffs::check_buffs().check_buffs_(), 0);
    EXPECT_TRUE(clicks().empty());
    EXPECT_THAT(messages(logs::WARNING_LEVEL),
                ElementsAre("could not look at the buffs: the player inventory did not open"));
    EXPECT_EQ(journal_of({"player_inventory"}),
              (std::vector<std::string>{"player_inventory.open", "player_inventory.close"}));
}

}  // namespace
}  // namespace game_test
