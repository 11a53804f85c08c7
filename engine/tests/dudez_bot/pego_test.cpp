/*
 * Checks a pego pickup in two ways: against recording doubles, whose journal keeps calls, waits
 * and log records in order, and through the real modules on a fake desktop, where the posted input
 * is read back. The doubles answer is_open as told, which forces either the opened or the
 * never-opened path. The first journal is compared whole, so an added or reordered step in
 * pego_pickup breaks it.
 */
#include "source/dudez_bot/pego.hpp"

#include "../ASA/player/scripted_game.hpp"
#include "visit_services.hpp"

namespace visit_test {
namespace {

namespace pego = source::dudez_bot::pego;

class Pego : public visit_fixture {};

// The lag offset shows in the closing wait: 0.1 s in the failing case below, 0.1 * 2 = 0.2 s here.
TEST_F(Pego, OpensAtOnce) {
    use_settings({{"lag_offset", 2.0}});
    answer("is_open", true);
    pego::pego_pickup(station("pego 4", 30));
    EXPECT_EQ(journal, (std::vector<std::string>{"turn_up 15", "sleep 0.4", "inventory.open", "is_open true",
                                                 "is_open true", "drop_all_inv", "sleep 0.4", "transfer_all_from",
                                                 "sleep 0.4", "inventory.close", "sleep 0.2"}));
}

TEST_F(Pego, NeverOpenedDropsNothing) {
    answer("is_open", false);
    pego::pego_pickup(station("pego 4", 30));
    EXPECT_EQ(count("drop_all_inv"), 0);
    EXPECT_EQ(count("transfer_all_from"), 0);
    // A screen that never opened is not closed either.
    EXPECT_EQ(count("inventory.close"), 0);
    const std::vector<std::string> end(journal.end() - 3, journal.end());
    EXPECT_EQ(end, (std::vector<std::string>{"force_recovery the pego at pego 4 could not be accessed after 7 attempts",
                                             "is_open false", "sleep 0.1"}));
    // The sum is 4 + 49 + 3 = 56, so one retry more or less, or a missing look at is_open after
    // the recovery, changes it.
    EXPECT_EQ(journal.size(), 4u + 7 * 7 + 3);  // the first open, 7 retries with their records, the end
}

}  // namespace
}  // namespace visit_test

namespace game_test {
namespace {

// Through the station tasks' default, the real inventory, camera and vision modules on the fake
// desktop.
class PegoInTheGame : public game_fixture {};

TEST_F(PegoInTheGame, PostedKeysAndClicks) {
    game.inventory_screen();
    source::ASA::stations::custom_stations::station_metadata pego;
    pego.name = "pego 4";
    pego.yaw = source::utility::utils::yaw_value(30);
    // Events from the setup are dropped, leaving only what the pickup itself posts.
    desk->clear_events();

    source::dudez_bot::station_seams::current().pego_pickup(pego);

    // ShowMyInventory, Use and key are in the filter although none is expected, so a stray one
    // fails the comparison.
    EXPECT_EQ(journal_of({"AccessInventory", "ShowMyInventory", "click", "move", "Use", "key"}),
              (std::vector<std::string>{"AccessInventory", "click 610 270", "click 1935 270", move_to(2400, 90),
                                        "click 2400 90"}));
    EXPECT_FALSE(game.is_shown("inventory"));
    // looked up 15 degrees first, and left there
    const auto turns = desk->events_of(platform::fake::event_kind::send_input);
    // Fatal on a mismatch, because turns[0] is read next.
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].dx, 0);
    EXPECT_LT(turns[0].dy, 0);
    EXPECT_DOUBLE_EQ(source::utility::utils::current_pitch, 15);
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
    EXPECT_DOUBLE_EQ(sleeps().back(), 0.1);
}

}  // namespace
}  // namespace game_test
