// The menu screens on the fake desktop, with the matcher's scores set per template: what each
// screen clicks, presses, logs and waits, and the server list's stuck counter.
#include <functional>
#include <sstream>

#include "rejoin_fixture.hpp"
#include "source/join_sim/source/menus/failure.hpp"
#include "source/join_sim/source/menus/join_game_menu.hpp"
#include "source/join_sim/source/menus/mod_menu.hpp"
#include "source/join_sim/source/menus/multiplayer_menu.hpp"
#include "source/join_sim/source/menus/start_menu.hpp"
#include "source/join_sim/source/menus/success.hpp"
#include "utility/fixture.hpp"

namespace rejoin_test {
namespace {

namespace menus = source::join_sim::source::menus;
using ::testing::ElementsAre;
using record = std::pair<std::string, std::string>;

// Both values stay clear of the thresholds, which run from 0.55 to 0.8 in these menus, so SHOWN is
// found and ABSENT is not for any template here. Tests of a limit give their own numbers.
constexpr double SHOWN = 0.95;
constexpr double ABSENT = 0.1;

class RejoinMenus : public rejoin_fixture {
protected:
    void SetUp() override {
        rejoin_fixture::SetUp();
        use_size(2560, 1440);
        // Every screen absent unless a test shows it.
        recon_utils::testing::set_score_source([](const std::string&) { return std::optional<double>(ABSENT); });
    }
    // A score set for one template takes precedence over the source installed in SetUp, so a test
    // names just the screens it wants to show.
    static void score(const std::string& item, double value) { recon_utils::testing::set_score(item, value); }
    double total_sleep() const {
        double total = 0;
        for (const double s : sleeps()) total += s;
        return total;
    }
    // Collects key down, key up and character messages. Clicks are posted the same way and are
    // left out by their message number; Ctrl+A is missing because it is sent with a timeout, not
    // posted.
    std::vector<platform::fake::event> posted_keys() const {
        std::vector<platform::fake::event> out;
        for (const auto& e : desk->events_of(fake::event_kind::post_message)) {
            if (e.msg == 0x0100 || e.msg == 0x0101 || e.msg == 0x0102) out.push_back(e);
        }
        return out;
    }
};

// --- join-game screen ---

TEST_F(RejoinMenus, JoinGameAtExactlyItsThresholdOnlyParksTheCursor) {
    // Exactly the threshold is not enough. The cursor is still parked and 0.05 s waited, since
    // both happen before the look, presumably needed whatever the answer.
    score("join_game", 0.55);
    menus::join_game_menu::click_join_game();
    EXPECT_THAT(cursor_moves(), ElementsAre(point(100, 100)));
    EXPECT_THAT(sleeps(), ElementsAre(0.05));
    EXPECT_TRUE(posted_clicks().empty());
    EXPECT_TRUE(reconnect_records().empty());
}

TEST_F(RejoinMenus, TheJoinGameButtonIsClickedWhereItsTemplateIsFound) {
    // Removes the installed scores so that the matcher really searches the picture drawn below;
    // with the source in place, the button would simply be absent.
    recon_utils::testing::clear_scores();  // matched on the drawn screen
    const cv::Mat button = vision_test::noise(200, 80, 4);
    cv::Mat screen = vision_test::noise(2560, 1440, 8);
    button.copyTo(screen(cv::Rect(700, 1000, 200, 80)));
    show(screen);
    write_template("join_game", button);

    menus::join_game_menu::click_join_game();
    // The click goes to the middle of the match and not to its corner: 700 + 200 / 2 = 800 and
    // 1000 + 80 / 2 = 1040.
    EXPECT_THAT(posted_clicks(), ElementsAre(point(800, 1040)));
    EXPECT_THAT(reconnect_records(), ElementsAre(record("click_join_game", "click join game")));
    EXPECT_THAT(cursor_moves(), ElementsAre(point(100, 100)));  // the click does not move it
    // The screen never goes: 0.05 s, then ten pauses of the close-wait.
    EXPECT_EQ(sleeps().size(), 11u);
    // The ten pauses share one second, on top of the first 0.05 s. The wait is bounded, so a
    // button that stays on the screen delays the routine without blocking it.
    EXPECT_NEAR(total_sleep(), 1.05, 1e-9);
}

// --- start screen ---

struct start_case {
    const char* what;
    double start_button;
    double timeout_notice;
    double network_notice;
    // The expected clicks in order. An empty list also means that no record is written and no time
    // passes.
    std::vector<point> clicks;
};

TEST_F(RejoinMenus, TheStartScreenAcceptsEachNoticeThenClicksAcceptAndStart) {
    // Positions for 2560x1440, the size set in SetUp; at another size the expected clicks would
    // differ.
    const point accept{1255, 980};
    const point start{1270, 1150};
    // Each notice costs one accept click, and a final accept and start follow: both notices give 2
    // + 2 = 4 clicks. A notice is enough to start the routine even when the start button itself is
    // not seen.
    const std::vector<start_case> cases{
        {"nothing shows", ABSENT, ABSENT, ABSENT, {}},
        {"the start screen alone", SHOWN, ABSENT, ABSENT, {accept, start}},
        {"a notice alone", ABSENT, ABSENT, SHOWN, {accept, accept, start}},
        {"both notices", SHOWN, SHOWN, SHOWN, {accept, accept, accept, start}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the previous case had set. The source goes with it and has to be installed
        // again so that unnamed templates are absent.
        recon_utils::testing::clear_scores();
        recon_utils::testing::set_score_source([](const std::string&) { return std::optional<double>(ABSENT); });
        dudezlogs::clear_captured_records();
        desk->clear_events();
        score("join_last_session", c.start_button);
        score("connection_timeout", c.timeout_notice);
        score("network_failure", c.network_notice);
        menus::start_menu::click_start();
        EXPECT_EQ(posted_clicks(), c.clicks);
        if (c.clicks.empty()) {
            EXPECT_TRUE(reconnect_records().empty());
            EXPECT_TRUE(sleeps().empty());
        } else {
            EXPECT_THAT(reconnect_records(), ElementsAre(record("click_start", "clicking start")));
        }
    }
}

TEST_F(RejoinMenus, EachNoticeWaitsOnItsOwnTemplate) {
    score("connection_timeout", SHOWN);
    score("network_failure", SHOWN);
    score("accept", SHOWN);  // the accept button never goes: its full second
    menus::start_menu::click_start();
    // A template that stays on the screen is tested twelve times in a full wait, one that is
    // already gone twice. The connection notice waits for the accept button to go, the network
    // notice for its own template.
    EXPECT_EQ(recon_utils::testing::tests_made("accept"), 12);
    EXPECT_EQ(recon_utils::testing::tests_made("network_failure"), 1 + 12);  // its probe, its full wait
    EXPECT_EQ(recon_utils::testing::tests_made("join_last_session"), 1 + 2);  // is_open, the final wait
    // One second for each of the two waits that run out. The final wait adds nothing, because
    // join_last_session is absent from its first look.
    EXPECT_NEAR(total_sleep(), 2.0, 1e-9);
}

// --- joined check ---

struct joined_case {
    const char* what;
    double beds;
    double download;
    double tribelog;
    bool joined;
    // Presses of the tribe-log key. Each one posts a key down and a key up, so the number of
    // messages is twice this.
    int presses;
};

TEST_F(RejoinMenus, TheJoinedCheckPressesTheTribeLogKeyOnlyWithoutTheBedOrDownloadScreen) {
    qv_test::game_install game_files;
    game_files.run_in(*desk);
    // An empty settings file binds nothing, so the tribe-log key falls back to its default, the L
    // expected below.
    game_files.write_input("");
    // The bed and download screens settle the answer without touching the keyboard. The tribe log
    // needs more than 0.8, so 0.75, which would pass the 0.7 used for the other two, must still
    // fail.
    const std::vector<joined_case> cases{
        {"bed-spawn screen", SHOWN, ABSENT, ABSENT, true, 0},
        {"download marker", ABSENT, SHOWN, ABSENT, true, 0},
        {"tribe log opens", ABSENT, ABSENT, 0.81, true, 1},
        {"tribe log at 0.8", ABSENT, ABSENT, 0.8, false, 1},
        {"tribe log at 0.75", ABSENT, ABSENT, 0.75, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desk->clear_events();
        score("beds_title", c.beds);
        score("download", c.download);
        score("tribelog_check", c.tribelog);
        EXPECT_EQ(menus::success::joined_server(), c.joined);
        const auto keys = posted_keys();
        ASSERT_EQ(static_cast<int>(keys.size()), 2 * c.presses);
        if (c.presses == 1) {
            EXPECT_EQ(keys[0].msg, 0x0100u);
            EXPECT_EQ(keys[0].wparam, static_cast<platform::WPARAM>('L'));
            EXPECT_EQ(keys[0].hwnd, game);
            EXPECT_EQ(keys[1].msg, 0x0101u);
            EXPECT_THAT(sleeps(), ElementsAre(0.05, 0.5));
        }
    }
    // The check writes no record of its own, whatever its answer; "joined server" comes from
    // join_round, which calls it.
    EXPECT_TRUE(reconnect_records().empty());
}

TEST_F(RejoinMenus, ATribeLogKeyTheRejoinsTableLacksIsAnErrorBeforeAnyInput) {
    qv_test::game_install game_files;
    game_files.run_in(*desk);
    game_files.write_input("[/Script/Engine.InputSettings]\r\nActionMappings=(ActionName=\"ShowTribeManager\","
                           "bShift=False,bCtrl=False,bAlt=False,bCmd=False,Key=PageDown)\r\n");
    // A try block instead of EXPECT_THROW, since the message matters too: it must name the key and
    // the table that lacks it, as the engine has a larger table of its own.
    try {
        menus::success::joined_server();
        ADD_FAILURE() << "the key was pressed";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("'PageDown'"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("join_sim utils"));
    }
    EXPECT_TRUE(posted_keys().empty());
}

// --- failure dialogs ---

TEST_F(RejoinMenus, NoFailureDialogMeansNoInputNoWaitAndNoRecord) {
    score("connection_failed", 0.7);  // exactly the threshold: not found
    menus::failure::has_failure();
    // The event list holds sleeps as well as input, so its being empty covers both.
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(reconnect_records().empty());
    // One test for each of the four dialogs: connection failed, server full, red fail and no
    // session.
    EXPECT_EQ(recon_utils::testing::tests_made(), 4);
}

TEST_F(RejoinMenus, AServerFullDialogIsCancelledAndTheListLeftWithPostedClicks) {
    score("server_full", SHOWN);
    menus::failure::has_failure();
    EXPECT_THAT(reconnect_records(), ElementsAre(record("has_failure", "server full")));
    // The first click cancels the dialog and the second is the back button of the server list, the
    // same point used when the list is stuck.
    EXPECT_THAT(posted_clicks(), ElementsAre(point(1426, 970), point(230, 1180)));
    EXPECT_TRUE(cursor_moves().empty());
    // The score is fixed, so the dialog never goes and the close-wait runs to its limit. In a game
    // that closes it promptly the call is shorter.
    EXPECT_NEAR(total_sleep(), 3.0, 1e-9);  // the full 2 s close-wait, then 1 s
}

TEST_F(RejoinMenus, NoSessionsIsLeftWithTheRealCursor) {
    score("no_session", SHOWN);
    menus::failure::has_failure();
    EXPECT_THAT(reconnect_records(), ElementsAre(record("has_failure", "no sessions found")));
    // Two plain waits of a second. There is no wait for the dialog to close, although its template
    // stays visible here.
    EXPECT_THAT(sleeps(), ElementsAre(1.0, 1.0));
    EXPECT_TRUE(posted_clicks().empty());
    // The same back button as for a full server, but reached by moving and pressing the real
    // cursor, so no click message is posted.
    EXPECT_THAT(cursor_moves(), ElementsAre(point(230, 1180)));
    EXPECT_EQ(cursor_presses(), 1);
}

TEST_F(RejoinMenus, TheRedDialogIsPressedWithTheRealCursorAt1080) {
    use_size(1920, 1080);
    score("red_fail", SHOWN);
    menus::failure::has_failure();
    EXPECT_THAT(reconnect_records(), ElementsAre(record("has_failure", "red fail")));
    EXPECT_TRUE(posted_clicks().empty());
    // Positions shrink with the height, here by 1080 / 1440 = 0.75, and fractions are cut: the
    // back button at 230, 1180 becomes 172 (from 172.5) and 885.
    EXPECT_THAT(cursor_moves(), ElementsAre(point(952, 660), point(172, 885)));
    EXPECT_EQ(cursor_presses(), 2);
}

// The dialogs are separate checks and not alternatives: handling one does not end the call, so a
// second dialog is dealt with in the same round.
TEST_F(RejoinMenus, OneCallHandlesEveryDialogItFindsInOrder) {
    score("connection_failed", SHOWN);
    score("server_full", SHOWN);
    menus::failure::has_failure();
    EXPECT_THAT(reconnect_messages(),
                ElementsAre("connection failed dialog - cancelling and retrying the join", "server full"));
    EXPECT_THAT(posted_clicks(), ElementsAre(point(1426, 970), point(1426, 970), point(230, 1180)));

    dudezlogs::clear_captured_records();
    desk->clear_events();
    // The first two scores are still set, so all four dialogs now show, which makes four records.
    score("red_fail", SHOWN);
    score("no_session", SHOWN);
    menus::failure::has_failure();
    EXPECT_EQ(reconnect_messages().size(), 4u);
    // Server full takes 3 s and no session 2 s, as tested above, which leaves 7 s for the other
    // two. The total bounds how long this call can hold up a round.
    EXPECT_NEAR(total_sleep(), 12.0, 1e-9);  // the longest call
}

// --- server list and required-mods dialog ---

TEST_F(RejoinMenus, TheModsDialogOverTheListIsWaitedOnThenJoinedByItsOwnModule) {
    score("multiplayer", SHOWN);
    score("req_mods", SHOWN);
    menus::multiplayer_menu::join_server("2154");
    EXPECT_THAT(reconnect_records(), ElementsAre(record("join_server", "mod menu open waiting")));
    // join_server() gives way to the dialog: it logs and returns without a click or a wait,
    // leaving the dialog to mod_menu_join().
    EXPECT_TRUE(desk->events().empty());

    menus::mod_menu::mod_menu_join();
    // The records were not cleared in between, so the line from join_server() is still the first
    // of the two.
    EXPECT_THAT(reconnect_records(), ElementsAre(record("join_server", "mod menu open waiting"),
                                                 record("mod_menu_join", "mod menu click")));
    EXPECT_THAT(posted_clicks(), ElementsAre(point(700, 1250)));
    EXPECT_EQ(sleeps().size(), 10u);
    // A round spent on the mods dialog does not count towards the stuck limit.
    EXPECT_EQ(menus::multiplayer_menu::rounds_without_join(), 0);
}

TEST_F(RejoinMenus, AJoinRoundSearchesSelectsTheFirstRowAndJoins) {
    score("multiplayer", SHOWN);
    score("join_button", 0.76);
    // One short of the limit of 8. If this round were counted as one without a join, the routine
    // would back out of the list; finding the button must set the counter to 0 instead.
    menus::multiplayer_menu::testing::set_rounds_without_join(7);
    menus::multiplayer_menu::join_server("2154");

    EXPECT_THAT(reconnect_records(), ElementsAre(record("join_server", "joining server")));
    EXPECT_THAT(cursor_moves(), ElementsAre(point(2230, 260)));
    // Two clicks on the search field, one on the first row and one on the Join button. The real
    // cursor is moved to the search field alone; the clicks themselves are posted.
    EXPECT_THAT(posted_clicks(), ElementsAre(point(2230, 260), point(2230, 260), point(2230, 438), point(2230, 1260)));
    std::u32string typed;
    for (const auto& key : posted_keys()) typed += static_cast<char32_t>(key.wparam);
    EXPECT_EQ(typed, U"2154");
    EXPECT_EQ(desk->events_of(fake::event_kind::send_message_timeout).size(), 4u);  // Ctrl+A
    // The three pauses of 0.1 s belong to Ctrl+A, which selects the old search text so that the
    // typed number replaces it.
    EXPECT_THAT(sleeps(), ElementsAre(0.2, 0.1, 0.1, 0.1, 0.2, 0.5, 0.5));
    EXPECT_EQ(menus::multiplayer_menu::rounds_without_join(), 0);
}

TEST_F(RejoinMenus, AnEmptyServerTextTypesNothingAndStillSelectsTheFirstRow) {
    score("multiplayer", SHOWN);
    menus::multiplayer_menu::join_server("");
    EXPECT_THAT(posted_clicks(), ElementsAre(point(2230, 260), point(2230, 260), point(2230, 438)));
    EXPECT_TRUE(posted_keys().empty());
    // Ctrl+A is sent even when there is nothing to type. The Join click is missing because its
    // button is absent in this test.
    EXPECT_EQ(desk->events_of(fake::event_kind::send_message_timeout).size(), 4u);
}

TEST_F(RejoinMenus, TheServerListNotShowingLeavesEverythingAsItIs) {
    // A round in which the list is not on screen neither adds to the counter nor resets it, so 3
    // must remain 3.
    menus::multiplayer_menu::testing::set_rounds_without_join(3);
    menus::multiplayer_menu::join_server("2154");
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(reconnect_records().empty());
    EXPECT_EQ(menus::multiplayer_menu::rounds_without_join(), 3);
}

TEST_F(RejoinMenus, EightRoundsWithoutJoinAcrossTwoRejoinsBackOutOfTheList) {
    score("multiplayer", SHOWN);
    score("join_button", 0.75);  // exactly the threshold: no Join button
    // The counter outlives the single call and adds up over rounds: 5 here, 4 ignored while the
    // list is away, then 3 more reach the limit of 8.
    for (int round = 0; round < 5; ++round) menus::multiplayer_menu::join_server("2154");
    EXPECT_EQ(menus::multiplayer_menu::rounds_without_join(), 5);

    score("multiplayer", ABSENT);  // between the two disconnects the list is not on screen
    for (int round = 0; round < 4; ++round) menus::multiplayer_menu::join_server("2154");
    EXPECT_EQ(menus::multiplayer_menu::rounds_without_join(), 5);

    score("multiplayer", SHOWN);
    dudezlogs::clear_captured_records();
    for (int round = 0; round < 3; ++round) {
        // Cleared in each round so that the last posted click belongs to the eighth. The records
        // are cleared once, before the loop, and therefore show all three rounds.
        desk->clear_events();
        menus::multiplayer_menu::join_server("2154");
    }
    EXPECT_THAT(reconnect_messages(),
                ElementsAre("joining server", "joining server", "joining server",
                            "no Join button for 8 rounds (stuck on waiting to join) - backing out of the server list "
                            "to reset it"));
    EXPECT_EQ(posted_clicks().back(), point(230, 1180));
    // Backing out starts the count again, so another 8 rounds without a join are needed before the
    // list is left once more.
    EXPECT_EQ(menus::multiplayer_menu::rounds_without_join(), 0);
}

TEST_F(RejoinMenus, AListThatClosedBeforeTheJoinCheckCountsAsARoundWithoutJoin) {
    score("join_button", SHOWN);
    // The list shows for the round's first two looks, then has gone.
    recon_utils::testing::set_score_source([](const std::string& item) -> std::optional<double> {
        if (item != "multiplayer") return ABSENT;
        // The count already includes the test being answered, so the first and second looks see
        // the list and the third does not.
        return recon_utils::testing::tests_made("multiplayer") <= 2 ? SHOWN : ABSENT;
    });
    menus::multiplayer_menu::join_server("2154");
    EXPECT_EQ(menus::multiplayer_menu::rounds_without_join(), 1);
    // The button was set to show, yet it is not looked for once the list has gone: the round ends
    // as one without a join, after the click on the first row.
    EXPECT_EQ(recon_utils::testing::tests_made("join_button"), 0);
    EXPECT_EQ(posted_clicks().back(), point(2230, 438));
}

// --- thresholds ---

// What a screen routine did: its answer, then every wait, click, pointer move, key and record.
std::string outcome_of(const std::string& answer, const std::vector<double>& waits, const std::vector<point>& clicks,
                       const std::vector<point>& moves, std::size_t keys,
                       const std::vector<std::pair<std::string, std::string>>& lines) {
    std::ostringstream out;
    out << answer << " | waits";
    // The stream prints six significant digits, so tiny rounding differences between two runs do
    // not make their texts differ.
    for (const double w : waits) out << ' ' << w;
    out << " | clicks";
    for (const auto& [x, y] : clicks) out << ' ' << x << ',' << y;
    out << " | moves";
    for (const auto& [x, y] : moves) out << ' ' << x << ',' << y;
    out << " | keys " << keys << " | records";
    for (const auto& [function, message] : lines) out << " [" << function << ": " << message << ']';
    return out.str();
}

TEST_F(RejoinMenus, EachScreenTestAtItsThreshold) {
    qv_test::game_install game_files;
    game_files.run_in(*desk);
    game_files.write_input("");
    namespace mm = menus::multiplayer_menu;
    const auto said = [](bool answer) { return std::string(answer ? "yes" : "no"); };
    // These wrappers give routines without a result the common signature of the table. Their empty
    // answer means that waits, input and records alone tell the outcomes apart.
    const std::function<std::string()> join = [] {
        mm::join_server("2154");
        return std::string();
    };
    const std::function<std::string()> start = [] {
        menus::start_menu::click_start();
        return std::string();
    };
    const std::function<std::string()> failure = [] {
        menus::failure::has_failure();
        return std::string();
    };
    const std::function<std::string()> joined = [said] { return said(menus::success::joined_server()); };
    struct row {
        const char* item;
        double threshold;
        // Other templates that must show for the routine to reach the one under test; the accept
        // button, for example, is looked for after a connection notice.
        std::vector<const char*> also_shown;
        std::function<std::string()> act;
        int plain_tests = 0;  // the item's first tests, which see it plainly: the waits for it to go
    };
    // Rows with a last number aim at the wait for a template to go. For network_failure it is 2:
    // the open check and the notice's own probe see it plainly, and the varied score is first used
    // in the wait.
    const std::vector<row> rows = {
        {"req_mods", 0.7, {}, [] {
             menus::mod_menu::mod_menu_join();
             return std::string();
         }},
        {"req_mods", 0.7, {}, [] {
             menus::mod_menu::mod_menu_join();
             return std::string();
         }, 1},
        {"req_mods", 0.7, {"multiplayer"}, join},
        {"multiplayer", 0.7, {"join_button"}, join},
        {"join_button", 0.75, {"multiplayer"}, join},
        {"multiplayer", 0.7, {}, [] {
             mm::exit_menu();
             return std::string();
         }},
        {"multiplayer", 0.7, {}, [] {
             mm::exit_menu();
             return std::string();
         }, 1},
        {"join_game", 0.55, {}, [said] { return said(menus::join_game_menu::is_open()); }},
        {"join_last_session", 0.7, {}, start},
        {"join_last_session", 0.7, {}, start, 1},
        {"connection_timeout", 0.7, {}, start},
        {"accept", 0.7, {"connection_timeout"}, start},
        {"network_failure", 0.7, {}, start},
        {"network_failure", 0.7, {}, start, 2},
        {"connection_failed", 0.7, {}, failure},
        {"connection_failed", 0.7, {}, failure, 1},
        {"server_full", 0.7, {}, failure},
        {"server_full", 0.7, {}, failure, 1},
        {"red_fail", 0.7, {}, failure},
        {"red_fail", 0.7, {}, failure, 1},
        {"no_session", 0.7, {}, failure},
        {"beds_title", 0.7, {}, joined},
        {"download", 0.7, {}, joined},
        {"tribelog_check", 0.8, {}, joined},
    };
    for (const auto& r : rows) {
        const auto run = [&](double score) {
            desk->clear_events();
            dudezlogs::clear_captured_records();
            // Without this, rounds without a join would add up over the runs and the eighth would
            // back out of the list, changing an outcome that should depend on the score alone.
            mm::testing::set_rounds_without_join(0);
            recon_utils::testing::clear_scores();
            int tests = 0;
            recon_utils::testing::set_score_source([&](const std::string& item) {
                if (item != r.item) return std::optional<double>(ABSENT);
                // The count starts at 0 in every run: with plain_tests at 1, the first test
                // returns SHOWN and the later ones the score under test.
                return std::optional<double>(tests++ < r.plain_tests ? SHOWN : score);
            });
            for (const char* other : r.also_shown) recon_utils::testing::set_score(other, SHOWN);
            const std::string answer = r.act();
            return outcome_of(answer, sleeps(), posted_clicks(), cursor_moves(), posted_keys().size(),
                              reconnect_records());
        };
        SCOPED_TRACE(std::string(r.item) + " at " + std::to_string(r.threshold) + " after " +
                     std::to_string(r.plain_tests) + " plain tests");
        const std::string shown = run(SHOWN);
        const std::string absent = run(ABSENT);
        // If both references are the same, the comparisons below would pass at any threshold. The
        // row is reported as a failure instead of passing without checking anything.
        if (shown == absent) {
            ADD_FAILURE() << "the routine does the same whether it shows or not";
            continue;
        }
        // For a threshold of 0.7 these runs use 0.71 and 0.69. The exact value is not tried here;
        // single tests above cover it for some of the templates.
        EXPECT_EQ(run(r.threshold + 0.01), shown);
        EXPECT_EQ(run(r.threshold - 0.01), absent);
    }
}

}  // namespace
}  // namespace rejoin_test
