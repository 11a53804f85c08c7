/*
 * Plays entering and leaving the render pod against a scripted game world and checks what was
 * sent, logged and tracked. The tests choose at which key press the world gives way, call into
 * render, then read the journal of inputs, the log records and the camera angles. render_flag is a
 * global that outlives a call, so tests that run several cases set it again for each one, next to
 * new_game(). The last tests run the same code through a station task and through the task
 * scheduler.
 */
#include "source/dudez_bot/render.hpp"

#include "../ASA/travel_world.hpp"
#include "source/dudez_bot/stations.hpp"
#include "source/task_manager/task_scheduler.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace render = source::dudez_bot::render;
namespace utils = source::utility::utils;
namespace player_inventory = source::ASA::player::player_inventory;
namespace teleporter = source::ASA::strucutres::teleporter;

// Compared with the logged error as a whole, so these strings have to follow the production
// wording to the letter, odd spelling included.
std::string tries_failed(int n) {
    return "we were unable to get into the tekpod on the " + std::to_string(n) + " attempt retrying now";
}
std::string gave_up(int n) {
    return "we were unable to get into the tekpod after " + std::to_string(n) +
           " attempts pausing execution to avoid unbreakable loops";
}

// The two yaws differ on purpose: leaving has to start from the pushout yaw of 120 and end at the
// station yaw of 30, and equal values would hide a missing turn.
class TekPod : public travel_fixture {
protected:
    void SetUp() override {
        travel_fixture::SetUp();
        game.inventory_screen();
        use_settings({{"station_yaw", 30}, {"render_pushout", 120}});
    }
};

// With the flag already set, entering returns before it sends an input or writes a record.
TEST_F(TekPod, AlreadyInSendsNothing) {
    render::render_flag = true;
    render::enter_tekpod();
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(logs::captured_records().empty());
}

TEST_F(TekPod, InAtTheFirstAttempt) {
    // Starts with a tilted camera, so the pitch of 0 checked below has to come from the call.
    utils::current_pitch = -15;
    render::enter_tekpod();
    EXPECT_TRUE(render::render_flag);
    EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
    std::vector<std::string> records;
    for (const auto& r : logs::captured_records()) {
        if (r.function == "enter_tekpod") records.push_back(r.message);
    }
    EXPECT_THAT(records, ElementsAre("bot is now in the render pod rendering the station after 1 attempts"));
    EXPECT_THAT(messages(logs::CRITICAL_LEVEL), ElementsAre("bot is now in the render pod rendering the station after 1 attempts"));
    // The pointer moves to the menu entry while Use is still down, and letting go comes after it;
    // the release must not precede the move.
    EXPECT_EQ(journal_of({"hold Use", "release Use", "move"}),
              (std::vector<std::string>{"hold Use", move_to(1550, 620), "release Use"}));
    EXPECT_TRUE(no_key_held());
    EXPECT_EQ(state_checks(), 0);
    const auto waits = sleeps();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 1.0), 1);  // lying down, fixed
}

TEST_F(TekPod, Attempts) {
    struct row {
        const char* what;
        int limit;
        // Converts to attempts as two holds each: with 5, attempts one and two use up holds 1 to 4
        // and the third succeeds at its first hold. With 0 the menu never appears.
        int menu_from_hold;  // two holds per failed attempt
        bool in;
        int suicides;
        std::vector<std::string> errors;
    };
    // The suicide comes before the last permitted attempt, whichever number that is. With limit 3
    // two failures precede it; with limit 1 it comes before anything has failed, hence no errors.
    // Limit 0 skips the loop, so there is no suicide and just the message of giving up.
    const std::vector<row> rows = {
        {"in at the attempt equal to the limit", 3, 5, true, 1, {tries_failed(1), tries_failed(2)}},
        {"never", 3, 0, false, 1, {tries_failed(1), tries_failed(2), tries_failed(3), gave_up(3)}},
        {"limit 1: the suicide, then the one attempt", 1, 1, true, 1, {}},
        {"limit 0: no try", 0, 1, false, 0, {gave_up(0)}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        game.inventory_screen();
        render::render_flag = false;
        pod_menu_from_hold = r.menu_from_hold;
        // The counter keeps running across calls, so the row compares the difference and not the
        // value.
        const int resets = player_inventory::resets;

        render::enter_tekpod(r.limit);

        EXPECT_EQ(render::render_flag, r.in);
        EXPECT_EQ(player_inventory::resets - resets, r.suicides);
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "enter_tekpod"), r.errors);
        EXPECT_EQ(messages(logs::WARNING_LEVEL, "enter_tekpod").size(), static_cast<std::size_t>(r.suicides));
        EXPECT_TRUE(no_key_held());
        if (r.suicides > 0) {
            // the suicide and its respawn come before the last attempt's hold
            const auto order = journal_of({"hold Use", "click 2200 1300"});
            ASSERT_FALSE(order.empty());
            const auto spawn = std::find(order.begin(), order.end(), "click 2200 1300");
            ASSERT_NE(spawn, order.end());
            // Counts the holds from the respawn click on. A last attempt that succeeds needs one,
            // and one that fails uses both of its holds, which gives 2 for the row that never gets
            // in.
            EXPECT_EQ(std::count(spawn, order.end(), "hold Use"), r.in && r.limit == 3 ? 1 : (r.in ? 1 : 2));
        }
    }
}

TEST_F(TekPod, UseIsLetGoOnEveryPath) {
    // no menu at the first hold: let go, aim again, hold again
    pod_menu_from_hold = 2;
    render::enter_tekpod();
    EXPECT_EQ(journal_of({"hold Use", "release Use"}),
              (std::vector<std::string>{"hold Use", "release Use", "hold Use", "release Use"}));
    EXPECT_TRUE(no_key_held());

    // the binding changes while the key is down: the key that went down comes up
    new_game();
    // The call above left the flag true, and with it set enter_tekpod() would return without
    // touching the key.
    render::render_flag = false;
    pod_menu_from_hold = 1;
    // This replaces the fixture's own hook, so it passes the note on to world() first; without
    // that the scripted screen would no longer react. The binding then changes to G right after
    // the key went down.
    game.after_note = [this](const std::string& what) {
        world(what);
        if (what == "hold Use") install.write_input("ActionMappings=(ActionName=\"Use\",bShift=False,Key=G)\r\n");
    };
    render::enter_tekpod();
    EXPECT_TRUE(render::render_flag);
    std::vector<std::string> use_keys;
    for (const auto& e : desk->events_of(event_kind::key_event)) {
        if (e.vk == 'E' || e.vk == 'G') use_keys.push_back(std::string(1, static_cast<char>(e.vk)) + std::to_string(e.flags));
    }
    // The digit is the event's flags: 0 for a press and 2, KEYEVENTF_KEYUP, for a release. Both
    // belong to E, so the release uses the key remembered from the press and does not look the
    // binding up again.
    EXPECT_EQ(use_keys, (std::vector<std::string>{"E0", "E2"}));
    EXPECT_TRUE(no_key_held());
    // Takes the rebinding back so that the next part does not start with Use on G.
    install.write_input("");

    // an error while it is held
    new_game();
    render::render_flag = false;
    fs::remove("assets/icons1440/bed_radical.png");
    // A cached copy would hide that the file is gone, and the expected exception would not come.
    tpl::pipeline::clear_template_cache();
    EXPECT_THROW(render::enter_tekpod(), tpl::template_image_error);
    EXPECT_TRUE(no_key_held());
    // The release happens while the exception leaves enter_tekpod(), and exactly once.
    EXPECT_EQ(count_of("release Use"), 1);
}

TEST_F(TekPod, LeavingRetriesOnceAndFacesTheStation) {
    struct row {
        const char* what;
        int exit_presses;
        int uses;
        bool warning;
    };
    // An exit_presses of 0 means no press gets the player out. That row still ends after two uses,
    // so leaving gives up instead of pressing on, and the wait of 3 seconds belongs to the retry
    // alone.
    const std::vector<row> rows = {
        {"first press", 1, 1, false},
        {"second press", 2, 2, true},
        {"still in", 0, 2, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        render::render_flag = true;
        game.shown["tek_pod_recovering"] = true;
        pod_exit_presses = r.exit_presses;
        render::leave_tekpod();
        EXPECT_EQ(count_of("Use"), r.uses);
        EXPECT_EQ(messages(logs::WARNING_LEVEL, "leave_tekpod").size(), r.warning ? 1u : 0u);
        const auto waits = sleeps();
        EXPECT_EQ(std::count(waits.begin(), waits.end(), 3.0), r.warning ? 1 : 0);
        EXPECT_FALSE(render::render_flag);  // whatever the screen says
        EXPECT_DOUBLE_EQ(utils::current_yaw, 30);
        EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
    }
}

// What a user reads of the pod and how the camera turns on the way in and out.
TEST_F(TekPod, RecordsAndTurns) {
    struct row {
        const char* what;
        bool leave;
        int limit;
        int menu_from_hold;  // entering
        int exit_presses;    // leaving
        std::vector<std::string> records;
        std::vector<std::string> turns;
    };
    // Both entering rows list the same turns: the death and respawn add no camera movement of
    // their own. In the second row the limit is 1, so the warning already speaks of 1 attempts
    // before the first hold.
    const std::vector<row> rows = {
        {"in at the first hold", false, 3, 1, 1,
         {"CRITICAL enter_tekpod: bot is now in the render pod rendering the station after 1 attempts"},
         {"turn 30 0", "turn 0 15"}},
        {"in after the death and respawn", false, 1, 1, 1,
         {"WARNING enter_tekpod: 1 attempts however bot could not get into the render bed we are dieing and "
          "respawning to try and fix this",
          "DEBUG spawn_in: char is in the death screen",
          "DEBUG spawn_in: white flash detected waiting for up too 5 seconds",
          "CRITICAL enter_tekpod: bot is now in the render pod rendering the station after 1 attempts"},
         {"turn 30 0", "turn 0 15"}},
        {"out at the second press", true, 3, 1, 2,
         {"WARNING leave_tekpod: bot didnt leave the tekpod first try we are retrying now"}, {"turn 30 0"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        // Drawn again because new_game() has just replaced the state that SetUp() prepared.
        game.inventory_screen();
        pod_menu_from_hold = r.menu_from_hold;
        pod_exit_presses = r.exit_presses;
        if (r.leave) {
            render::render_flag = true;
            game.shown["tek_pod_recovering"] = true;
            render::leave_tekpod();
        } else {
            render::render_flag = false;
            render::enter_tekpod(r.limit);
        }
        // Restricted to these three functions, so records of other modules on the way do not have
        // to be listed; level and order still count.
        EXPECT_EQ(records_read({"enter_tekpod", "leave_tekpod", "spawn_in"}), r.records);
        EXPECT_EQ(turns_made(), r.turns);
    }
}

TEST_F(TekPod, ThePushoutYawIsTrackedBeforeTheFacing) {
    render::render_flag = true;
    game.ccc_default.reset();  // no position line: the turn starts from the tracked yaw
    render::leave_tekpod();
    EXPECT_DOUBLE_EQ(utils::current_yaw, 30);
    EXPECT_FALSE(render::render_flag);
    // the camera turned from 120 to 30: 90 degrees left, at one count a degree
    int turned = 0;
    // The final yaw is 30 wherever the turn started, so the check above cannot show the start. The
    // summed mouse counts can: 30 - 120 = -90, with a tolerance of one count for rounding.
    for (const auto& e : desk->events_of(event_kind::send_input)) turned += e.dx;
    EXPECT_NEAR(turned, -90, 1);
}

TEST_F(TekPod, TheWayToTheRenderBed) {
    // neither in the pod nor on a teleporter: nothing
    player_state::human.is_on_bed();
    render::fast_travel_to_render();
    EXPECT_TRUE(desk->events().empty());
    // on a teleporter: to the bed_spawn teleporter
    player_state::human.is_on_tp();
    render::fast_travel_to_render();
    EXPECT_EQ(typed(), "render bed");
    EXPECT_EQ(teleports, 1);
}

// One render run through every real module: the teleport to the render bed, the pod, the drop
// and the tribe log left open.
TEST_F(TekPod, ARenderRunOnTheScriptedScreen) {
    // Cleared first, so that finding it true afterwards proves the task set it.
    source::dudez_bot::stations::berry_station = false;
    source::dudez_bot::stations::render_station task;
    task.execute();
    EXPECT_TRUE(render::render_flag);
    EXPECT_TRUE(source::dudez_bot::stations::berry_station);
    EXPECT_EQ(teleports, 1);
    EXPECT_EQ(typed(), "render bed");
    EXPECT_THAT(messages(logs::CRITICAL_LEVEL, "enter_tekpod"),
                ElementsAre("bot is now in the render pod rendering the station after 1 attempts"));
    const auto after_pod = journal_of({"release Use", "ShowMyInventory", "click 610 270", "click 2400 90",
                                       "ShowTribeManager"});
    // The same inputs may also occur before the pod, so the comparison starts at the release of
    // Use. From there the list must match to its end, which also shows that none of the listed
    // inputs follows the opening of the tribe log.
    const auto laid = std::find(after_pod.begin(), after_pod.end(), "release Use");
    ASSERT_NE(laid, after_pod.end());
    EXPECT_EQ(std::vector<std::string>(laid, after_pod.end()),
              (std::vector<std::string>{"release Use", "ShowMyInventory", "click 610 270", "click 2400 90",
                                        "ShowTribeManager"}));
    EXPECT_TRUE(shown("tribelog_check"));
    EXPECT_TRUE(no_key_held());
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
}

// The ladder, travel and the tek pod falling back on each other while screens never give way.
TEST_F(TekPod, EndlessFailuresReachTheSchedulerThroughTheGuard) {
    use_default = "";  // the teleporter never opens
    game.shown["tribelog_check"] = true;
    tribelog_closes = false;  // and the tribe log never closes

    source::task_manager::task_scheduler scheduler;
    auto task = std::make_shared<engine_test::test_task>("P1", 2, 1800, [] { teleporter::teleport_not_default("P1"); });
    scheduler.add_task(task);
    // The failure must be caught inside this call; an exception that got past the scheduler would
    // end the test here.
    scheduler.run_once();

    EXPECT_EQ(task->runs, 1);
    // The depth has to be back at 0 once the error has unwound, or the next recovery would start
    // with part of its allowance already used.
    EXPECT_EQ(player_state::recovery_entry::depth(), 0);
    ASSERT_EQ(messages(logs::ERROR_LEVEL, "recovery_entry").size(), 1u);
    const auto scheduler_errors = messages(logs::ERROR_LEVEL, "execute_task");
    ASSERT_EQ(scheduler_errors.size(), 1u);
    EXPECT_THAT(scheduler_errors[0], HasSubstr("recovery_depth_error"));
    // The failed task is waiting again after its single run, so an error does not drop it from the
    // schedule.
    EXPECT_FALSE(scheduler.waiting_queue.is_empty());
    EXPECT_TRUE(no_key_held());
}

}  // namespace
}  // namespace game_test
