// The disconnect check with the real rejoin on a scripted game: the menus walked from the
// start screen through the server list and the mods dialog into the world, and a crashed game
// restarted through a fake Steam first; the handle the rejoin returns is the engine's after.
#include "../../join_sim/rejoin_game.hpp"
#include "scripted_game.hpp"
#include "source/join_sim/source/crash/crash.hpp"
#include "source/task_manager/task_scheduler.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using rejoin_test::game_screen;
namespace recon_utils = source::join_sim::source::utility::recon_utils;

class RejoinDisconnect : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        use_settings({{"server_number", "NA-PVE-2154"}, {"station_yaw", 90}});
        rejoin.executable = install.executable().string();
        rejoin.window = window;  // the running game, process 4242
        desk->add_process({rejoin.pid, "ArkAscended.exe", rejoin.executable});
        rejoin.write_templates();
        recon_utils::testing::set_score_source([this](const std::string& item) { return rejoin.score(item); });
        desk->set_event_listener([this](platform::fake::desktop& d, const event& e) {
            game.hear(d, e);
            rejoin.hear(d, e);
        });
        desk->set_screen_source([this](const platform::fake::desktop&) {
            const bool menus = rejoin.at != game_screen::world && rejoin.at != game_screen::gone;
            return menus ? rejoin.frame() : game.frame();
        });
        console_says("0", "0");  // the camera's read after the rejoin
    }

    std::vector<std::string> reconnect_messages() const {
        std::vector<std::string> out;
        for (const auto& r : logs::captured_records()) {
            if (r.logger == "reconnect") out.push_back(r.message);
        }
        return out;
    }

    // The console key presses of the engine after the rejoin, and the window each went to.
    std::vector<platform::HWND> console_key_windows() const {
        std::vector<platform::HWND> out;
        for (const auto& e : desk->events_of(event_kind::post_message)) {
            if (e.msg == platform::WM_KEYDOWN && e.wparam == 192) out.push_back(e.hwnd);
        }
        return out;
    }

    void expect_rejoined(platform::HWND expected) {
        EXPECT_EQ(rejoin.at, game_screen::world);
        EXPECT_EQ(rejoin.typed, "NA-PVE-2154");  // the settings' server, searched for
        EXPECT_EQ(source::utility::w_handle::HWND.load(), expected);
        EXPECT_EQ(source::join_sim::source::utility::windows::hwnd.load(), expected);
        EXPECT_THAT(messages(logs::CRITICAL_LEVEL, "check_disconnected"),
                    ElementsAre("we are disconnected from the server",
                                "joined back into the server waiting 30 seconds to render everything "));
        EXPECT_EQ(journal_of({"tribelog."}).front(), "tribelog.close");
        // The engine's own input afterwards goes to the rejoin's window.
        const auto console = console_key_windows();
        ASSERT_FALSE(console.empty());
        for (const auto h : console) EXPECT_EQ(h, expected);
        const auto focus = desk->events_of(event_kind::set_foreground);
        ASSERT_FALSE(focus.empty());
        EXPECT_EQ(focus.back().hwnd, expected);
        EXPECT_DOUBLE_EQ(source::utility::utils::current_yaw, 90);
        EXPECT_EQ(game.submitted, std::vector<std::string>{"ccc"});
    }

    rejoin_test::rejoin_game rejoin;
};

TEST_F(RejoinDisconnect, AMenuIsWalkedIntoTheWorldAndTheSameWindowKept) {
    rejoin.at = game_screen::start;
    EXPECT_TRUE(player_state::check_disconnected());
    EXPECT_THAT(rejoin.journal, ElementsAre("start", "join game", "join", "mods join"));
    const auto records = reconnect_messages();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(), "starting sim");
    EXPECT_EQ(records.back(), "stop sim");
    expect_rejoined(window);
    EXPECT_TRUE(desk->events_of(event_kind::terminate_process).empty());
}

TEST_F(RejoinDisconnect, ACrashedGameIsRestartedThroughSteamAndTheNewWindowTakesTheInput) {
    const fs::path steam = folder / "Steam" / "steam.exe";
    fs::create_directories(steam.parent_path());
    std::ofstream(steam) << "";
    desk->add_process({900, "steam.exe", steam.string()});
    desk->set_waited_start(1);
    rejoin.at = game_screen::gone;  // the world behind the crash window, no menu
    rejoin.crash(*desk);

    EXPECT_TRUE(player_state::check_disconnected());
    EXPECT_THAT(rejoin.journal, ElementsAre("crash", "terminated", "steam takes the link", "started", "start",
                                            "join game", "join", "mods join"));
    ASSERT_NE(rejoin.window, window);
    EXPECT_FALSE(desk->is_window(window));
    const auto starts = desk->events_of(event_kind::start_and_wait);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].text, steam.string());
    EXPECT_NE(std::find(printed.begin(), printed.end(), steam.string()), printed.end());
    const auto records = reconnect_messages();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0], "game with pid 4242 terminated");
    EXPECT_EQ(records[1], "launching game with appid 2399830 via steam");
    EXPECT_EQ(records[2], "starting sim");
    expect_rejoined(rejoin.window);
}

// A crash dialog of another process survives the game's end: the one restart asks it to close
// and the next check, with the game back in the world, leaves the game alone either way.
class RejoinReportedCrash : public RejoinDisconnect, public ::testing::WithParamInterface<bool> {};

TEST_P(RejoinReportedCrash, RestartsOnceAndAsksTheDialogToClose) {
    const bool closes = GetParam();
    const fs::path steam = folder / "Steam" / "steam.exe";
    fs::create_directories(steam.parent_path());
    std::ofstream(steam) << "";
    desk->add_process({900, "steam.exe", steam.string()});
    desk->set_waited_start(1);
    rejoin.at = game_screen::world;
    rejoin.crash_reported(*desk, closes);
    const platform::HWND dialog = rejoin.reporter_window;

    EXPECT_TRUE(player_state::check_disconnected());
    EXPECT_THAT(rejoin.journal, ElementsAre("crash reported", "terminated", "steam takes the link", "started",
                                            "reporter asked to close", "start", "join game", "join", "mods join"));
    EXPECT_EQ(desk->is_window(dialog), !closes);
    const auto close_requests = desk->events_of(event_kind::post_message);
    EXPECT_EQ(std::count_if(close_requests.begin(), close_requests.end(),
                            [&](const auto& e) { return e.hwnd == dialog && e.msg == platform::WM_CLOSE; }),
              1);

    EXPECT_FALSE(player_state::check_disconnected());
    const auto ended = desk->events_of(event_kind::terminate_process);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].pid, 4242u);  // never the reporter, never the rejoined game
    EXPECT_TRUE(desk->is_window(rejoin.window));
    EXPECT_EQ(desk->events_of(event_kind::start_and_wait).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ClosingOrIgnoringTheRequest, RejoinReportedCrash, ::testing::Bool());

TEST_F(RejoinDisconnect, AClientThatCannotBeStartedEndsTheRejoinAndTheTaskGoesBackToTheScheduler) {
    const fs::path steam = folder / "Steam" / "steam.exe";
    fs::create_directories(steam.parent_path());
    std::ofstream(steam) << "";
    desk->add_process({900, "steam.exe", steam.string()});
    desk->set_waited_start_fails(true);
    rejoin.at = game_screen::gone;
    rejoin.crash(*desk);

    source::task_manager::task_scheduler scheduler;
    auto task = std::make_shared<engine_test::test_task>("dudez", 3, 7200, [] { player_state::check_disconnected(); });
    scheduler.add_task(task);
    scheduler.run_once();

    EXPECT_EQ(task->runs, 1);
    const auto errors = messages(logs::ERROR_LEVEL, "execute_task");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("steam_start_error"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr(steam.string()));
    EXPECT_FALSE(scheduler.waiting_queue.is_empty());  // re-queued
    // Nothing after the failed start: no wait for the start screen, the old handle kept.
    EXPECT_EQ(recon_utils::testing::tests_made("join_last_session"), 0);
    EXPECT_EQ(source::join_sim::source::utility::windows::hwnd.load(), window);
    EXPECT_EQ(source::utility::w_handle::HWND.load(), window);
    EXPECT_EQ(messages(logs::CRITICAL_LEVEL, "check_disconnected"),
              std::vector<std::string>{"we are disconnected from the server"});
}

}  // namespace
}  // namespace game_test
