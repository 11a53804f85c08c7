/*
 * Drives the console code through a scripted desktop and game: a command is stored on the
 * clipboard, pasted, submitted with Enter, and for "ccc" the answer is read back from the
 * clipboard and checked. The fixture flattens desktop events into one ordered list, so tests can
 * pin the exact sequence of keys, waits and clipboard use. The last command is shared state that
 * decides between pasting and recalling, and it may change only after text has really gone in.
 * Separate tests fail the clipboard at each stage, since a failed store is retried while a failed
 * read or clear is thrown.
 */
#include <clocale>
#include <locale>

#include "scripted_game.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;

TEST(PositionLine, ValidityByShape) {
    struct row {
        const char* text;
        bool valid;
        const char* shape;  // the log's description of a rejected line
    };
    // A line is valid when its first five whitespace-separated fields are finite decimal numbers;
    // later fields may be anything. A value too small to represent, such as 1e-400, passes, while
    // 1e999 overflows and is rejected, as are nan, inf, hex and digit separators. The field count
    // is tested first: "ccc" is reported as one field, not as a bad number. Field indexes in the
    // messages start at 0.
    const row rows[] = {
        {"12.5 -300 4e2 90.0 -15.25", true, ""},
        {"1 2 3 4 5 word another", true, ""},
        {"  1 2 3 4 5 \n", true, ""},
        {"1\t2\r\n3  4\n5", true, ""},
        {"+1 2 3 +4 5", true, ""},
        {".5 5. 1E5 -0 +.5e-3", true, ""},
        {"1 2 3 4 1e-400", true, ""},
        {"1 2 3 4", false, "4 fields, fewer than 5"},
        {"ccc", false, "1 field, fewer than 5"},
        {"", false, "empty text"},
        {"   \n", false, "0 fields, fewer than 5"},
        {"12,5 1 2 3 4", false, "5 fields, field 0 (X) is not a number"},
        {"1 2 3 nan 5", false, "5 fields, field 3 (yaw) is not a number"},
        {"1 2 3 4 inf", false, "5 fields, field 4 (pitch) is not a number"},
        {"1 2 infinity 4 5", false, "5 fields, field 2 (Z) is not a number"},
        {"1 1e999 3 4 5", false, "5 fields, field 1 (Y) is not a number"},
        {"1_000 2 3 4 5", false, "5 fields, field 0 (X) is not a number"},
        {"0x10 2 3 4 5", false, "5 fields, field 0 (X) is not a number"},
        {"1 2 3 4e 5", false, "5 fields, field 3 (yaw) is not a number"},
        {"1 2 3 . 5", false, "5 fields, field 3 (yaw) is not a number"},
        {"1 2 3 --4 5", false, "5 fields, field 3 (yaw) is not a number"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(console::_looks_like_ccc_data(r.text), r.valid) << '"' << r.text << '"';
        // An accepted line has no problem to report, so the missing value becomes the empty shape
        // used in the valid rows.
        EXPECT_EQ(console::ccc_shape_problem(r.text).value_or(""), r.shape) << '"' << r.text << '"';
    }
    EXPECT_THAT(console::split_fields("  1 2 3 4 5 word another \n"),
                ElementsAre("1", "2", "3", "4", "5", "word", "another"));
}

// A decimal comma for C++ streams, whether or not the machine has such a C locale installed.
struct comma_numpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(PositionLine, ReadTheSameUnderACommaLocale) {
    // The new locale takes ownership of the facet, so nothing here deletes it. The call returns
    // the previous global locale, which is kept for restoring.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct));
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        // A name that is not installed returns null and changes nothing, so the loop tries the
        // next one. If none is installed, only the C++ side uses the comma.
        if (std::setlocale(LC_ALL, name) != nullptr) break;  // the C side too, where installed
    }
    // Both results are stored first and checked only after the two locales are restored, so the
    // assertions and later tests run without the comma. The point must still parse and the comma
    // must still fail.
    const bool valid = console::_looks_like_ccc_data("12.5 -300 4e2 90.0 -15.25");
    const bool comma = console::_looks_like_ccc_data("12,5 -300 4e2 90,0 -15,25");
    std::setlocale(LC_ALL, "C");
    std::locale::global(before);
    EXPECT_TRUE(valid);
    EXPECT_FALSE(comma);
}

class Console : public game_fixture {
protected:
    // Every input call, sleep and clipboard use since the last clear, in a short form.
    std::vector<std::string> trace() const {
        std::vector<std::string> out;
        for (const auto& e : desk->events()) {
            switch (e.kind) {
                case event_kind::post_message:
                    // Posted messages carry their target window. One sent to another window gets a
                    // suffix, so it cannot match an expected entry by accident.
                    out.push_back((e.msg == platform::WM_KEYDOWN ? "down " : e.msg == platform::WM_KEYUP ? "up " : "msg ") +
                                  std::to_string(e.wparam) + (e.hwnd == window ? "" : " elsewhere"));
                    break;
                case event_kind::key_event:
                    // Raw key events name no window; they go to whatever has the focus. The
                    // separate prefix keeps them apart from posted keys in the expected lists.
                    out.push_back(std::string((e.flags & platform::KEYEVENTF_KEYUP) ? "raw up " : "raw down ") +
                                  std::to_string(e.vk));
                    break;
                case event_kind::sleep: out.push_back("sleep " + common_text(e.seconds)); break;
                case event_kind::set_clipboard: out.push_back("clipboard set " + e.text); break;
                case event_kind::read_clipboard: out.push_back("clipboard read " + e.text); break;
                case event_kind::empty_clipboard: out.push_back("clipboard empty"); break;
                case event_kind::set_foreground: out.push_back(e.hwnd == window ? "foreground game" : "foreground other"); break;
                // Event kinds not listed above are dropped, so a trace says nothing about them.
                default: break;
            }
        }
        return out;
    }
    std::vector<std::string> clipboard_errors() const {
        std::vector<std::string> out;
        for (const auto& line : printed) {
            if (line.starts_with("Clipboard error")) out.push_back(line);
        }
        return out;
    }
    static std::string common_text(double seconds) {
        char buffer[32];
        // Six significant digits hide binary rounding: 0.1 times 3 prints as 0.3, which lets the
        // expected lists use plain text.
        std::snprintf(buffer, sizeof buffer, "%g", seconds);
        return buffer;
    }
};

TEST_F(Console, OneCommandGoesInWithTheseKeysAndWaits) {
    ASSERT_TRUE(console::console_write("reconnect"));
    // The order matters. The text is stored before the game is brought to the front, so a failed
    // store leaves the focus alone, and the game is in front before the raw Ctrl+V (17 and 86),
    // which would otherwise land in another window. Enter (13) is posted to the game window 0.1 s
    // after the paste.
    const std::vector<std::string> expected{
        "down 192", "sleep 0.05", "up 192",  // the console opens at once: no poll wait
        "clipboard set reconnect", "raw down 18", "raw up 18", "foreground game",
        "raw down 17", "raw down 86", "sleep 0.05", "raw up 86", "raw up 17",
        "sleep 0.1", "down 13", "sleep 0.05", "up 13",
        "sleep 0.1",
    };
    EXPECT_EQ(trace(), expected);
    EXPECT_EQ(game.submitted, std::vector<std::string>{"reconnect"});
    EXPECT_EQ(console::last_command, "reconnect");
    EXPECT_EQ(game.console, bar::closed);
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "enter_data"), ElementsAre("using clipboard to put reconnect into the console"));
}

TEST_F(Console, OpensOnTheThirdPressOrGivesUpWithoutTyping) {
    // The bar appears on the third press, the last one allowed, so success on the final try must
    // not log an error.
    game.presses_to_open = 3;
    ASSERT_TRUE(console::console_write("reconnect"));
    EXPECT_EQ(journal_of({"ConsoleKeys"}).size(), 3u);
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
    EXPECT_EQ(game.submitted, std::vector<std::string>{"reconnect"});

    game.journal.clear();
    // Zero means the bar never appears.
    game.presses_to_open = 0;
    // A marker value: if the failed write touched the last command, a later call could recall text
    // that was never entered.
    console::last_command = "before";
    desk->clear_events();
    EXPECT_FALSE(console::console_write("cheat fly"));
    EXPECT_EQ(journal_of({"ConsoleKeys", "Enter", "Ctrl+V"}),
              (std::vector<std::string>{"ConsoleKeys", "ConsoleKeys", "ConsoleKeys"}));
    EXPECT_TRUE(desk->events_of(event_kind::set_clipboard).empty());
    EXPECT_EQ(console::last_command, "before");
    EXPECT_THAT(messages(logs::ERROR_LEVEL), ElementsAre("console didnt open after 3 attempts unable to input cheat fly"));
    // each press polls for up to 1 s
    EXPECT_NEAR(desk->slept(), 3 * (0.05 + 1.0), 1e-9);
}

TEST_F(Console, UpArrowRecallsOnlyARepeatedCommand) {
    game.console = bar::bottom;
    ASSERT_TRUE(console::enter_data("ccc", true));  // not typed before: pasted
    // The bar is closed and set open again so that the second call starts from a fresh line, with
    // only the remembered command carried over.
    console::close_console(false);
    game.console = bar::bottom;
    desk->clear_events();
    game.journal.clear();
    // Recall needs both the flag and a last command equal to the new one. Then the up arrow (38)
    // replaces the whole clipboard and focus sequence, so the trace holds just its two key events.
    ASSERT_TRUE(console::enter_data("ccc", true));
    EXPECT_EQ(trace(), (std::vector<std::string>{"raw down 38", "raw up 38"}));
    EXPECT_EQ(game.input_line, "ccc");
    EXPECT_EQ(console::last_command, "ccc");
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "enter_data").back(), "using uparrow to put ccc into the console");

    desk->clear_events();
    // The last command is still "ccc" here, so only the missing flag makes this call paste.
    ASSERT_TRUE(console::enter_data("ccc"));  // the default pastes every time
    EXPECT_EQ(desk->events_of(event_kind::set_clipboard).size(), 1u);
    EXPECT_TRUE(desk->events_of(event_kind::set_foreground).size() == 1u);
}

TEST_F(Console, AClipboardThatWillNotOpenPastesNothing) {
    game.console = bar::bottom;
    game.input_line.clear();
    console::last_command = "ccc";
    // Foreign text is on the clipboard on purpose. A Ctrl+V sent after the failed store would
    // paste it into the game console, so the test demands no key event at all.
    desk->put_clipboard("rm -rf / left by another program");
    desk->set_clipboard_fails(true);
    desk->clear_events();
    EXPECT_FALSE(console::enter_data("reconnect"));
    EXPECT_THAT(clipboard_errors(), ElementsAre("Clipboard error: the clipboard could not be opened to store the text"));
    EXPECT_TRUE(desk->events_of(event_kind::key_event).empty());
    EXPECT_TRUE(desk->events_of(event_kind::set_foreground).empty());
    // The earlier command stays remembered, because "reconnect" never reached the input line.
    EXPECT_EQ(console::last_command, "ccc");

    // console_write neither pastes nor submits
    EXPECT_FALSE(console::console_write("reconnect"));
    EXPECT_TRUE(journal_of({"Enter", "Ctrl+V"}).empty());
    EXPECT_TRUE(game.submitted.empty());
    EXPECT_EQ(console::last_command, "ccc");
}

TEST_F(Console, TheMiddleBarTakesTwoEntersApartByTheLag) {
    use_settings({{"lag_offset", 2.0}});
    game.console = bar::middle;
    game.input_line = "ccc";
    console::close_console(true);
    // Each 0.2 s wait is 0.1 s times the lag of 2.0, while the 0.05 s key hold does not scale. Two
    // Enters leave a single "ccc" submitted and the bar closed, so only one of them submits the
    // line.
    EXPECT_EQ(trace(), (std::vector<std::string>{"sleep 0.2", "down 13", "sleep 0.05", "up 13", "sleep 0.2", "down 13",
                                                 "sleep 0.05", "up 13"}));
    EXPECT_THAT(messages(logs::WARNING_LEVEL),
                ElementsAre("middle console open if this is happening alot something should be changed"));
    EXPECT_EQ(game.console, bar::closed);
    EXPECT_EQ(game.submitted, std::vector<std::string>{"ccc"});
}

TEST_F(Console, AMiddleBarCommandIsSubmittedAndClosed) {
    // The same two Enters must come out when console_write itself opened the bar, and the command
    // must still be submitted once.
    game.opens_as = bar::middle;
    ASSERT_TRUE(console::console_write("reconnect"));
    EXPECT_EQ(journal_of({"Enter"}).size(), 2u);
    EXPECT_EQ(game.console, bar::closed);
    EXPECT_EQ(game.submitted, std::vector<std::string>{"reconnect"});
}

TEST_F(Console, ReadsThePositionLine) {
    player_state::human.crouched = true;
    game.ccc_lines.push_back("12.5 -300 4e2 90.0 -15.25");
    const auto fields = console::console_ccc();
    ASSERT_TRUE(fields.has_value());
    // The fields come back as text, so "4e2" is not turned into 400 and the caller does its own
    // conversion.
    EXPECT_THAT(*fields, ElementsAre("12.5", "-300", "4e2", "90.0", "-15.25"));
    EXPECT_EQ(console::last_command, "ccc");
    // The clipboard is emptied after the read, so a later attempt cannot take this answer for a
    // new one.
    EXPECT_FALSE(desk->clipboard_holds_text());
    EXPECT_FALSE(player_state::human.crouched);  // the reset's Run stood it up
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "console_ccc"), ElementsAre("trying to get ccc data 1 / 6"));
    // the screen reset comes first, then the console
    EXPECT_EQ(journal_of({"player_inventory", "teleporter", "tribelog", "bed", "Run", "ConsoleKeys", "Ctrl+V", "Enter"}),
              (std::vector<std::string>{"player_inventory.close", "teleporter.close", "tribelog.close", "bed.is_open",
                                        "Run", "ConsoleKeys", "Ctrl+V", "Enter"}));
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
}

TEST_F(Console, WaitsBeforeTypingOnOfficialServersOnly) {
    use_settings({{"singleplayer", false}, {"lag_offset", 3.0}});
    game.console = bar::bottom;
    game.ccc_lines.push_back("1 2 3 4 5");
    ASSERT_TRUE(console::console_ccc().has_value());
    const auto official = trace();
    const auto run = std::find(official.begin(), official.end(), "clipboard set ccc");
    // Guards the step back on the next line: there must be an entry before the paste to look at.
    ASSERT_NE(run, official.begin());
    // 0.1 s times the lag of 3.0, placed directly before the text is stored.
    EXPECT_EQ(*(run - 1), "sleep 0.3");

    use_settings({{"singleplayer", true}});
    game.console = bar::bottom;
    game.ccc_lines.push_back("1 2 3 4 5");
    desk->clear_events();
    ASSERT_TRUE(console::console_ccc().has_value());
    const auto single = trace();
    const auto typed = std::find(single.begin(), single.end(), "clipboard set ccc");
    ASSERT_NE(typed, single.begin());
    EXPECT_NE(*(typed - 1), "sleep 0.3");
}

TEST_F(Console, PositionReadAttempts) {
    struct row {
        const char* what;
        // One entry is used for each submitted command. An empty optional means the command goes
        // through but no answer arrives on the clipboard.
        std::vector<std::optional<std::string>> answers;  // per submitted ccc
        bool found;
        int typed_ccc;
        int warnings;
    };
    const std::optional<std::string> nothing;
    // Warnings count the attempts that gave no usable line. In the second row five answers fail
    // (too few fields, no answer, or a fifth field that is not a number) and the sixth succeeds:
    // six commands, five warnings and no error.
    const std::vector<row> rows = {
        {"first", {"1 2 3 4 5"}, true, 1, 0},
        {"sixth", {"x", nothing, "1 2", "1 2 3 4 x", nothing, "9 8 7 6 5 4"}, true, 6, 5},
        {"never", {}, false, 6, 6},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Log, submissions and bar are reset for each row, as the counts below are totals. The
        // check after the loop therefore sees only the records of the last row.
        logs::clear_captured_records();
        game.submitted.clear();
        game.console = bar::closed;
        game.ccc_lines.assign(r.answers.begin(), r.answers.end());
        const auto fields = console::console_ccc();
        EXPECT_EQ(fields.has_value(), r.found);
        EXPECT_EQ(game.submitted, std::vector<std::string>(r.typed_ccc, "ccc"));
        EXPECT_EQ(messages(logs::WARNING_LEVEL, "console_ccc").size(), static_cast<std::size_t>(r.warnings));
        const auto errors = messages(logs::ERROR_LEVEL);
        if (r.found) {
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_THAT(errors, ElementsAre("CCC is still returning NONE after 6 attempts"));
        }
    }
    // The sixth attempt went through console_write, which waits once more at its end.
    EXPECT_EQ(messages(logs::DEBUG_LEVEL, "console_ccc").back(), "trying to get ccc data 6 / 6");
}

TEST_F(Console, ARejectedLineIsLoggedByItsShapeOnly) {
    game.ccc_lines = {"my password hunter2", "1 2 3 4 5"};
    ASSERT_TRUE(console::console_ccc().has_value());
    const auto warnings = messages(logs::WARNING_LEVEL, "console_ccc");
    EXPECT_THAT(warnings, ElementsAre("ccc data failed validation, discarding and retrying: 3 fields, fewer than 5"));
    // The clipboard may hold private text that the game did not put there, so the rejected content
    // must not show up in the log at whatever level.
    for (const auto& r : logs::captured_records()) EXPECT_EQ(r.message.find("hunter2"), std::string::npos) << r.message;
    // the rejected attempt pressed the console key once and waited 0.3 s
    // open, then once after the rejection (which the game takes as opening it again)
    EXPECT_EQ(journal_of({"ConsoleKeys"}).size(), 2u);
}

TEST_F(Console, AStoreFailureEndsOnlyThatAttempt) {
    game.ccc_lines = {"1 2 3 4 5"};
    desk->put_clipboard("someone's text");
    // Each entry answers one clipboard opening in turn, and true makes it fail. The first attempt
    // ends at the store; the second stores, submits and reads, which is why there is one
    // submission and one read for two attempt lines.
    desk->script_clipboard_opens({true});  // the first paste cannot store "ccc"
    const auto fields = console::console_ccc();
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(game.submitted, std::vector<std::string>{"ccc"});  // nothing was submitted for the first attempt
    EXPECT_EQ(desk->events_of(event_kind::read_clipboard).size(), 1u);
    EXPECT_THAT(clipboard_errors(), ElementsAre("Clipboard error: the clipboard could not be opened to store the text"));
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "console_ccc"),
                ElementsAre("trying to get ccc data 1 / 6", "trying to get ccc data 2 / 6"));
}

TEST_F(Console, AFailedReadReachesTheCaller) {
    game.ccc_lines = {"1 2 3 4 5"};
    // A successful attempt opens the clipboard to store, to read and to empty, in that order, so
    // the position of true selects the step that fails. Unlike a failed store, the latter two
    // leave console_ccc as an exception and are not retried.
    desk->script_clipboard_opens({false, true});  // stored, then cannot be read
    EXPECT_THROW(console::console_ccc(), console::clipboard_error);
    desk->script_clipboard_opens({false, false, true});  // read, then cannot be emptied
    // The first call already submitted its command and used up its answer, so a new one is queued.
    game.ccc_lines = {"1 2 3 4 5"};
    EXPECT_THROW(console::console_ccc(), console::clipboard_error);
}

TEST_F(Console, AConsoleThatNeverOpensEndsEveryAttempt) {
    game.presses_to_open = 0;
    EXPECT_FALSE(console::console_ccc(2).has_value());
    // Each attempt logs its own failure to open and the summary follows once. These errors lack
    // the "unable to input" ending that console_write adds, so neither of the two attempts went
    // through it.
    EXPECT_THAT(messages(logs::ERROR_LEVEL),
                ElementsAre("console didnt open after 3 attempts", "console didnt open after 3 attempts",
                            "CCC is still returning NONE after 2 attempts"));
    EXPECT_TRUE(desk->events_of(event_kind::set_clipboard).empty());
    // With a limit of zero nothing is tried, yet the summary error is still logged and the result
    // is empty.
    EXPECT_FALSE(console::console_ccc(0).has_value());
    EXPECT_EQ(messages(logs::ERROR_LEVEL).back(), "CCC is still returning NONE after 0 attempts");
}

}  // namespace
}  // namespace game_test
