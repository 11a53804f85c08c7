#include "source/task_manager/task_scheduler.hpp"

#include "scripted_game.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace utils = source::utility::utils;

class FailureStreak : public game_fixture {};

TEST_F(FailureStreak, TheThirdFailureInARowTypesReconnectAndWaitsAMinute) {
    use_settings({{"lag_offset", 2.0}});
    player_state::report_critical_failure("set_yaw: console_ccc (no line)");
    player_state::report_critical_failure("set_yaw: console_ccc (no line)");
    EXPECT_TRUE(game.submitted.empty());
    // Drops the events of the first two failures so that the waits read below belong to the third.
    // The log records stay, which is why all three are expected.
    desk->clear_events();
    player_state::report_critical_failure("yaw_zero: ccc_data[3] (x)");
    EXPECT_THAT(messages(logs::ERROR_LEVEL, "report_critical_failure"),
                ElementsAre("critical failure 1/3 (set_yaw: console_ccc (no line))",
                            "critical failure 2/3 (set_yaw: console_ccc (no line))",
                            "critical failure 3/3 (yaw_zero: ccc_data[3] (x))"));
    EXPECT_THAT(messages(logs::CRITICAL_LEVEL, "report_critical_failure"),
                ElementsAre("3 consecutive critical failures (yaw_zero: ccc_data[3] (x)) - forcing a reconnect to recover"));
    EXPECT_EQ(game.submitted, std::vector<std::string>{"reconnect"});
    EXPECT_EQ(sleeps().back(), 60.0);  // fixed, whatever the lag
    // The count restarts once the reconnect is sent, so the next failure reads 1/3 and not 4/3.
    EXPECT_EQ(player_state::_critical_failure_streak, 0);

    player_state::report_critical_failure("again");
    EXPECT_EQ(messages(logs::ERROR_LEVEL, "report_critical_failure").back(), "critical failure 1/3 (again)");
}

TEST_F(FailureStreak, ARecoveryBetweenFailuresStartsTheCountOver) {
    player_state::report_recovery();  // at 0: nothing changes, nothing logged
    EXPECT_TRUE(logs::captured_records().empty());
    player_state::report_critical_failure("a");
    player_state::report_recovery();
    player_state::report_critical_failure("b");
    player_state::report_critical_failure("c");
    // The count goes 1, 0, 1, 2. Without the recovery, "c" would have been the third failure in a
    // row and would have forced a reconnect.
    EXPECT_EQ(player_state::_critical_failure_streak, 2);
    EXPECT_TRUE(game.submitted.empty());
    EXPECT_TRUE(messages(logs::CRITICAL_LEVEL).empty());
}

class Disconnect : public game_fixture {};

TEST_F(Disconnect, TheWorldOnScreenAsksBothTestsAndNothingMore) {
    EXPECT_FALSE(player_state::check_disconnected());
    // The menu marker, its obscured form, then the crash windows (no event of the desktop).
    EXPECT_EQ(game.journal, (std::vector<std::string>{"rejoin escape", "rejoin escape_obscured"}));
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(logs::captured_records().empty());
}

class StateCheck : public game_fixture {};

// Each row sets what the game shows and what the record says, then lists the steps expected after
// the reset. The pod is decided before hunger: "starving in the pod" only leaves the pod, while
// the same icon without the render flag leads to the teleport and a pod visit. Crouch is pressed
// again only in the row with neither a pod nor a buff to act on.
TEST_F(StateCheck, DecisionTable) {
    struct row {
        const char* what;
        bool recovering_icon;
        bool was_crouched;
        const char* buff;  // icon shown in the buff list, or ""
        bool render_flag;
        std::vector<std::string> actions;  // crouch presses and ladder calls after the reset
        bool crouched_after;
    };
    const std::vector<row> rows = {
        {"pod icon", true, true, "", false, {"render.leave_tekpod"}, false},
        {"crouch restored", false, true, "", false, {"Crouch"}, true},
        {"nothing to do", false, false, "", false, {}, false},
        {"in the pod", false, false, "tek_pod_buff", false, {"render.leave_tekpod"}, false},
        {"flag without buff", false, false, "", true, {"render.leave_tekpod"}, false},
        {"starving in the pod", false, true, "starving", true, {"render.leave_tekpod"}, false},
        {"thirsty",
         false,
         true,
         "dehydration",
         false,
         {"teleporter.teleport_not_default render bed", "render.enter_tekpod", "render.leave_tekpod"},
         false},
        {"starving",
         false,
         false,
         "starving",
         false,
         {"teleporter.teleport_not_default render bed", "render.enter_tekpod", "render.leave_tekpod"},
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        game.journal.clear();
        // Replacing the whole map also removes the icon of the previous row, which would otherwise
        // decide this one.
        game.shown = {{"show_buff", false}, {"tek_pod_recovering", r.recovering_icon}};
        if (*r.buff) game.shown[r.buff] = true;
        game.render_flag = r.render_flag;
        player_state::human.crouched = r.was_crouched;
        player_state::check_state();
        std::vector<std::string> actions;
        bool after_reset = false;
        for (const auto& entry : game.journal) {
            if (entry == "Run") after_reset = true;
            // Entries before the reset's Run are skipped. The prefix "teleporter.t" takes in
            // teleport_not_default but not "teleporter.close".
            if (after_reset && (entry == "Crouch" || entry.starts_with("render.") || entry.starts_with("teleporter.t")))
                actions.push_back(entry);
        }
        EXPECT_EQ(actions, r.actions);
        EXPECT_EQ(player_state::human.crouched, r.crouched_after);
        const bool panel_read = std::find(game.journal.begin(), game.journal.end(), "player_inventory.open") !=
                                game.journal.end();
        // The recovering icon settles the check before the buff list is needed, so the inventory
        // is opened only in rows without it.
        EXPECT_EQ(panel_read, !r.recovering_icon);
    }
}

TEST_F(StateCheck, OrderAndWaits) {
    use_settings({{"lag_offset", 2.0}});
    player_state::human.crouched = true;
    player_state::check_state();
    EXPECT_EQ(journal_of({"rejoin", "player_inventory", "teleporter", "tribelog", "bed", "Run", "Crouch"}),
              (std::vector<std::string>{"rejoin escape", "rejoin escape_obscured", "player_inventory.close", "teleporter.close",
                                        "tribelog.close", "bed.is_open", "Run", "player_inventory.open",
                                        "player_inventory.close", "Crouch"}));
    EXPECT_NEAR(sleeps().back(), 0.4, 1e-9);  // 0.2 x lag after the restored crouch

    desk->clear_events();
    game.shown["starving"] = true;
    player_state::check_state();
    const auto waits = sleeps();
    // Stops the test on a short list, since size() - 2 is unsigned and would wrap round to a huge
    // index.
    ASSERT_GE(waits.size(), 2u);
    EXPECT_EQ(waits[waits.size() - 2], 30.0);
    EXPECT_EQ(waits.back(), 1.0);
    EXPECT_THAT(messages(logs::WARNING_LEVEL, "check_state"),
                ElementsAre("tping back to render bed to replenish food and water | 2= water 3= food | reason:3"));
}

TEST_F(StateCheck, TheRecordsNameTheReasonAndTheFlag) {
    game.render_flag = true;
    player_state::check_state();
    // Type 0 with the flag True means that no buff was seen and the render flag alone caused the
    // exit.
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "check_state"),
                ElementsAre("tekpod buff found on screen leaving tekpod now reason | type : 0 render flag : True"));
    logs::clear_captured_records();
    // The first check lowered the render flag through leave_tekpod, so this one rests on the icon
    // alone.
    game.shown["tek_pod_recovering"] = true;
    player_state::check_state();
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "check_state"),
                ElementsAre("tek pod recovering icon on screen - leaving the tek pod and facing the bed's angle"));
}

class ForcedRecovery : public game_fixture {};

TEST_F(ForcedRecovery, LogsTheContextFirstThenRespawnsAndUsesThePod) {
    std::size_t records_at_spawn = 0;
    auto acting = acting_services();
    acting.bed_spawn_in = [&](const std::string& name) {
        // Counts the critical records at the moment of the respawn; 1 proves that the context was
        // logged before the call, 0 would mean after it.
        records_at_spawn = messages(logs::CRITICAL_LEVEL).size();
        game.note("bed.spawn_in " + name);
    };
    seams::install(acting);
    player_state::force_recovery("unable to open teleporter P1");
    EXPECT_THAT(messages(logs::CRITICAL_LEVEL, "force_recovery"),
                ElementsAre("unable to open teleporter P1: too many consecutive failures to be explained by lag alone - "
                            "forcing a suicide/respawn recovery"));
    EXPECT_EQ(records_at_spawn, 1u);
    EXPECT_EQ(game.journal, (std::vector<std::string>{"bed.spawn_in render bed", "teleporter.teleport_not_default render bed",
                                                      "render.enter_tekpod", "render.leave_tekpod"}));
}

// The routines the ladder calls fall back on it again; a screen that never gives way would
// nest them without end.
class RecoveryGuard : public game_fixture {};

TEST_F(RecoveryGuard, EndlessNestingStopsAtTheLimitAndReachesTheScheduler) {
    int deepest = 0;
    auto acting = acting_services();
    // Closes the loop: check_state resets the screens, the reset closes the tribe log, and that
    // close calls check_state again.
    acting.tribelog_close = [&] {
        // Keeps the maximum because the depth falls again while the calls unwind. The ninth entry
        // throws before it gets back here, so 8 is the deepest value seen.
        deepest = std::max(deepest, player_state::recovery_entry::depth());
        player_state::check_state();  // the tribe log "did not close"
    };
    seams::install(acting);
    console_says("0", "0");

    source::task_manager::task_scheduler scheduler;
    auto task = std::make_shared<engine_test::test_task>("dudez", 3, 7200, [] { utils::set_yaw(45); });
    scheduler.add_task(task);
    scheduler.run_once();

    EXPECT_EQ(task->runs, 1);
    EXPECT_EQ(deepest, player_state::RECOVERY_DEPTH_LIMIT);
    // Every level has to give its count back as the exception passes; a leftover would shorten the
    // allowance of the next recovery.
    EXPECT_EQ(player_state::recovery_entry::depth(), 0);
    const auto guard = messages(logs::ERROR_LEVEL, "recovery_entry");
    // The refusal is logged once, where it happens, and not again for each level it unwinds
    // through.
    ASSERT_EQ(guard.size(), 1u);
    EXPECT_EQ(guard[0], "check_state entered 9 levels deep inside the recovery (limit 8) - giving the task back to the "
                        "scheduler");
    // the camera's guard let it pass: no critical failure was reported for it
    EXPECT_TRUE(messages(logs::ERROR_LEVEL, "report_critical_failure").empty());
    const auto scheduler_errors = messages(logs::ERROR_LEVEL, "execute_task");
    ASSERT_EQ(scheduler_errors.size(), 1u);
    EXPECT_THAT(scheduler_errors[0], HasSubstr("task dudez raised an exception"));
    EXPECT_THAT(scheduler_errors[0], HasSubstr("recovery_depth_error: check_state entered 9 levels deep"));
    EXPECT_FALSE(scheduler.waiting_queue.is_empty());  // re-queued
    // The run is counted even though it ended in an exception.
    EXPECT_EQ(scheduler.run_counts, (source::task_manager::run_count_list{{"dudez", 1}}));
}

TEST_F(RecoveryGuard, ForcedRecoveryCountsToo) {
    auto acting = acting_services();
    // Here the loop is force_recovery to teleport and back, with no check_state in between, so it
    // shows that both routines share one depth limit.
    acting.teleport_not_default = [](const std::string&) { player_state::force_recovery("teleporter did not open"); };
    seams::install(acting);
    EXPECT_THROW(player_state::force_recovery("start"), player_state::recovery_depth_error);
    // Eight entries log their context; the ninth is refused before its own message is written.
    EXPECT_EQ(messages(logs::CRITICAL_LEVEL, "force_recovery").size(), 8u);
    EXPECT_EQ(player_state::recovery_entry::depth(), 0);
}

}  // namespace
}  // namespace game_test
