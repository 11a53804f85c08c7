/*
 * Checks how the game's folder is found from the running process and how settings and key bindings
 * are read from its two configuration files. The folder is taken from the executable's path and
 * kept once found; the files are looked up below it. Failures differ by kind: no running game is
 * always an error, a missing settings file is an error, but a missing input.ini or binding gives
 * the asked name back. Each test writes its own files into a temporary game folder and registers
 * the process by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixture.hpp"

namespace {

namespace local_player = source::utility::local_player;

class GameFiles : public qv_test::window_and_input_test {
protected:
    qv_test::game_install game;

    // Turns a call into its error text, so that rows can compare messages. Use the "(no failure)"
    // text to test for success; exceptions not derived from std::exception pass through.
    std::string failure_of(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no failure)";
    }
};

const std::string not_running = "ARK Survival Ascended is not running, cannot locate game files.";
const std::string fix_suffix = " PLEASE OPEN UP ARK TO FIX THIS ERROR THEN RESTART THE SCRIPT";

TEST_F(GameFiles, GameRootIsFourFoldersAboveTheExecutableAndIsKept) {
    game.run_in(*desk);
    EXPECT_EQ(local_player::get_base_path(), game.root());
    // The line is printed when the process table is searched. Its count therefore tells a search
    // from a kept result, and stays at one to the end of this test.
    EXPECT_EQ(printed, std::vector<std::string>{"finding path now "});
    desk->remove_process(777);  // the game ends: the root stays for the run
    EXPECT_EQ(local_player::get_base_path(), game.root());
    EXPECT_EQ(local_player::config_folder(), game.config());
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(GameFiles, ProcessNameMatchesExactlyAndTheFirstOneWins) {
    // Comes first in the table but differs in case, so it is skipped. Of the two exact names, the
    // earlier one is taken.
    desk->add_process({10, "arkascended.exe", "/elsewhere/a/b/c/arkascended.exe"});
    game.run_in(*desk, 20);
    desk->add_process({30, "ArkAscended.exe", "/second/a/b/c/ArkAscended.exe"});
    EXPECT_EQ(local_player::path("ArkAscended.exe"), game.executable());
    EXPECT_EQ(local_player::path("Other.exe"), std::nullopt);
    // path() searches on each call, so there are two lines even though the second call found
    // nothing.
    EXPECT_EQ(printed, (std::vector<std::string>{"finding path now ", "finding path now "}));
}

TEST_F(GameFiles, GameNotRunningPrintsTheCauseAndFailsUntilItRuns) {
    try {
        local_player::get_base_path();
        FAIL();
    } catch (const local_player::game_files_error& e) {
        EXPECT_EQ(std::string(e.what()), not_running);
        try {
            // Does nothing when no exception is nested, so reaching the next line means that the
            // cause was lost.
            std::rethrow_if_nested(e);
            FAIL() << "the cause is nested";
        } catch (const std::runtime_error& cause) {
            EXPECT_EQ(std::string(cause.what()), "no running process is named ArkAscended.exe");
        }
    }
    // The user sees the cause with the advice added, while the caller gets the general message
    // with the cause nested inside.
    EXPECT_EQ(printed, (std::vector<std::string>{"finding path now ",
                                                 "no running process is named ArkAscended.exe" + fix_suffix}));
    // Nothing was cached: the game started later is found by the next call.
    game.run_in(*desk);
    EXPECT_EQ(local_player::get_base_path(), game.root());
    EXPECT_EQ(printed.size(), 3u);
}

TEST_F(GameFiles, UnreadableOrShortExecutablePathsFail) {
    struct row {
        const char* what;
        platform::process_info process;
    };
    // Four parents are needed. "/b/c/ArkAscended.exe" has only /b/c, /b and /, and
    // "a/b/c/ArkAscended.exe" only a/b/c, a/b and a.
    const row rows[] = {
        {"path cannot be read", {5, "ArkAscended.exe", ""}},
        {"too few folders", {5, "ArkAscended.exe", "/b/c/ArkAscended.exe"}},
        {"relative and short", {5, "ArkAscended.exe", "a/b/c/ArkAscended.exe"}},
    };
    for (const auto& r : rows) {
        // A new desktop per row keeps the process of the row before out of the table. Any kept
        // root and the printed lines are cleared as well.
        auto& d = platform::fake::install();
        local_player::testing::forget_base_path();
        printed.clear();
        d.add_process(r.process);
        EXPECT_EQ(failure_of([] { local_player::get_base_path(); }), not_running) << r.what;
        ASSERT_EQ(printed.size(), 2u) << r.what;
        EXPECT_TRUE(printed[1].ends_with(fix_suffix)) << printed[1];
    }
    auto& d = platform::fake::install();
    d.add_process({5, "ArkAscended.exe", "/a/b/c/ArkAscended.exe"});  // exactly four folders: the root is "/"
    EXPECT_EQ(local_player::get_base_path(), qv_test::fs::path("/"));
}

TEST_F(GameFiles, UserSettingsAreReadByTheirKey) {
    game.run_in(*desk);
    // The file mixes "\r\n", "\n" and "\r", each of which ends a line.
    game.write_user_settings(
        "[/Script/ShooterGame.ShooterGameUserSettings]\r\n"
        "bUseVSync=False\r\n"
        "MaxLookLeftRightSensitivity=9.0\r\n"  // a longer key holding the name comes first
        "LookLeftRightSensitivity= 1.600000\r\n"
        "LookUpDownSensitivity=3.2\n"
        "FOVMultiplier=1.250000\r"
        "Broken\n"
        "Twice=a=b\n");
    // The text after "=" comes back as it stands, leading space included. The number getters below
    // cope with that space.
    EXPECT_EQ(local_player::get_user_settings("LookLeftRightSensitivity"), " 1.600000");
    EXPECT_EQ(local_player::get_user_settings("LookUpDownSensitivity"), "3.2");
    EXPECT_EQ(local_player::get_user_settings("FOVMultiplier"), "1.250000");
    EXPECT_EQ(local_player::get_user_settings("NotThere"), std::nullopt);
    // A line needs exactly one "=". "Broken" has none and "Twice=a=b" has two, and both fail
    // instead of giving a partial value, unlike a missing key, which gives nullopt.
    EXPECT_NE(failure_of([] { local_player::get_user_settings("Broken"); }), "(no failure)");
    EXPECT_NE(failure_of([] { local_player::get_user_settings("Twice"); }), "(no failure)");
    EXPECT_DOUBLE_EQ(local_player::get_look_lr_sens(), 1.6);
    EXPECT_DOUBLE_EQ(local_player::get_look_ud_sens(), 3.2);
    EXPECT_DOUBLE_EQ(local_player::get_fov(), 1.25);
}

TEST_F(GameFiles, SettingNumbersFailWhenMissingNotNumbersZeroOrNotFinite) {
    game.run_in(*desk);
    struct row {
        const char* value;  // nullptr: no such line
        bool ok;
    };
    // Spaces around a number and a minus sign are accepted. Zero is refused however it is written,
    // and so is 1e999, which is too large for a double.
    const row rows[] = {
        {"3.200000", true}, {"  3.2  ", true}, {"-1.5", true}, {nullptr, false}, {"", false},
        {"fast", false},    {"0", false},      {"0.000", false}, {"inf", false}, {"nan", false}, {"1e999", false},
    };
    for (const auto& r : rows) {
        std::string text = "[x]\r\nFOVMultiplier=1.25\r\n";
        // The null check comes first because a null pointer must not be added to a string. An
        // empty value still writes the line, so "missing" and "empty" are separate cases.
        if (r.value) text += std::string("LookLeftRightSensitivity=") + r.value + "\r\n";
        game.write_user_settings(text);
        const std::string failure = failure_of([] { local_player::get_look_lr_sens(); });
        EXPECT_EQ(failure == "(no failure)", r.ok) << (r.value ? r.value : "(missing)") << ": " << failure;
    }
}

TEST_F(GameFiles, MissingSettingsFileNamesItsPath) {
    game.run_in(*desk);
    const std::string expected =
        "Settings file not found: " + (game.config() / "GameUserSettings.ini").string();
    EXPECT_EQ(failure_of([] { local_player::get_user_settings("FOVMultiplier"); }), expected);
    // The number getter passes the same message on, so the path is not lost on the way up.
    EXPECT_EQ(failure_of([] { local_player::get_fov(); }), expected);
}

TEST_F(GameFiles, SettingsNeedTheRunningGame) {
    // The files are on disk, but without a process there is no path that leads to them.
    game.write_reference_settings();
    EXPECT_EQ(failure_of([] { local_player::get_fov(); }), not_running);
}

TEST_F(GameFiles, UndecodableBytesAreDropped) {
    game.run_in(*desk);
    // Holds a byte that never occurs in UTF-8, a lead byte without its follower, and a three-byte
    // sequence cut short after two. Only the bad bytes may go: if the "L" after the cut sequence
    // were dropped as well, the key would no longer match.
    game.write_user_settings("FOV\xff" "Multiplier=1.5\xc3\r\nLook\xe2\x82LeftRightSensitivity=2\r\n");
    EXPECT_EQ(local_player::get_user_settings("FOVMultiplier"), "1.5");
    EXPECT_EQ(local_player::get_user_settings("LookLeftRightSensitivity"), "2");
}

TEST_F(GameFiles, KeyBindingsFromInputIni) {
    game.run_in(*desk);
    // Spaces before the word and text after the closing bracket do no harm, as the "Reload" line
    // shows. The key must stand directly before a ")".
    game.write_input(
        "[/Script/Engine.InputSettings]\r\n"
        "AxisMappings=(AxisName=\"MoveForward\",Scale=1.000000,Key=W)\r\n"
        "ActionMappings=(ActionName=\"AccessInventory\",bShift=False,bCtrl=True,bAlt=False,bCmd=False,Key=G)\r\n"
        "ActionMappings=(ActionName=\"AccessInventory\",bShift=False,bCtrl=False,bAlt=False,bCmd=False,Key=H)\r\n"
        "+ActionMappings=(ActionName=\"Crouch\",Key=X)\r\n"
        "  ActionMappings=(ActionName=\"Reload\",Key=Gamepad_FaceButton_Left)  trailing\r\n"
        "ActionMappings=(ActionName=\"DropItem\",Key=Num-0)\r\n"
        "ActionMappings=(ActionName=\"ShowMyInventory\",Key=I) \r\n"
        "ActionMappings=(ActionName=\"Jump\",Key=SpaceBar,bShift=False)\r\n"
        "ActionMappings=(ActionName=\"Run\",Key=LeftShift),Key=Q)\r\n"
        "ConsoleKeys=Tilde\r\n");
    struct row {
        const char* action;
        const char* key;
    };
    // A result equal to the action means that no binding was found. The caller then treats that
    // name as a key or action name of its own.
    const row rows[] = {
        {"AccessInventory", "G"},       // first of two lines, modifier flags not read
        {"accessinventory", "accessinventory"},  // the action's case matters
        {"Crouch", "Crouch"},           // a "+" before the word is not a binding
        {"Reload", "Gamepad_FaceButton_Left"},
        {"DropItem", "DropItem"},       // "-" is no key-name character
        {"ShowMyInventory", "I"},
        {"Jump", "Jump"},               // key not followed by ")"
        {"Run", "Q"},                   // the last key field before ")"
        {"Use", "Use"},                 // no binding line
        {"ConsoleKeys", "Tilde"},
    };
    for (const auto& r : rows) EXPECT_EQ(local_player::get_input_settings(r.action), r.key) << r.action;
}

TEST_F(GameFiles, ConsoleKeyLine) {
    game.run_in(*desk);
    game.write_input("[x]\r\nActionMappings=(ActionName=\"Use\",Key=E)\r\n");
    EXPECT_EQ(local_player::get_input_settings("ConsoleKeys"), "ConsoleKeys");
    // The first of two lines counts, and the space after "=" is kept.
    game.write_input("ConsoleKeys= F2\r\nConsoleKeys=Tilde\r\n");
    EXPECT_EQ(local_player::get_input_settings("ConsoleKeys"), " F2");
    // A second "=" is an error here as well, and not a fallback to the name.
    game.write_input("ConsoleKeys=Tilde=Tab\r\n");
    EXPECT_NE(failure_of([] { local_player::get_input_settings("ConsoleKeys"); }), "(no failure)");
}

TEST_F(GameFiles, MissingInputIniGivesTheActionBackAndIsNoticedPerCall) {
    game.run_in(*desk);
    game.write_input("ActionMappings=(ActionName=\"Use\",Key=T)\r\n");
    EXPECT_EQ(local_player::get_input_settings("Use"), "T");
    // The file is removed after a successful read, so the next answer shows that its contents are
    // not kept between calls, unlike the root folder.
    qv_test::fs::remove(game.config() / "input.ini");
    EXPECT_EQ(local_player::get_input_settings("Use"), "Use");
    EXPECT_EQ(local_player::get_input_settings("ConsoleKeys"), "ConsoleKeys");
}

TEST_F(GameFiles, BindingsNeedTheRunningGame) {
    // A missing file is tolerated, a missing game is not: the error comes before any fallback to
    // the action name.
    EXPECT_EQ(failure_of([] { local_player::get_input_settings("Use"); }), not_running);
}

}  // namespace
