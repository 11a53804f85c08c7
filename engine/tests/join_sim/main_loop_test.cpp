// The rejoin loop on the fake desktop and clock: the menu and crash probes, a round with and
// without the menu marker, the restart at 900 s, and the handle it returns.
#include "rejoin_fixture.hpp"
#include "rejoin_game.hpp"
#include "source/join_sim/join_sim.hpp"
#include "source/join_sim/source/main.hpp"
#include "utility/fixture.hpp"

namespace rejoin_test {
namespace {

namespace main_ = source::join_sim::source::main;
using ::testing::ElementsAre;
using record = std::pair<std::string, std::string>;
using platform::fake::event_kind;

constexpr double SHOWN = rejoin_game::SHOWN;
constexpr double ABSENT = rejoin_game::ABSENT;

// Every answer of the matcher comes from a function per template, so a screen can appear or vanish
// in the middle of a run. The asked list keeps the order and time of the tests, and the timing
// checks read it.
class RejoinLoop : public rejoin_fixture {
protected:
    void SetUp() override {
        rejoin_fixture::SetUp();
        use_size(2560, 1440);
        // The game runs under process id 4242, which the restart test later expects to see in the
        // termination record.
        game_files.run_in(*desk, 4242);
        game_files.write_input("");
        install_scores();
    }
    // Every template absent unless the test scores it; each test is noted with its time.
    void install_scores() {
        recon_utils::testing::set_score_source([this](const std::string& item) {
            // The test is noted before its score is worked out, so a scoring function already sees
            // itself in the list: asked.size() == 1 is true during the first test of a run, not
            // before it.
            asked.emplace_back(item, desk->now());
            // The map is searched at each test, so score() takes effect at once, even after the
            // source is installed. A template without an entry falls through to ABSENT.
            if (const auto it = scores.find(item); it != scores.end()) return std::optional<double>(it->second(item));
            return std::optional<double>(ABSENT);
        });
    }
    void score(const std::string& item, double value) {
        scores[item] = [value](const std::string&) { return value; };
    }
    // Takes a function instead of a fixed value, for screens that change during a run. It is
    // called anew at each test of the template.
    void score(const std::string& item, std::function<double(const std::string&)> f) { scores[item] = std::move(f); }
    std::vector<std::string> asked_items() const {
        std::vector<std::string> out;
        for (const auto& [item, at] : asked) out.push_back(item);
        return out;
    }

    qv_test::game_install game_files;
    std::map<std::string, std::function<double(const std::string&)>> scores;
    std::vector<std::pair<std::string, double>> asked;
};

// --- probes ---

struct menu_case {
    const char* what;
    double escape;
    double obscured;
    bool menu;
    // How often the obscured form must be tested: 0 when the plain marker is found, since the
    // second look is taken after the first has failed.
    int obscured_tests;
};

TEST_F(RejoinLoop, TheMenuMarkerAndOnlyWithoutItItsObscuredForm) {
    // The threshold is strict: 0.7 does not count as found and 0.71 does. The second case
    // therefore fails on the marker and goes on to the obscured form.
    const std::vector<menu_case> cases{
        {"marker", SHOWN, ABSENT, true, 0},
        {"marker at exactly 0.7", 0.7, ABSENT, false, 1},
        {"obscured only", 0.7, 0.71, true, 1},
        {"neither", ABSENT, 0.7, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recon_utils::testing::clear_scores();  // the counts start again
        // clear_scores() also drops the installed source, so it has to be put back before the
        // case's scores can take effect.
        install_scores();
        score("escape", c.escape);
        score("escape_obscured", c.obscured);
        EXPECT_EQ(main_::is_menu(), c.menu);
        EXPECT_EQ(recon_utils::testing::tests_made("escape"), 1);
        EXPECT_EQ(recon_utils::testing::tests_made("escape_obscured"), c.obscured_tests);
    }
    // The probe just looks: it neither waits nor writes a record, whichever way it answers.
    EXPECT_TRUE(sleeps().empty());
    EXPECT_TRUE(reconnect_records().empty());
}

TEST_F(RejoinLoop, TheCrashProbeIsTheCrashModules) {
    EXPECT_FALSE(main_::is_crashed());
    const auto crash_window = desk->add_window({.title = "The UE-ShooterGame Game has crashed and will close"});
    EXPECT_TRUE(main_::is_crashed());
    // Hiding the window without closing it is enough to end the crash state, so the probe
    // considers visible windows and looks again at each call.
    desk->set_window_visible(crash_window, false);
    EXPECT_FALSE(main_::is_crashed());
}

TEST_F(RejoinLoop, TheServerIsReadFromTheSettingsWhenThePackageLoads) {
    source::settings::install(engine_test::settings_with({{"server_number", "NA-PVE-Official-2154"}}));
    // The fixture's setup comes before this settings change, so the package is reset and loaded
    // again to make it read the new value.
    source::join_sim::testing::reset();
    source::join_sim::load();
    EXPECT_EQ(main_::server, "NA-PVE-Official-2154");
    source::settings::install(engine_test::settings_with({{"server_number", "other"}}));
    EXPECT_EQ(main_::server, "NA-PVE-Official-2154");  // read once
}

// --- rounds ---

TEST_F(RejoinLoop, ARoundWithoutTheMarkerLogsJoinedServerWhateverTheCheckFinds) {
    // The return value follows the tribe-log check, but the record is written in both cases. So
    // "joined server" in the log does not prove that the join succeeded; the return value has to
    // be used for that.
    for (const bool tribe_log : {false, true}) {
        SCOPED_TRACE(tribe_log);
        dudezlogs::clear_captured_records();
        score("tribelog_check", tribe_log ? SHOWN : ABSENT);
        EXPECT_EQ(main_::join_round("2154"), tribe_log);
        EXPECT_THAT(reconnect_records(), ElementsAre(record("join_round", "joined server")));
    }
}

TEST_F(RejoinLoop, AMenuRoundCallsTheFiveScreensInOrderHalfASecondApartAndReportsNoSuccess) {
    // The marker shows throughout, so the round takes the menu path. The other templates stay
    // absent, which leaves each screen with nothing but its own probes and the fixed waits.
    score("escape", SHOWN);
    const double began = desk->now();
    EXPECT_FALSE(main_::join_round("2154"));
    // Each screen's own probes, at its moment: the start screen, the join-game screen after its
    // 0.05 s, the server list, the mods dialog, the failure dialogs.
    const std::vector<std::pair<std::string, double>> expected{
        {"escape", 0},          {"join_last_session", 0.5}, {"connection_timeout", 0.5}, {"network_failure", 0.5},
        {"join_game", 1.05},    {"req_mods", 1.55},         {"multiplayer", 1.55},       {"req_mods", 2.05},
        {"connection_failed", 2.55}, {"server_full", 2.55}, {"red_fail", 2.55},          {"no_session", 2.55},
    };
    // An assertion that ends the test, because the loop below indexes asked by the length of
    // expected.
    ASSERT_EQ(asked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(asked[i].first, expected[i].first);
        EXPECT_NEAR(asked[i].second - began, expected[i].second, 1e-9) << asked[i].first;
    }
    // The probe times are running sums of these waits: 0.5 for the start screen, 0.5 + 0.5 + 0.05
    // = 1.05 for the join-game screen, then 1.55, 2.05 and 2.55. The last half second follows the
    // failure dialogs, so the round lasts 3.05 s.
    EXPECT_THAT(sleeps(), ElementsAre(0.5, 0.5, 0.05, 0.5, 0.5, 0.5, 0.5));
    EXPECT_TRUE(reconnect_records().empty());
}

TEST_F(RejoinLoop, AMenuRoundReportsNoSuccessEvenWhenItsLastScreenLeavesTheMenu) {
    // The marker shows for the first test of the run and is gone afterwards, and the bed screen
    // would satisfy a joined check. The round still returns false, so it is left to the next round
    // to confirm the join.
    score("escape", [this](const std::string&) { return asked.size() > 1 ? ABSENT : SHOWN; });
    score("beds_title", SHOWN);
    EXPECT_FALSE(main_::join_round("2154"));
}

// --- the loop ---

TEST_F(RejoinLoop, NothingToDoAtEntryReturnsTheHandleAtOnce) {
    // With no crash window and no menu marker, the loop is not entered at all: the current handle
    // comes back without a wait or a "starting sim" record.
    EXPECT_EQ(main_::main_loop("2154"), game);
    EXPECT_TRUE(sleeps().empty());
    EXPECT_TRUE(reconnect_records().empty());
    EXPECT_TRUE(printed.empty());  // no restart looked for Steam
}

TEST_F(RejoinLoop, AFirstRoundThatSucceedsLogsThreeRecordsAndTakesAtLeastTwoPointSevenSeconds) {
    // The setting is doubled and the expected waits stay the same, so a wait scaled by lag_offset
    // would fail the second pass.
    for (const double lag : {1.0, 2.0}) {  // the loop's waits are plain seconds
        SCOPED_TRACE(lag);
        source::settings::install(engine_test::settings_with({{"lag_offset", lag}}));
        dudezlogs::clear_captured_records();
        desk->clear_events();
        // Must be emptied for each pass, as the marker's function relies on the list's length to
        // recognise the first test.
        asked.clear();
        // The marker is seen by the check at entry, which starts the loop, and is gone when the
        // round looks for it. The round then takes the path that runs the joined check.
        score("escape", [this](const std::string&) { return asked.size() == 1 ? SHOWN : ABSENT; });
        score("beds_title", SHOWN);
        const double began = desk->now();
        EXPECT_EQ(main_::main_loop("2154"), game);
        EXPECT_THAT(reconnect_records(), ElementsAre(record("main_loop", "starting sim"),
                                                     record("join_round", "joined server"),
                                                     record("main_loop", "stop sim")));
        // These add up to the 2.7 s of the lower bound below: 0.2 + 0.5 + 2.0.
        EXPECT_THAT(sleeps(), ElementsAre(0.2, 0.5, 2.0));
        EXPECT_GE(desk->now() - began, 2.7 - 1e-9);
    }
}

TEST_F(RejoinLoop, ARoundWhoseJoinedCheckFailsIsFollowedByAnother) {
    score("escape", [this](const std::string&) { return asked.size() == 1 ? SHOWN : ABSENT; });
    int checks = 0;
    // The check fails twice and succeeds the third time, so the loop must make three rounds. As
    // each of them logs "joined server", three records stand for one join.
    score("beds_title", [&](const std::string&) { return ++checks >= 3 ? SHOWN : ABSENT; });
    main_::main_loop("2154");
    EXPECT_EQ(checks, 3);
    int joined = 0;
    for (const auto& [function, message] : reconnect_records()) joined += message == "joined server" ? 1 : 0;
    EXPECT_EQ(joined, 3);
}

struct entry_crash_case {
    const char* what;
    // Whether the menu marker shows at the first probe of the run, which falls after the restart.
    // Without it the loop ends with no "starting sim" record.
    bool marker_after;
    std::vector<std::string> records;
};

TEST_F(RejoinLoop, ACrashAtEntryRestartsFirstThenRoundsOnlyWhenTheMarkerShows) {
    const std::vector<entry_crash_case> cases{
        {"no marker after the restart", false, {"process not found", "steam exe not found at the expected location cannot relaunch game"}},
        {"a marker after the restart",
         true,
         {"process not found", "steam exe not found at the expected location cannot relaunch game", "starting sim",
          "joined server", "stop sim"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dudezlogs::clear_captured_records();
        desk->clear_events();
        asked.clear();
        const auto crash_window = desk->add_window({.title = "Crash!", .process_id = 31});
        // The handle points at the crash window of process 31, which is not the game, so the
        // restart reports "process not found" and terminates nothing.
        rejoin_windows::hwnd = crash_window;  // a window of no game: nothing is terminated
        const auto restarted = desk->add_window({.title = "ArkAscended", .visible = false});
        // The crash window goes away in step with the restart's 10 s wait, so the crash probe has
        // nothing left to find once the restart is over.
        desk->after(10, [crash_window](platform::fake::desktop& d) { d.close_window(crash_window); });
        score("join_last_session", SHOWN);
        const bool marker = c.marker_after;
        score("escape", [this, marker](const std::string&) {
            int probes = 0;
            // Counts the marker's own tests and not the length of the list, because the restart
            // tests join_last_session too and would shift the count.
            for (const auto& [item, at] : asked) probes += item == "escape" ? 1 : 0;
            return marker && probes == 1 ? SHOWN : ABSENT;
        });
        score("beds_title", SHOWN);

        EXPECT_EQ(main_::main_loop("2154"), restarted);
        EXPECT_EQ(reconnect_messages(), c.records);
        EXPECT_TRUE(desk->events_of(event_kind::terminate_process).empty());
        EXPECT_EQ(sleeps().front(), 10.0);
        // Otherwise the next case would have two windows with the game's title, and the lookup
        // could return this one.
        desk->close_window(restarted);
    }
}

TEST_F(RejoinLoop, ARoundStartingExactly900SecondsInRestartsTheGameThenWaitsFiveSeconds) {
    bool restarted = false;
    // One flag drives both screens: the menu marker holds until the restart, and the start screen
    // appears after it. Because the marker does not go earlier, no round can succeed before the
    // restart.
    score("escape", [&](const std::string&) { return restarted ? ABSENT : SHOWN; });
    score("join_last_session", [&](const std::string&) { return restarted ? SHOWN : ABSENT; });
    score("beds_title", SHOWN);
    const double began = desk->now();  // nothing sleeps before the loop takes its clock
    // -1 means that no process has been ended yet; the listener stores the first termination and
    // leaves the value alone after that.
    double ended_at = -1;
    // The listener is told of a sleep before the clock moves, so it can push the clock forward
    // first: set to 898 s, the 2 s wait then ends at exactly 900. Once the restart has happened,
    // later 2 s waits are left alone.
    desk->set_event_listener([&](platform::fake::desktop& d, const platform::fake::event& e) {
        if (e.kind == event_kind::terminate_process && ended_at < 0) ended_at = d.now();
        if (e.kind != event_kind::sleep) return;
        // The first round's closing 2 s ends exactly 900 s after the loop began.
        if (e.seconds == 2.0 && !restarted && d.now() < began + 898) d.advance((began + 898) - d.now());
        // The 10 s wait occurs in the restart and in no ordinary round, so it serves as the sign
        // that the restart has begun.
        if (e.seconds == 10.0) restarted = true;
    });
    main_::main_loop("2154");
    const auto waits = sleeps();
    const auto restart = std::find(waits.begin(), waits.end(), 10.0);
    ASSERT_NE(restart, waits.end());
    // The checks below read up to two waits beyond the restart's 10 s, so that many must exist.
    ASSERT_GE(waits.end() - restart, 4);
    EXPECT_EQ(*(restart - 1), 2.0);  // the restart came at the top of the second round
    EXPECT_EQ(std::count(waits.begin(), restart, 2.0), 1);  // after one round, not two
    EXPECT_NEAR(ended_at, began + 900, 1e-6);
    EXPECT_EQ(*(restart + 1), 5.0);  // the start screen was there at once
    EXPECT_EQ(*(restart + 2), 0.2);
    const auto messages = reconnect_messages();
    EXPECT_EQ(messages.front(), "starting sim");
    EXPECT_EQ(messages.back(), "stop sim");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "process not found"), 0);  // the game was ended
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "game with pid 4242 terminated"), 1);
}

// The counterpart of the test above, with the first round's closing wait ending at 899.99 s.
// Together they place the limit at 900 s, with exactly 900 already causing a restart.
TEST_F(RejoinLoop, JustUnder900SecondsNoRestartYet) {
    int rounds = 0;
    score("escape", [&](const std::string&) { return rounds < 1 ? SHOWN : ABSENT; });
    // The start screen tests this template once in each menu round, so counting its tests counts
    // those rounds. After the first, the marker disappears.
    score("join_last_session", [&](const std::string&) { ++rounds; return ABSENT; });
    score("beds_title", SHOWN);
    const double began = desk->now();
    desk->set_event_listener([&](platform::fake::desktop& d, const platform::fake::event& e) {
        if (e.kind == event_kind::sleep && e.seconds == 2.0 && rounds == 1) d.advance((began + 897.99) - d.now());
    });
    main_::main_loop("2154");
    EXPECT_EQ(rounds, 1);  // the second round found the world
    EXPECT_TRUE(desk->events_of(event_kind::terminate_process).empty());
    for (const double s : sleeps()) EXPECT_NE(s, 10.0);
}

TEST_F(RejoinLoop, TheHandleIsReadWhenTheLoopEnds) {
    const platform::HWND later = desk->add_window({.title = "ArkAscended"});
    score("escape", [this](const std::string&) { return asked.size() == 1 ? SHOWN : ABSENT; });
    score("beds_title", [&](const std::string&) {
        // The handle changes during the joined check, after the loop has started. Returning the
        // handle held at entry would give back the old game window.
        rejoin_windows::hwnd = later;  // as a restart would have left it
        return SHOWN;
    });
    EXPECT_EQ(main_::main_loop(), later);  // the server read at load by default
}

}  // namespace
}  // namespace rejoin_test
