// The package's load (its log file, its own window lookup, wait and geometry, its handle) and
// its input, aimed at its own handle.
#include "rejoin_fixture.hpp"
#include "source/join_sim/source/logs/logger.hpp"
#include "source/join_sim/source/utility/utils.hpp"
#include "source/join_sim/source/utility/w_handle.hpp"
#include "utility/fixture.hpp"

namespace rejoin_test {
namespace {

using ::testing::ElementsAre;
namespace rejoin_utils = source::join_sim::source::utility::utils;
namespace rejoin_logger = source::join_sim::source::logs::logger;

// Compared whole with the printed line, so the size, the wording and the folder path must match
// character for character; the adjacent literals join into one string without a line break.
constexpr const char* CUSTOM_NOTICE_3440 =
    "3440x1440 دقة مخصّصة - إعادة الانضمام (join_sim) يحتاج قوالبه الخاصة ملتقطة لها تحت "
    "source/join_sim/assets/icons3440x1440/";

// Adds nothing to the shared fixture. Each test calls load() itself, because the state load()
// leaves behind is what is being checked.
class RejoinLoad : public rejoin_fixture {};

TEST_F(RejoinLoad, AtACustomSizeTheRejoinMeasuresItsOwnWindowAndSaysItsTemplatesAreNeeded) {
    // A second window with another title stands on the desk first, so a lookup that took the first
    // window it met would report 800x600 and fail.
    desk->add_window({.title = "Notepad", .rect = {0, 0, 800, 600}});
    const auto window = desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 3440, 1440}});
    source::join_sim::load();

    // ElementsAre fixes both the number and the order of the lines: the measured size first, then
    // the notice about templates.
    EXPECT_THAT(printed, ElementsAre("دقة نافذة اللعبة: 3440x1440", CUSTOM_NOTICE_3440));
    EXPECT_EQ(rejoin_screen::screen_resolution().text(), "3440x1440");
    EXPECT_EQ(rejoin_screen::mon(), (rejoin_screen::region{0, 0, 3440, 1440}));
    EXPECT_EQ(rejoin_windows::hwnd.load(), window);
    // rejoin_windows::hwnd and the package's w_handle::HWND must show the same window after the
    // load, while the engine's variable of the same name, in another namespace, stays 0.
    EXPECT_EQ(source::join_sim::source::utility::w_handle::HWND.load(), window);
    EXPECT_EQ(source::utility::w_handle::HWND.load(), 0u);  // the engine's handle is not the rejoin's
    EXPECT_FALSE(source::utility::screen::loaded());
}

// The size line must be the single thing printed. 1920x1080 is loaded here; 2560x1440 is loaded in
// the next test, whose exact list of printed lines leaves no room for a notice either.
TEST_F(RejoinLoad, AtTheTwoBuiltInSizesThereIsNoNotice) {
    desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 1920, 1080}});
    source::join_sim::load();
    EXPECT_THAT(printed, ElementsAre("دقة نافذة اللعبة: 1920x1080"));
    // The resolution also compares with a plain number, which is the height: 1920x1080 equals
    // 1080.
    EXPECT_TRUE(rejoin_screen::screen_resolution() == 1080);
}

TEST_F(RejoinLoad, TheRejoinWaitsForALateWindowAndFailsWithTheWaitsMessageWithoutOne) {
    // The window is added by a callback while load() is already waiting, so the waiting line is
    // printed before the size line. Its lower-case title also shows that the lookup ignores case.
    desk->after(3, [](fake::desktop& d) { d.add_window({.title = "ark: survival ascended", .rect = {0, 0, 2560, 1440}}); });
    source::join_sim::load();
    EXPECT_THAT(printed, ElementsAre("بانتظار ظهور نافذة لعبة ARK: Survival Ascended...", "دقة نافذة اللعبة: 2560x1440"));
    EXPECT_NE(rejoin_windows::hwnd.load(), 0u);

    // The first half of the test left a window found and a size measured; without the reset, the
    // second load would not start from an empty state.
    reset_rejoin_state();
    auto fresh = std::make_unique<vision_test::recording_desktop>();
    // The raw pointer is taken before the move, since install() receives ownership and the checks
    // below still have to read the clock of the desktop now in use.
    desk = fresh.get();
    platform::install(std::move(fresh));
    try {
        source::join_sim::load();
        ADD_FAILURE() << "the package loaded without a game window";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية - شغّل اللعبة قبل أو أثناء تشغيل البوت");
    }
    // The desktop is new, so its slept total holds this one wait alone: the 120 seconds named in
    // the message. The tolerance absorbs rounding from adding up many short sleeps.
    EXPECT_NEAR(desk->slept(), 120.0, 1e-9);
}

TEST_F(RejoinLoad, ThePackagesFileIsEmptiedAndItsRecordsReachTheEngineLogWithoutScreenshots) {
    // Old content is planted so that the emptying shows; with no file beforehand, the check for an
    // empty string after the load would prove little.
    write_file(rejoin_logger::LOG_FILE, "an old rejoin log\r\n");
    desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 2560, 1440}});
    desk->set_monitors({platform::monitor{0, 0, 2560, 1440}});
    dudezlogs::load();  // the engine's log is set up first
    source::join_sim::load();
    EXPECT_EQ(read_file(rejoin_logger::LOG_FILE), "");
    // The logger lets DEBUG and above through, while TEMPLATE lies below that. This is why the
    // template_ record further down must be missing from the engine's log.
    EXPECT_EQ(rejoin_logger::logger.effective_level(), dudezlogs::DEBUG_LEVEL);
    EXPECT_EQ(dudezlogs::level_name(rejoin_logger::TEMPLATE_LEVEL), "TEMPLATE");

    rejoin_logger::logger.debug("joined server");
    rejoin_logger::logger.critical("game with pid 4242 terminated");
    rejoin_logger::logger.template_("below the logger's level");

    const std::string log = read_file(dudezlogs::LOG_FILE);
    // TestBody is the name of the function googletest generates around a test, so finding it shows
    // that the record carries its caller's function name. The records end in a carriage return and
    // line feed.
    EXPECT_THAT(log, ::testing::HasSubstr(" - DEBUG - TestBody - joined server\r\n"));
    EXPECT_THAT(log, ::testing::HasSubstr(" - CRITICAL - "
                                          "TestBody - game with pid 4242 terminated\r\n"));
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("below the logger's level")));
    // The package's own file is still empty after two accepted records: they go to the engine's
    // log and are not written twice.
    EXPECT_EQ(read_file(rejoin_logger::LOG_FILE), "");
    // A missing folder and an empty one both count as no screenshot. The exists() test comes first
    // because is_empty() throws on a path that does not exist.
    EXPECT_FALSE(fs::exists(dudezlogs::SCREENSHOT_DIR) && !fs::is_empty(dudezlogs::SCREENSHOT_DIR));

    // The control for the check above: a critical record from the engine's own logger does leave a
    // screenshot, so the empty folder was not due to the setup. It has to come last, as the folder
    // is no longer empty afterwards.
    dudezlogs::logger.critical("the engine's own critical record");  // does take one
    EXPECT_TRUE(fs::exists(dudezlogs::SCREENSHOT_DIR) && !fs::is_empty(dudezlogs::SCREENSHOT_DIR));
}

TEST_F(RejoinLoad, WithoutItsLogFolderThePackageDoesNotLoad) {
    // The folder goes but a game window is present, so the exception cannot come from the wait for
    // the window.
    fs::remove_all("source/join_sim");
    desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 2560, 1440}});
    EXPECT_THROW(source::join_sim::load(), std::runtime_error);
    // A failed load leaves nothing behind: the folder is not created again and the screen record
    // stays unloaded.
    EXPECT_FALSE(fs::exists("source/join_sim"));
    EXPECT_FALSE(rejoin_screen::loaded());
}

class RejoinInput : public rejoin_fixture {
protected:
    void SetUp() override {
        rejoin_fixture::SetUp();
        // The base SetUp must run first because it prepares the desktop. The custom size then
        // applies to every input test, and the scaling of the cursor test depends on it.
        use_size(3440, 1440);
    }
};

TEST_F(RejoinInput, ClicksGoToTheHandleReadAtEachClick) {
    // Stands for the window of a restarted game. The handle is switched to it between the two
    // clicks, so a handle cached at the first click would send messages 2 and 3 to the old window.
    const auto restarted = desk->add_window({.title = "ArkAscended"});
    source::utility::w_handle::HWND = 999;  // the engine's handle takes no part
    rejoin_windows::click(10, 20);
    rejoin_windows::hwnd = restarted;
    rejoin_windows::click(30, 40);
    const auto posts = desk->events_of(fake::event_kind::post_message);
    // Each click posts a left-button down (0x0201) and an up (0x0202), so two clicks make four
    // messages, with indexes 0 and 1 for the first and 2 and 3 for the second.
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].hwnd, game);
    EXPECT_EQ(posts[0].msg, 0x0201u);
    // The message packs y into the high 16 bits and x into the low 16: the click at 10, 20 gives
    // 20 * 65536 + 10 = 1310730.
    EXPECT_EQ(posts[0].lparam, (20 << 16) | 10);
    EXPECT_EQ(posts[1].msg, 0x0202u);
    EXPECT_EQ(posts[2].hwnd, restarted);
    EXPECT_EQ(posts[3].hwnd, restarted);
    EXPECT_EQ(posts[3].lparam, (40 << 16) | 30);
    EXPECT_TRUE(desk->events_of(fake::event_kind::mouse_event).empty());
}

TEST_F(RejoinInput, TheRealCursorMovesOverTheRejoinsScreenRecordAndPressesThere) {
    rejoin_windows::cursor_click(1720, 720);
    const auto mouse = desk->events_of(fake::event_kind::mouse_event);
    ASSERT_EQ(mouse.size(), 3u);
    // 0x8001 is an absolute move, whose coordinates run from 0 to 65535 over the whole screen
    // instead of in pixels; 0x0002 and 0x0004 are the left button going down and up.
    EXPECT_EQ(mouse[0].flags, 0x8001u);
    // 1720 * 65535 / 3440 is 32767.5, which the cast cuts to 32767. The product is a double and
    // the cast comes last, so the fraction is dropped once, at the end. The y value works out the
    // same.
    EXPECT_EQ(mouse[0].dx, static_cast<long>(1720.0 * 65535 / 3440));
    EXPECT_EQ(mouse[0].dy, static_cast<long>(720.0 * 65535 / 1440));
    EXPECT_EQ(mouse[1].flags, 0x0002u);
    EXPECT_EQ(mouse[2].flags, 0x0004u);
    EXPECT_TRUE(desk->events_of(fake::event_kind::post_message).empty());
}

TEST_F(RejoinInput, CtrlAIsFourBoundedSendsAndWritingOneCharacterMessageEach) {
    desk->set_window_hung(game, true);  // a hung game does not hold the rejoin
    rejoin_utils::ctrl_a();
    const auto sends = desk->events_of(fake::event_kind::send_message_timeout);
    ASSERT_EQ(sends.size(), 4u);
    // Control (17) goes down, A (65) goes down, then A is released before Control, so that A is
    // pressed and released while Control is held.
    const std::vector<std::pair<platform::UINT, platform::WPARAM>> expected{
        {0x0100, 17}, {0x0100, 65}, {0x0101, 65}, {0x0101, 17}};
    for (std::size_t i = 0; i < sends.size(); ++i) {
        EXPECT_EQ(sends[i].hwnd, game);
        EXPECT_EQ(std::make_pair(sends[i].msg, sends[i].wparam), expected[i]);
        EXPECT_EQ(sends[i].flags, platform::SMTO_ABORTIFHUNG);
        EXPECT_EQ(sends[i].timeout_ms, 1000u);
    }
    // Three pauses for four sends: one between each pair and none after the last.
    EXPECT_THAT(sleeps(), ElementsAre(0.1, 0.1, 0.1));

    desk->clear_events();
    // The accented letter takes two bytes in UTF-8 but must arrive as the single character 0xE9,
    // so the text is decoded before sending and not posted byte by byte.
    rejoin_utils::write("ab é");
    std::vector<platform::WPARAM> characters;
    for (const auto& e : desk->events_of(fake::event_kind::post_message)) {
        EXPECT_EQ(e.msg, 0x0102u);
        EXPECT_EQ(e.hwnd, game);
        characters.push_back(e.wparam);
    }
    EXPECT_THAT(characters, ElementsAre('a', 'b', ' ', 0xE9));
    EXPECT_TRUE(sleeps().empty());
}

TEST_F(RejoinInput, KeyPressesUseTheSmallerTableAndNeverSwitchTheLayout) {
    qv_test::game_install game_files;
    game_files.run_in(*desk);
    // Three bindings for three outcomes: Tab is in the rejoin's key table, while F5 and Insert are
    // not, so pressing their actions must throw.
    game_files.write_input(
        "[/Script/Engine.InputSettings]\r\n"
        "ActionMappings=(ActionName=\"ShowMyInventory\",bShift=False,bCtrl=False,bAlt=False,bCmd=False,Key=Tab)\r\n"
        "ActionMappings=(ActionName=\"DropItem\",bShift=False,bCtrl=False,bAlt=False,bCmd=False,Key=F5)\r\n"
        "ActionMappings=(ActionName=\"Reload\",bShift=False,bCtrl=False,bAlt=False,bCmd=False,Key=Insert)\r\n");
    // The table's size is tied to the engine's, 18 keys smaller, so adding a key to one table
    // without the other is noticed here.
    EXPECT_EQ(rejoin_utils::keymap().size(), source::utility::utils::keymap.size() - 18);

    rejoin_utils::press_key("ShowMyInventory");
    // ConsoleKeys is absent from the bindings written above, so its key is a default and not one
    // read from this file.
    rejoin_utils::press_key("ConsoleKeys");
    const auto posts = desk->events_of(fake::event_kind::post_message);
    // Each press posts a key down and a key up, so the two presses start at indexes 0 and 2.
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].wparam, 9u);
    EXPECT_EQ(posts[2].wparam, 192u);  // tilde, without a layout request first
    EXPECT_TRUE(desk->events_of(fake::event_kind::load_layout).empty());

    // Clearing here makes the last check cover the two refused presses alone: they must throw
    // before a single message is posted.
    desk->clear_events();
    EXPECT_THROW(rejoin_utils::press_key("DropItem"), std::runtime_error);
    EXPECT_THROW(rejoin_utils::press_key("Reload"), std::runtime_error);
    EXPECT_TRUE(desk->events_of(fake::event_kind::post_message).empty());
}

}  // namespace
}  // namespace rejoin_test
