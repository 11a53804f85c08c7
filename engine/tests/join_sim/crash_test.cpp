// The crash module on the fake desktop and clock: the crash windows, the end of the game's
// process, the Steam client in both forms, and the restart that re-binds the rejoin's handle.
#include "rejoin_fixture.hpp"
#include "rejoin_game.hpp"
#include "source/join_sim/source/crash/crash.hpp"
#include "source/join_sim/source/utility/w_handle.hpp"

namespace rejoin_test {
namespace {

namespace crash = source::join_sim::source::crash::crash;
using ::testing::ElementsAre;
using platform::fake::event_kind;

// The records of "reconnect" with the fake wall clock's time at each.
class timed_records : public dudezlogs::handler {
public:
    // The time is the record's own creation time, so a test can compare it with the platform clock
    // and tell whether a line was logged before or after a wait.
    struct entry {
        int level;
        std::string message;
        double at;
    };
    std::vector<entry> entries;

protected:
    void emit(const dudezlogs::log_record& r) override { entries.push_back({r.level, r.message, r.created}); }
};

class RejoinCrash : public rejoin_fixture {
protected:
    // The base set-up comes first because it provides the desktop that use_size then works on. The
    // score source answers 0.1 for whatever template is asked for, so no screen counts as found
    // unless a test installs another source.
    void SetUp() override {
        rejoin_fixture::SetUp();
        use_size(2560, 1440);  // the game's window, process 4242
        records = std::make_shared<timed_records>();
        dudezlogs::get_logger("reconnect").add_handler(records);
        recon_utils::testing::set_score_source([](const std::string&) { return std::optional<double>(0.1); });
    }
    // The logger is reached by name and is not owned by the fixture, so the handler is taken off
    // again before the base is torn down.
    void TearDown() override {
        dudezlogs::get_logger("reconnect").remove_handler(records);
        rejoin_fixture::TearDown();
    }

    // Returns the messages in the order they were logged and checks on the way that each is
    // CRITICAL. A record of another level therefore fails the test even if its text is the
    // expected one.
    std::vector<std::string> critical() const {
        std::vector<std::string> out;
        for (const auto& e : records->entries) {
            EXPECT_EQ(e.level, dudezlogs::CRITICAL_LEVEL) << e.message;
            out.push_back(e.message);
        }
        return out;
    }
    // Lists attempts, not successes: a termination that is denied or fails still leaves its event,
    // so its process id appears here as well.
    std::vector<std::uint32_t> terminated() const {
        std::vector<std::uint32_t> out;
        for (const auto& e : desk->events_of(event_kind::terminate_process)) out.push_back(e.pid);
        return out;
    }
    // A file where the Steam client's executable is said to be.
    std::string steam_file(const std::string& name) {
        const fs::path file = work_dir / "Steam" / name;
        // An empty file is enough: the launch cases need the path to exist, and the fake desktop
        // runs nothing.
        write_file(file, "");
        return file.string();
    }

    std::shared_ptr<timed_records> records;
};

// --- crash windows ---

struct crash_case {
    const char* what;
    std::vector<platform::fake::window_spec> windows;
    bool crashed;
};

// The title must match whole and in its exact letter case, and the window must be visible. The
// owning process plays no part, as the row with process 9 shows.
TEST_F(RejoinCrash, OnlyAVisibleWindowWithAWholeCrashTitleIsACrash) {
    const std::vector<crash_case> cases{
        {"nothing", {}, false},
        {"Crash! of another process", {{.title = "Crash!", .process_id = 9}}, true},
        {"the engine's crash dialog", {{.title = "The UE-ShooterGame Game has crashed and will close"}}, true},
        {"another letter case", {{.title = "crash!"}}, false},
        {"more text after it", {{.title = "Crash! now"}}, false},
        {"a hidden one", {{.title = "Crash!", .visible = false}}, false},
        {"two with one title", {{.title = "Crash!"}, {.title = "Crash!", .process_id = 9}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<platform::HWND> opened;
        for (const auto& spec : c.windows) opened.push_back(desk->add_window(spec));
        EXPECT_EQ(crash::detect_crash(), c.crashed);
        // Windows are closed after each row, otherwise a crash window from one row would make the
        // next row's answer true.
        for (const auto h : opened) desk->close_window(h);
    }
    // Detection has to be a pure look at the desktop: it posts nothing, ends nothing and logs
    // nothing, for crash windows as well as for the others.
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(records->entries.empty());
}

// --- the game's end ---

TEST_F(RejoinCrash, TheGameIsEndedThroughItsWindowOnly) {
    // Two processes share the executable name, but the game's window belongs to 4242. Ending by
    // name would hit 5555 too; the list must still hold one process afterwards.
    desk->add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
    desk->add_process({5555, "ArkAscended.exe", "D:\\other\\ArkAscended.exe"});  // never looked up by name
    crash::close_game();
    EXPECT_THAT(terminated(), ElementsAre(4242u));
    EXPECT_THAT(critical(), ElementsAre("game with pid 4242 terminated"));
    EXPECT_EQ(platform::list_processes().size(), 1u);
    EXPECT_TRUE(desk->events_of(event_kind::sleep).empty());  // not waited for
}

struct close_case {
    const char* what;
    // Runs after the fresh desktop and the game's window are in place. It may also change the
    // global handle, which is how the rows with a wrong or zero handle are made.
    std::function<void(platform::fake::desktop&, platform::HWND game)> lay_out;
    // The process ids for which termination was tried. It stays empty where close_game must give
    // up before trying.
    std::vector<std::uint32_t> terminated;
    const char* line;
};

// Each row ends in exactly one CRITICAL line and no exception, so a restart can go on after a
// close that did not work. The wording depends on the reason: no process, no permission, or
// another failure.
TEST_F(RejoinCrash, AFailedEndIsLoggedAndNeverRaises) {
    const std::vector<close_case> cases{
        {"the game's process is gone", [](platform::fake::desktop&, platform::HWND) {}, {}, "process not found"},
        {"termination is denied",
         [](platform::fake::desktop& d, platform::HWND) {
             d.add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
             d.set_process_denied(4242, true);
         },
         {4242},
         "no permissions to terminate"},
        {"another failure",
         [](platform::fake::desktop& d, platform::HWND) {
             d.add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
             d.set_terminate_fails(4242, platform::process_error::other);
         },
         {4242},
         "error: the game's process 4242 could not be terminated"},
        {"it ends between the look and the end",
         [](platform::fake::desktop& d, platform::HWND) {
             d.add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
             // The process is still listed when it is looked up, but the termination itself
             // reports it gone. The attempt is therefore recorded, while the line is the same as
             // for a process that was never found.
             d.set_terminate_fails(4242, platform::process_error::no_such_process);
         },
         {4242},
         "process not found"},
        {"the handle is another program's window",
         [](platform::fake::desktop& d, platform::HWND) {
             d.add_process({31, "chrome.exe", "C:\\chrome.exe"});
             d.add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
             // The title resembles the game's, but the window belongs to chrome.exe. Neither that
             // process nor the running game, which this handle does not lead to, may be ended.
             rejoin_windows::hwnd = d.add_window({.title = "ark: survival ascended - wiki", .process_id = 31});
         },
         {},
         "process not found"},
        {"the handle is 0",
         [](platform::fake::desktop& d, platform::HWND) {
             d.add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
             rejoin_windows::hwnd = 0;
         },
         {},
         "process not found"},
        {"the handle is stale",
         [](platform::fake::desktop& d, platform::HWND game_window) {
             d.add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
             // The game's process is still running, yet without its window there is no way to it.
             // No search by executable name takes over.
             d.close_window(game_window);
         },
         {},
         "process not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = std::make_unique<vision_test::recording_desktop>();
        // The raw pointer is taken before the move, because install takes over ownership of the
        // desktop. Later calls on desk reach the installed one through it.
        desk = fresh.get();
        platform::install(std::move(fresh));
        // The old handle belonged to the desktop just replaced, so it is cleared before use_size
        // sets up the window again.
        game = 0;
        use_size(2560, 1440);
        records->entries.clear();
        c.lay_out(*desk, game);
        EXPECT_NO_THROW(crash::close_game());
        EXPECT_EQ(terminated(), c.terminated);
        EXPECT_THAT(critical(), ElementsAre(c.line));
    }
}

// --- the Steam client ---

struct steam_case {
    const char* what;
    platform::steam_client form;
    std::vector<platform::process_info> processes;  // "<steam>" in a path: the file laid out for it
    bool start_fails;
    std::vector<std::string> printed;  // after "finding path now "; "<steam>" as above
    const char* outcome;               // the CRITICAL line, or "raises"
    int waited_starts;
    int uris;
};

// The client is found by the exact name of a running process, its path is printed, and the file
// must exist before the link is given to it. Windows starts that file with the link as argument
// and waits for it to end; Linux opens the link as a URI and does not wait.
TEST_F(RejoinCrash, TheSteamClientIsFoundAndGivenTheGamesLinkInTheFormOfTheSystem) {
    const platform::steam_client windows{"steam.exe", platform::steam_launch::waited_start};
    const platform::steam_client linux_form{"steam", platform::steam_launch::open_uri};
    const char* launched = "launching game with appid 2399830 via steam";
    const char* not_found = "steam exe not found at the expected location cannot relaunch game";
    const std::vector<steam_case> cases{
        {"windows: running", windows, {{900, "steam.exe", "<steam>"}}, false, {"<steam>"}, launched, 1, 0},
        {"windows: not running", windows, {}, false, {"None"}, not_found, 0, 0},
        {"windows: another letter case is another name", windows, {{900, "Steam.exe", "<steam>"}}, false, {"None"},
         not_found, 0, 0},
        {"windows: path unreadable", windows, {{900, "steam.exe", ""}}, false, {"None"}, not_found, 0, 0},
        {"windows: no file there", windows, {{900, "steam.exe", "/no/such/steam.exe"}}, false, {"/no/such/steam.exe"},
         not_found, 0, 0},
        {"windows: the start fails", windows, {{900, "steam.exe", "<steam>"}}, true, {"<steam>"}, "raises", 1, 0},
        {"linux: running", linux_form, {{901, "steam", "<steam>"}}, false, {"<steam>"}, launched, 0, 1},
        {"linux: only Proton's steam.exe", linux_form, {{902, "steam.exe", "<steam>"}}, false, {"None"}, not_found, 0, 0},
        {"linux: path unreadable", linux_form, {{901, "steam", ""}}, false, {"None"}, not_found, 0, 0},
        {"linux: no file there", linux_form, {{901, "steam", "/no/such/steam"}}, false, {"/no/such/steam"}, not_found, 0,
         0},
        {"linux: the hand-over fails", linux_form, {{901, "steam", "<steam>"}}, true, {"<steam>"}, "raises", 0, 1},
    };
    const std::string steam = steam_file("steam");
    // Stands in the real temporary path for the "<steam>" marker, in the process list and in the
    // expected output alike. Other texts, such as "None" or a path with no file, pass unchanged.
    const auto with_file = [&](std::string text) { return text == "<steam>" ? steam : text; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = std::make_unique<vision_test::recording_desktop>();
        desk = fresh.get();
        platform::install(std::move(fresh));
        desk->set_steam_client(c.form);
        desk->set_waited_start(3);
        // Both ways are made to fail together, so the row's flag works for either form and the
        // counts show which way was taken.
        desk->set_waited_start_fails(c.start_fails);
        desk->set_open_uri_fails(c.start_fails);
        // Taken by value because the path is rewritten, while the rows themselves are const.
        for (auto p : c.processes) {
            p.executable_path = with_file(p.executable_path);
            desk->add_process(p);
        }
        // The printed lines and the records are collected across rows, so both are emptied to
        // leave this row's output alone.
        printed.clear();
        records->entries.clear();
        const double began = platform::time_now();

        bool raised = false;
        try {
            crash::launch_game_with_steam();
        } catch (const crash::steam_start_error& e) {
            raised = true;
            EXPECT_THAT(e.what(), ::testing::HasSubstr(steam));
        }
        // The heading is printed on every launch, followed by one line with the path, or "None"
        // when no process matches or its path cannot be read.
        std::vector<std::string> expected_lines{"finding path now "};
        for (const auto& line : c.printed) expected_lines.push_back(with_file(line));
        EXPECT_EQ(printed, expected_lines);
        EXPECT_EQ(raised, std::string(c.outcome) == "raises");
        // The launch line is logged after the hand-over has worked. A failed start therefore
        // leaves no record, and the exception alone reports it.
        if (raised) {
            EXPECT_TRUE(records->entries.empty());
        } else {
            EXPECT_THAT(critical(), ElementsAre(c.outcome));
        }

        const auto starts = desk->events_of(event_kind::start_and_wait);
        // Stops the test on a wrong count, before the event's text and arguments are compared.
        ASSERT_EQ(static_cast<int>(starts.size()), c.waited_starts);
        if (!starts.empty()) {
            EXPECT_EQ(starts[0].text, steam);
            EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"steam://run/2399830"});
        }
        if (!starts.empty() && !raised) {
            // The line follows the client's end, 3 virtual seconds on.
            EXPECT_NEAR(records->entries[0].at - began, 3.0, 1e-6);
        }
        const auto uris = desk->events_of(event_kind::open_uri);
        ASSERT_EQ(static_cast<int>(uris.size()), c.uris);
        if (!uris.empty()) {
            EXPECT_EQ(uris[0].text, "steam://run/2399830");
            EXPECT_EQ(desk->slept(), 0.0);  // not waited for
        }
        EXPECT_TRUE(desk->events_of(event_kind::start_process).empty());  // never a detached start or a shell
    }
}

// --- the restart ---

class RejoinRestart : public RejoinCrash {
protected:
    // Ties the model game to the window and process the base made, and lets it hear the desktop's
    // events, so that it can react to the termination and to the Steam link. Its score source
    // replaces the constant 0.1, so that template scores follow the screen the game is showing.
    void SetUp() override {
        RejoinCrash::SetUp();
        the_game.pid = 4242;
        the_game.window = game;
        the_game.at = game_screen::start;
        desk->add_process({4242, "ArkAscended.exe", "C:\\ARK\\ArkAscended.exe"});
        desk->set_event_listener([this](platform::fake::desktop& d, const platform::fake::event& e) { the_game.hear(d, e); });
        recon_utils::testing::set_score_source([this](const std::string& item) { return the_game.score(item); });
        desk->add_process({900, "steam.exe", steam_file("steam.exe")});
        // The fake client runs for one virtual second before the launch returns. That second
        // counts towards the time the restarted game needs to show its start screen.
        desk->set_waited_start(1);
    }
    // The count goes on growing within a test, so a test with several restarts has to compare it
    // before and after each.
    int start_screen_tests() const { return recon_utils::testing::tests_made("join_last_session"); }
    rejoin_game the_game;
};

struct rebind_case {
    const char* what;
    const char* title;       // of the restarted game's window; nullptr: none comes up
    bool rebound_to_new;
};

// The global handle must follow the new window whichever of the two titles it has. If none comes
// up it must be 0 and not the old value, which would name a window that is gone.
TEST_F(RejoinRestart, TheHandleIsReboundToTheNewWindowByEitherTitleOrTo0) {
    const std::vector<rebind_case> cases{
        {"ArkAscended", "ArkAscended", true},
        {"the load-time title", "ARK: Survival Ascended", true},
        {"no window", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        the_game.restart_title = c.title ? c.title : "";
        // A negative delay means that the start screen never appears; 3 means three seconds after
        // the link.
        the_game.start_screen_after = c.title ? 3 : -1;
        if (the_game.window == 0) {  // the previous case's game, running again
            the_game.open(*desk, game_screen::start, "ARK: Survival Ascended");
            rejoin_windows::hwnd = the_game.window;
        }
        records->entries.clear();
        crash::re_open_game();
        EXPECT_EQ(rejoin_windows::hwnd.load(), c.rebound_to_new ? the_game.window : 0u);
        if (c.rebound_to_new) {
            // Without this check the comparison above would also pass if both handles were 0.
            EXPECT_NE(the_game.window, 0u);
        }
        EXPECT_EQ(source::join_sim::source::utility::w_handle::HWND.load(), 0u);  // the load-time lookup is kept
    }
}

// The order matters: the old game ends, ten seconds pass, and only then does Steam get the link.
// The wait for the start screen follows and stops as soon as the screen is seen.
TEST_F(RejoinRestart, ClosesWaitsTenSecondsLaunchesAndWaitsForTheStartScreen) {
    crash::re_open_game();
    EXPECT_THAT(the_game.journal, ElementsAre("terminated", "steam takes the link", "started"));
    EXPECT_THAT(critical(), ElementsAre("game with pid 4242 terminated", "launching game with appid 2399830 via steam"));
    const auto waits = sleeps();
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits[0], 10.0);
    // 1 s of the client's run, then the start screen 3 s after the link: about 2 s of the wait.
    double waited = 0;
    for (std::size_t i = 1; i < waits.size(); ++i) waited += waits[i];
    // The tolerance is one polling pause of 0.1 s, since the screen can appear just after a test
    // and be noticed at the next one.
    EXPECT_NEAR(waited, 2.0, 0.1 + 1e-9);
    EXPECT_EQ(rejoin_windows::hwnd.load(), the_game.window);
}

TEST_F(RejoinRestart, AStartScreenThatNeverShowsEndsTheWaitAfterSixtySeconds) {
    the_game.start_screen_after = -1;
    // The client's own run is set to no time at all, so the measured total holds just the ten
    // seconds and the minute of polling.
    desk->set_waited_start(0);
    const double began = desk->now();
    crash::re_open_game();
    EXPECT_NEAR(desk->now() - began, 70.0, 1e-6);  // 10 s, then 600 pauses of 0.1 s
    EXPECT_EQ(start_screen_tests(), 602);  // one before each pause, one after the last, the answer
    EXPECT_EQ(rejoin_windows::hwnd.load(), 0u);
}

// Scores of 0.71 and 0.69 lie on either side of the threshold. The first ends the wait at its
// first test, so there are 2 tests; the second runs through all 600 pauses and makes 602.
TEST_F(RejoinRestart, TheStartScreenCountsAboveItsThresholdOnly) {
    struct row {
        double score;
        int tests;  // the one that finds it and the answer, or the whole minute's
    };
    for (const row& r : {row{0.71, 2}, row{0.69, 602}}) {
        SCOPED_TRACE(r.score);
        if (the_game.window == 0) {
            the_game.open(*desk, game_screen::start, "ARK: Survival Ascended");
            rejoin_windows::hwnd = the_game.window;
        }
        the_game.start_screen_after = 0;
        recon_utils::testing::set_score("join_last_session", r.score);
        const int before = start_screen_tests();
        crash::re_open_game();
        EXPECT_EQ(start_screen_tests() - before, r.tests);
    }
}

// The new desktop has no Steam process, so nothing is launched. The restart does not stop there:
// it still spends 10 s and 60 s, finds no window and leaves the handle at 0.
TEST_F(RejoinRestart, WithoutSteamTheRestartStillWaitsAndRebinds) {
    auto fresh = std::make_unique<vision_test::recording_desktop>();
    desk = fresh.get();
    platform::install(std::move(fresh));
    // The listener belonged to the desktop that was replaced, so the model game has to be
    // connected again before it can hear its own termination.
    desk->set_event_listener([this](platform::fake::desktop& d, const platform::fake::event& e) { the_game.hear(d, e); });
    the_game.window = 0;
    the_game.open(*desk, game_screen::start, "ARK: Survival Ascended");
    rejoin_windows::hwnd = the_game.window;
    printed.clear();
    crash::re_open_game();
    EXPECT_THAT(printed, ElementsAre("finding path now ", "None"));
    EXPECT_THAT(critical(), ElementsAre("game with pid 4242 terminated",
                                        "steam exe not found at the expected location cannot relaunch game"));
    EXPECT_TRUE(desk->events_of(event_kind::start_and_wait).empty());
    EXPECT_NEAR(desk->slept(), 70.0, 1e-6);
    EXPECT_EQ(rejoin_windows::hwnd.load(), 0u);
}

// The exception leaves the restart after the ten-second pause. No start screen is looked for, and
// the handle keeps its old value although the game has already been ended.
TEST_F(RejoinRestart, AFailedStartEndsTheRestartBeforeItsWaitAndRebinding) {
    desk->set_waited_start_fails(true);
    const platform::HWND before = rejoin_windows::hwnd.load();
    EXPECT_THROW(crash::re_open_game(), crash::steam_start_error);
    EXPECT_EQ(start_screen_tests(), 0);
    EXPECT_THAT(sleeps(), ElementsAre(10.0));
    EXPECT_EQ(rejoin_windows::hwnd.load(), before);
}

// A crash window may stay on the desktop after the restart it caused. Were it counted again, each
// check would call for another restart, so a completed restart marks it as answered. A restart
// that threw does not.
TEST_F(RejoinRestart, ACrashWindowCountsUntilARestartHasAnsweredIt) {
    the_game.crash_reported(*desk, false);  // a reporter that ignores the close request
    const platform::HWND dialog = the_game.reporter_window;
    desk->set_waited_start_fails(true);
    EXPECT_THROW(crash::re_open_game(), crash::steam_start_error);
    EXPECT_TRUE(crash::detect_crash());  // the failed restart answered nothing
    desk->set_waited_start_fails(false);
    desk->set_waited_start(1);
    crash::re_open_game();
    // The dialog is still open here, so the next check passes because the window is disregarded,
    // not because it has gone.
    EXPECT_TRUE(desk->is_window(dialog));
    EXPECT_FALSE(crash::detect_crash());
    // Another crash window still counts.
    desk->add_window({.title = "The UE-ShooterGame Game has crashed and will close", .process_id = 4243});
    EXPECT_TRUE(crash::detect_crash());
}

// A restart replaces the handle but not the monitor and resolution values, so click coordinates
// stay valid. The point clicked is the start button at 2560x1440, and the model game moves on to
// its next screen.
TEST_F(RejoinRestart, LaterClicksGoToTheNewWindowWithTheGeometryFixedAtLoad) {
    const auto monitor = rejoin_screen::mon();
    crash::re_open_game();
    const platform::HWND fresh_window = the_game.window;
    // If the handles were equal, the checks below could not tell a click on the new window from
    // one on the old.
    ASSERT_NE(fresh_window, game);
    // Drops the restart's own events, so that the two messages counted below come from the click.
    desk->clear_events();
    rejoin_windows::click(1270, 1150);
    const auto posted = desk->events_of(event_kind::post_message);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].hwnd, fresh_window);
    EXPECT_EQ(posted[1].hwnd, fresh_window);
    EXPECT_EQ(rejoin_screen::mon(), monitor);
    EXPECT_TRUE(rejoin_screen::screen_resolution() == 1440);
    EXPECT_EQ(the_game.at, game_screen::join_game);  // the click reached the new game
}

}  // namespace
}  // namespace rejoin_test
