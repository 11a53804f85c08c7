/*
 * Tests the camera control: windows::turn converts degrees to mouse counts, and the utils
 * functions build on it while tracking yaw and pitch in current_yaw and current_pitch. Some
 * functions first read the real angles from the game's console and correct the tracked ones. The
 * tests script the console answers, then compare the moves sent, the tracked angles, the reported
 * failures and the failure streak. Pitch grows upwards, while a positive dy looks down, so turning
 * up sends a negative dy.
 */
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "../ASA/player/scripted_game.hpp"

namespace {

namespace utils = source::utility::utils;
namespace windows = source::utility::windows;
namespace player_state = source::ASA::player::player_state;
namespace logs = source::logs::dudezlogs;
using platform::fake::event_kind;

// A camera over a running game whose console answers "ccc" with scripted position lines.
// With the unit settings one degree is exactly one count, so the counts sent read as degrees.
class Camera : public game_test::game_fixture {
protected:
    // The moves sent, as (dx, dy).
    std::vector<std::pair<int, int>> moves() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& e : desk->events_of(event_kind::send_input)) out.emplace_back(e.dx, e.dy);
        return out;
    }
    // The contexts of the critical failures reported, as "report_critical_failure: <context>".
    std::vector<std::string> reports() const {
        // Keeps what stands between the first " (" and the closing parenthesis of the message. For
        // "abc (de)" open is 3 and the size 8, so substr(5, 2) gives "de"; inner parentheses
        // survive.
        std::vector<std::string> out;
        for (const auto& m : messages(logs::ERROR_LEVEL, "report_critical_failure")) {
            const auto open = m.find(" (");
            out.push_back("report_critical_failure: " + m.substr(open + 2, m.size() - open - 3));
        }
        return out;
    }
    // The next console read cannot open the clipboard to read the line back.
    void read_fails() { desk->script_clipboard_opens({false, true}); }
};

// The range excludes -180 and includes 180, so each direction has a single value: -180 and 540
// both become 180, and 719.25 - 720 gives -0.75.
TEST_F(Camera, NormalizeYawKeepsAboveMinus180UpTo180) {
    const std::pair<double, double> rows[] = {
        {180, 180}, {-180, 180}, {540, 180}, {190, -170}, {-190, 170}, {360, 0}, {0, 0}, {-0.5, -0.5}, {719.25, -0.75},
    };
    for (const auto& [yaw, expected] : rows) EXPECT_NEAR(utils::normalize_yaw(yaw), expected, 1e-9) << yaw;
}

TEST_F(Camera, TurnAtTheReferenceSettingsCarriesTheFraction) {
    install.write_reference_settings();
    // A turn of 90 degrees is 128.6 counts here. The sums run 128.6 (sends 129, carries -0.4),
    // 128.2 (sends 128, carries 0.2) and 128.8 (sends 129, carries -0.2), so rounding errors do
    // not pile up.
    for (int i = 0; i < 3; ++i) windows::turn(90, 0);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{129, 0}, {128, 0}, {129, 0}}));
    EXPECT_NEAR(windows::turn_carry().first, -0.2, 1e-9);

    desk->clear_events();
    windows::testing::reset();
    std::vector<int> sent;
    // A quarter degree is about 0.357 counts. The sums are 0.357, 0.714 (sends 1, carries -0.286),
    // 0.071 and 0.429, so one call of the four moves the mouse.
    for (int i = 0; i < 4; ++i) {
        const auto before = desk->events_of(event_kind::send_input).size();
        windows::turn(0.25, 0);
        const auto after = desk->events_of(event_kind::send_input);
        // A call that sends nothing adds no event, and back() would then show the move of an
        // earlier call.
        sent.push_back(after.size() == before ? 0 : after.back().dx);
    }
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(Camera, TurnSendsOneRelativeMoveRecord) {
    windows::turn(-30, 12);
    const auto sent = desk->events_of(event_kind::send_input);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].input_type, 0u);
    EXPECT_EQ(sent[0].dx, -30);
    EXPECT_EQ(sent[0].dy, 12);
    EXPECT_EQ(sent[0].flags, 0x2001u);
    EXPECT_EQ(sent[0].data, 0u);
    EXPECT_EQ(sent[0].extra, 0u);
    EXPECT_EQ(sent[0].record_size, 40);
    EXPECT_DOUBLE_EQ(desk->slept(), 0.0);
}

TEST_F(Camera, ExactHalvesRoundToEvenAndTheRestIsCarried) {
    // Ties go to the even neighbour: 2.5 sends 2 and carries 0.5, 3.5 sends 4 and carries -0.5.
    // For the same reason a carry of 0.5 on its own rounds to 0.
    windows::turn(2.5, 3.5);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{2, 4}}));
    EXPECT_DOUBLE_EQ(windows::turn_carry().first, 0.5);
    EXPECT_DOUBLE_EQ(windows::turn_carry().second, -0.5);
    windows::turn(0, 0);  // a carry alone never rounds to a count here
    EXPECT_EQ(moves().size(), 1u);
    EXPECT_DOUBLE_EQ(windows::turn_carry().first, 0.5);
}

TEST_F(Camera, SettingsAreReadAtEveryTurn) {
    windows::turn(10, 10);
    install.write_user_settings(
        "LookLeftRightSensitivity=2.286222222222222\r\nLookUpDownSensitivity=4.572444444444445\r\n"
        "FOVMultiplier=1.25\r\n");  // half the left-right sensitivity: twice the counts
    windows::turn(10, 10);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{10, 10}, {20, 10}}));
}

TEST_F(Camera, AFailedSettingsReadSendsNothingAndKeepsTheCarry) {
    // Leaves a carry of 0.25 that the failing turns below must not touch: the settings are read
    // and checked before the carry changes. The cases are a missing key, a zero and a NaN.
    windows::turn(0.25, 0);
    for (const char* settings : {"LookUpDownSensitivity=3.2\r\nFOVMultiplier=1.25\r\n",
                                 "LookLeftRightSensitivity=3.2\r\nLookUpDownSensitivity=3.2\r\nFOVMultiplier=0\r\n",
                                 "LookLeftRightSensitivity=nan\r\nLookUpDownSensitivity=3.2\r\nFOVMultiplier=1\r\n"}) {
        install.write_user_settings(settings);
        EXPECT_THROW(windows::turn(90, 0), std::runtime_error) << settings;
    }
    EXPECT_TRUE(moves().empty());
    EXPECT_DOUBLE_EQ(windows::turn_carry().first, 0.25);
}

TEST_F(Camera, RelativeTurnsTrackTheYaw) {
    utils::turn_right(100);
    utils::turn_right(100);  // 200 is tracked as -160
    EXPECT_DOUBLE_EQ(utils::current_yaw, -160);
    // -160 - 30 = -190 is tracked as 170; the next call adds 20, and 190 becomes -170.
    utils::turn_left(30);
    EXPECT_DOUBLE_EQ(utils::current_yaw, 170);
    utils::turn_left(-20);  // a negative argument turns the other way
    EXPECT_DOUBLE_EQ(utils::current_yaw, -170);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{100, 0}, {100, 0}, {-30, 0}, {20, 0}}));
}

TEST_F(Camera, VerticalTurnsStopAtThePitchLimits) {
    struct row {
        double start;
        bool up;
        double request;
        int dy;  // 0: nothing sent
        double end;
    };
    // The tracked pitch stays between -80 and 87, and a request is cut to what is left: from -70,
    // 20 down becomes 10. At a limit nothing is sent. Negative requests reverse the direction and
    // are held to the same limits, so -80 with -10 down rises to -70.
    const row rows[] = {
        {0, true, 100, -87, 87},   {-70, false, 20, 10, -80}, {-80, false, 5, 0, -80}, {87, true, 1, 0, 87},
        {0, false, 30, 30, -30},   {-80, false, -10, -10, -70}, {87, true, -20, 20, 67},
    };
    for (const auto& r : rows) {
        desk->clear_events();
        utils::current_pitch = r.start;
        if (r.up) {
            utils::turn_up(r.request);
        } else {
            utils::turn_down(r.request);
        }
        const auto sent = moves();
        if (r.dy == 0) {
            EXPECT_TRUE(sent.empty()) << r.start << " " << r.request;
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], (std::pair<int, int>{0, r.dy})) << r.start << " " << r.request;
        }
        EXPECT_DOUBLE_EQ(utils::current_pitch, r.end);
    }
}

TEST_F(Camera, SetPitchTurnsWithinTheLimitsButStoresTheTarget) {
    utils::set_pitch(90);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{0, -87}}));
    EXPECT_DOUBLE_EQ(utils::current_pitch, 90);
    // Measured from the stored 90, not from the 87 degrees turned: 90 - (-10) = 100 counts down.
    utils::set_pitch(-10);
    EXPECT_EQ(moves().back(), (std::pair<int, int>{0, 100}));
    EXPECT_DOUBLE_EQ(utils::current_pitch, -10);
}

TEST_F(Camera, TurnToTakesTheShorterWayAndAppliesNoPitchLimit) {
    struct row {
        double from, to;
        int dx;  // 0: nothing sent
    };
    // 350 to 10 is 20 to the right, not 340 to the left. An exact half turn goes left from either
    // side, so the difference lies from -180 up to but not including 180, the other way round from
    // normalize_yaw.
    const row rows[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, -180}, {180, 0, -180}, {90, 90, 0}, {-170, 170, -20}};
    for (const auto& r : rows) {
        desk->clear_events();
        utils::current_yaw = r.from;
        utils::current_pitch = 0;
        utils::turn_to(r.to, 0);
        const auto sent = moves();
        if (r.dx == 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u) << r.from << " -> " << r.to;
            EXPECT_EQ(sent[0].first, r.dx) << r.from << " -> " << r.to;
        }
        EXPECT_DOUBLE_EQ(utils::current_yaw, r.to);
    }
    desk->clear_events();
    utils::current_yaw = 0;
    // Yaw and pitch go out as two moves, yaw first. The pitch move is the full 90 although turn_up
    // would stop at 87.
    utils::turn_to(200, 90);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{-160, 0}, {0, -90}}));
    EXPECT_DOUBLE_EQ(utils::current_yaw, 200);  // stored as requested
    EXPECT_DOUBLE_EQ(utils::current_pitch, 90);
    utils::turn_to(200, -85);
    EXPECT_EQ(moves().back(), (std::pair<int, int>{0, 175}));
}

TEST_F(Camera, SetYawCorrectsFromTheConsoleThenTurns) {
    // The console's 10 replaces this value before the turn, so 80 counts are sent; turning from 50
    // would send 40.
    utils::current_yaw = 50;  // the tracked yaw drifted
    console_says("10", "-3.5");
    player_state::_critical_failure_streak = 1;
    utils::set_yaw(90);
    EXPECT_EQ(ccc_reads(), 1);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{80, 0}}));
    EXPECT_DOUBLE_EQ(utils::current_yaw, 90);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(player_state::_critical_failure_streak, 0);  // reported as a recovery
    EXPECT_EQ(messages(logs::DEBUG_LEVEL, "set_yaw"), std::vector<std::string>{"setting yaw as 10.0"});
}

TEST_F(Camera, SetYawStoresTheNormalisedTarget) {
    console_says("0", "0");
    utils::set_yaw(200);
    EXPECT_DOUBLE_EQ(utils::current_yaw, -160);
    console_says("-36.85", "0");
    // Text is accepted as a target, with spaces around the number. From -36.85 to 45 is 81.85
    // degrees, which rounds to 82 counts.
    utils::set_yaw(" 45 ");
    EXPECT_EQ(messages(logs::DEBUG_LEVEL, "set_yaw").back(), "setting yaw as -36.85");
    EXPECT_EQ(moves().back(), (std::pair<int, int>{82, 0}));  // 81.85 degrees
    EXPECT_DOUBLE_EQ(utils::current_yaw, 45);
}

TEST_F(Camera, SetYawWithoutAConsoleLineTurnsFromTheTrackedYaw) {
    utils::current_yaw = 30;
    utils::set_yaw(60);  // the console answers nothing
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{30, 0}}));
    EXPECT_DOUBLE_EQ(utils::current_yaw, 60);
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].starts_with("report_critical_failure: set_yaw: console_ccc (")) << r[0];
    EXPECT_TRUE(r[0].ends_with(")"));
    EXPECT_TRUE(messages(logs::DEBUG_LEVEL, "set_yaw").empty());
}

TEST_F(Camera, SetYawReportsEveryKindOfConsoleFailure) {
    const char* lines[] = {"throw", "1 2 3", "1 2 3 east 5", "1 2 3 nan 5"};
    std::size_t expected = 0;
    // Copying into std::string makes the comparison below compare text; two const char* would
    // compare addresses.
    for (const std::string line : lines) {
        if (line == "throw") {
            game.ccc_lines.push_back("1 2 3 4 5");
            read_fails();
        } else {
            game.ccc_lines.push_back(line);
        }
        utils::set_yaw(0);
        const auto r = reports();
        ASSERT_EQ(r.size(), ++expected) << line;
        EXPECT_TRUE(r.back().starts_with("report_critical_failure: set_yaw: console_ccc (")) << r.back();
    }
}

TEST_F(Camera, SetYawWithATargetThatIsNoNumberKeepsTheConsoleYaw) {
    console_says("12.5", "0");
    // Starting at 1 makes the order visible: the good read resets the streak to 0, then the failed
    // conversion raises it to 1. Without the reset it would end at 2.
    player_state::_critical_failure_streak = 1;
    utils::set_yaw("north");
    EXPECT_TRUE(moves().empty());
    EXPECT_DOUBLE_EQ(utils::current_yaw, 12.5);
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].starts_with("report_critical_failure: set_yaw: float conversion (")) << r[0];
    EXPECT_EQ(player_state::_critical_failure_streak, 1);  // the read's recovery came first
}

TEST_F(Camera, SetYawWhoseTurnFailsReportsOnceForEachFailedStage) {
    // Without the settings file the turn itself fails. It is reported under the same label as a
    // bad target, and the tracked yaw stays at 5 because no turn took place.
    std::filesystem::remove(install.config() / "GameUserSettings.ini");  // and the console answers nothing
    utils::current_yaw = 5;
    utils::set_yaw(90);
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].starts_with("report_critical_failure: set_yaw: console_ccc ("));
    EXPECT_TRUE(r[1].starts_with("report_critical_failure: set_yaw: float conversion (Settings file not found: "))
        << r[1];
    EXPECT_DOUBLE_EQ(utils::current_yaw, 5);
}

TEST_F(Camera, SetYawUsesGivenFieldsWithoutReadingTheConsole) {
    // Field 3 is the yaw and field 4 the pitch, both as text. From -90 to 0 is 90 to the right.
    utils::set_yaw(0, utils::ccc_fields{"1", "2", "3", "-90", "0"});
    EXPECT_EQ(ccc_reads(), 0);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{90, 0}}));
}

TEST_F(Camera, YawAndPitchZeroTurnByTheConsoleAngles) {
    console_says("30", "20");
    player_state::_critical_failure_streak = 1;
    utils::yaw_zero();
    EXPECT_EQ(player_state::_critical_failure_streak, 0);
    console_says("30", "20");
    // Set again before each call, so that each function has to show its own recovery.
    player_state::_critical_failure_streak = 1;
    utils::pitch_zero();
    EXPECT_EQ(player_state::_critical_failure_streak, 0);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{-30, 0}, {0, 20}}));
    EXPECT_DOUBLE_EQ(utils::current_yaw, 0);
    EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
    EXPECT_TRUE(reports().empty());

    desk->clear_events();
    console_says("0", "-40");
    player_state::_critical_failure_streak = 1;
    utils::yaw_zero();  // a console yaw of 0 sends nothing but still counts as a recovery
    EXPECT_TRUE(moves().empty());
    EXPECT_EQ(player_state::_critical_failure_streak, 0);
}

TEST_F(Camera, PitchZeroLimitsAreTakenAgainstTheTrackedPitch) {
    utils::current_pitch = -70;  // tracked, while the console says the camera looks up 20
    console_says("0", "20");
    // The console's 20 asks for 20 down, but from the tracked -70 only 10 are left to the limit of
    // -80. Afterwards 0 is tracked.
    utils::pitch_zero();
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{0, 10}}));
    EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
}

TEST_F(Camera, ZeroingReportsBadFieldsButNotABadRead) {
    // Each function converts just the field it needs, and its report names that field: 3 for the
    // yaw, 4 for the pitch.
    game.ccc_lines.push_back("1 2 3 x");
    utils::yaw_zero();
    game.ccc_lines.push_back("1 2 3 4 x");
    utils::pitch_zero();
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].starts_with("report_critical_failure: yaw_zero: ccc_data[3] (")) << r[0];
    EXPECT_TRUE(r[1].starts_with("report_critical_failure: pitch_zero: ccc_data[4] (")) << r[1];
    game.ccc_lines.push_back("1 2 3 4 5");
    read_fails();
    EXPECT_THROW(utils::yaw_zero(), std::runtime_error);  // the read itself is not guarded
}

TEST_F(Camera, ZeroReadsTheConsoleOnce) {
    utils::current_yaw = 99;
    console_says("-45", "-10");
    utils::zero();
    EXPECT_EQ(ccc_reads(), 1);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{45, 0}, {0, -10}}));
    EXPECT_EQ(messages(logs::DEBUG_LEVEL, "zero"), std::vector<std::string>{"setting view angles back to 0"});
}

TEST_F(Camera, ZeroWithANullReadLetsEachPartReadAgain) {
    // zero reads once and gets nothing, then yaw_zero and pitch_zero each read for themselves,
    // which makes three. The two reports come from those parts; zero's own empty read is not
    // reported.
    utils::zero();  // the console answers nothing
    EXPECT_EQ(ccc_reads(), 3);
    EXPECT_EQ(reports().size(), 2u);
}

TEST_F(Camera, SetYawAndPitchZeroLevelsThePitchFirstFromOneRead) {
    console_says("100", "30");
    utils::set_yaw_and_pitch_zero(120);
    EXPECT_EQ(ccc_reads(), 1);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{0, 30}, {20, 0}}));
    EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
    EXPECT_DOUBLE_EQ(utils::current_yaw, 120);
}

TEST_F(Camera, GetYawPitchReturnsTheTextsAndTracksTheNumbers) {
    console_says("-36.85", "12.50");
    EXPECT_EQ(utils::get_yaw_pitch(), (std::pair<std::string, std::string>{"-36.85", "12.50"}));
    EXPECT_DOUBLE_EQ(utils::current_yaw, -36.85);
    EXPECT_DOUBLE_EQ(utils::current_pitch, 12.5);
    EXPECT_TRUE(moves().empty());
}

TEST_F(Camera, GetYawPitchWithoutALineFailsBeforeAnythingChanges) {
    utils::current_yaw = 7;
    utils::current_pitch = 8;
    EXPECT_THROW(utils::get_yaw_pitch(), std::runtime_error);  // the console answers nothing
    // The yaw of 4 is fine, but the infinite pitch is refused. Both fields are checked before
    // either is stored, so the tracked yaw stays at 7 as well.
    game.ccc_lines.push_back("1 2 3 4 inf");
    EXPECT_THROW(utils::get_yaw_pitch(), std::runtime_error);
    EXPECT_DOUBLE_EQ(utils::current_yaw, 7);
    EXPECT_DOUBLE_EQ(utils::current_pitch, 8);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Camera, TurnsOfNoFiniteSizeAreRefused) {
    EXPECT_THROW(utils::turn_to(0, std::nan("")), std::out_of_range);
    // A count this large does not fit an int, and converting it would be undefined behaviour, so
    // the range is checked before anything is sent or carried.
    EXPECT_THROW(windows::turn(1e300, 0), std::out_of_range);
    EXPECT_TRUE(moves().empty());
    EXPECT_DOUBLE_EQ(windows::turn_carry().first, 0);
}

}  // namespace
