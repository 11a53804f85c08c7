/*
 * Checks how key names become key codes and how presses, holds, text and shortcuts reach the game.
 * An action name is first looked up in the game's input.ini, then turned into a code, then sent as
 * posted messages, bounded sends or injected key events. The fixture opens a window, registers the
 * game and starts with no bindings. Most tests call one function and compare the desktop's whole
 * event list, in order and with waits, as short texts. Time is the fake desktop's clock, so waits
 * are measured exactly.
 */
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "fixture.hpp"

namespace {

namespace utils = source::utility::utils;
namespace w_handle = source::utility::w_handle;
using platform::fake::event;
using platform::fake::event_kind;

class Keyboard : public qv_test::window_and_input_test {
protected:
    void SetUp() override {
        window_and_input_test::SetUp();
        // Needs the desktop from the base SetUp. The events of this preparation are cleared at the
        // end so that a trace starts empty.
        game_window = open_game();
        game.run_in(*desk);
        // Holds no binding, so a test that writes no file of its own gets the default keys, such
        // as 69 for "Use".
        game.write_input("[/Script/Engine.InputSettings]\r\n");
        desk->clear_events();
    }

    // The recorded events without the clock's own bookkeeping, as "kind msg wparam lparam" texts.
    std::vector<std::string> trace() const {
        std::vector<std::string> out;
        for (const event& e : desk->events()) {
            switch (e.kind) {
                case event_kind::post_message:
                    out.push_back("post " + std::to_string(e.msg) + " " + std::to_string(e.wparam) + " " +
                                  std::to_string(e.lparam));
                    break;
                case event_kind::send_message_timeout:
                    out.push_back("send " + std::to_string(e.msg) + " " + std::to_string(e.wparam) + " " +
                                  std::to_string(e.lparam));
                    break;
                case event_kind::send_message:
                    // No expected trace holds this text, so a send that could wait forever on the
                    // game fails the comparison.
                    out.push_back("unbounded send");
                    break;
                case event_kind::key_event:
                    out.push_back("key " + std::to_string(e.vk) + " " + std::to_string(e.scan) + " " +
                                  std::to_string(e.flags));
                    break;
                case event_kind::sleep:
                    out.push_back("sleep " + common::float_text(e.seconds));
                    break;
                case event_kind::load_layout:
                    out.push_back("load " + e.text + " " + std::to_string(e.flags));
                    break;
                default:
                    // Unforeseen events are kept, not skipped, so they too break the comparison.
                    // The window handle is not part of the text; tests that care check it
                    // separately.
                    out.push_back("other");
            }
        }
        return out;
    }

    qv_test::game_install game;
    platform::HWND game_window = 0;
};

TEST_F(Keyboard, KeyNamesResolveThroughBothTables) {
    struct row {
        const char* name;
        std::optional<int> code;
    };
    // Letters and digits have their upper-case character code, so "e" and "E" are both 69 and "7"
    // is 55. Function keys count up from 112, which makes F10 112 + 9 = 121. Key names match in
    // any case, and an action such as "Run" gives the code of its default key. Unknown names and
    // the empty one give no code.
    const row rows[] = {
        {"Use", 69},        {"UseItem10", 48},   {"useitem1", 49},    {"Enter", 13},      {"LeftShift", 160},
        {"LEFTSHIFT", 160}, {"leftshift", 160},  {"F10", 121},        {"f1", 112},        {"F12", 123},
        {"E", 69},          {"e", 69},           {"7", 55},           {"ConsoleKeys", 192}, {"Tilde", 192},
        {"Run", 160},       {"ShowTribeManager", 76}, {"AccessInventory", 70}, {"PauseMenu", 27}, {"Crouch", 67},
        {"`", 192},         {"Gamepad_FaceButton_Left", std::nullopt}, {"f13", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(utils::keymap_return(r.name), r.code) << r.name;
    // The sizes are pinned so that an entry added or lost by accident shows up.
    EXPECT_EQ(utils::keymap.size(), 39u);
    EXPECT_EQ(utils::default_keymap.size(), 20u);
}

TEST_F(Keyboard, CharactersTheLayoutLacks) {
    desk->set_vk_key_scan('e', -1);  // a letter the engine's layout cannot type
    desk->set_vk_key_scan('7', -1);
    desk->set_vk_key_scan(';', -1);
    EXPECT_EQ(utils::keymap_return("e"), 69);  // its upper-case code
    EXPECT_EQ(utils::keymap_return("Use"), 69);
    EXPECT_EQ(utils::keymap_return("7"), 55);
    // Letters and digits have a fallback code, punctuation has none: the -1 of the lookup comes
    // out as its low byte, 255.
    EXPECT_EQ(utils::keymap_return(";"), 255);
}

TEST_F(Keyboard, PressPostsDownAndUpOfTheBoundKey) {
    // The binding wins over the default: "Use" is posted as T (84) and not as E (69). "Enter" has
    // no binding and is taken as a key name.
    game.write_input("ActionMappings=(ActionName=\"Use\",bShift=False,Key=T)\r\n");
    utils::press_key("Use");
    utils::press_key("Enter");
    EXPECT_EQ(trace(), (std::vector<std::string>{"post 256 84 0", "sleep 0.05", "post 257 84 0", "post 256 13 0",
                                                 "sleep 0.05", "post 257 13 0"}));
    // The trace leaves out the handle, so the target window is checked here.
    for (const auto& e : desk->events_of(event_kind::post_message)) EXPECT_EQ(e.hwnd, game_window);
}

TEST_F(Keyboard, UnboundActionsUseTheDefaultKeys) {
    utils::press_key("UseItem10");
    EXPECT_EQ(trace(), (std::vector<std::string>{"post 256 48 0", "sleep 0.05", "post 257 48 0"}));
}

TEST_F(Keyboard, APunctuationKeyTheLayoutLacksIsPostedAs255) {
    desk->set_vk_key_scan(';', -1);
    game.write_input("ActionMappings=(ActionName=\"Reload\",Key=Semicolon)\r\n");
    // No action is called ";", so the name itself is resolved. The binding of Semicolon to
    // "Reload" plays no part.
    utils::press_key(";");
    EXPECT_EQ(trace(), (std::vector<std::string>{"post 256 255 0", "sleep 0.05", "post 257 255 0"}));
}

TEST_F(Keyboard, UnresolvableKeyFailsBeforeAnythingIsSent) {
    // A bound key without a code is an error and does not fall back to the default 69.
    // "NoSuchAction" comes back from the lookup unchanged and has no code either.
    game.write_input("ActionMappings=(ActionName=\"Use\",Key=Gamepad_FaceButton_Bottom)\r\n");
    EXPECT_THROW(utils::press_key("Use"), std::runtime_error);
    EXPECT_THROW(utils::hold_key("Use"), std::runtime_error);
    EXPECT_THROW(utils::press_key("NoSuchAction"), std::runtime_error);
    // Resolving before sending matters: a failure after the key went down would leave it pressed.
    EXPECT_TRUE(trace().empty());
}

TEST_F(Keyboard, BindingErrorsPassThroughAndNothingIsSent) {
    desk->remove_process(777);
    // A game root that was already found outlives the process, so it must be forgotten for the
    // lookup to fail.
    source::utility::local_player::testing::forget_base_path();
    EXPECT_THROW(utils::press_key("Use"), source::utility::local_player::game_files_error);
    EXPECT_TRUE(desk->events_of(event_kind::post_message).empty());
}

TEST_F(Keyboard, ConsoleKeyOnAnEnglishLayoutLoadsTheLayoutOnceAndPostsNoRequest) {
    game.write_input("ConsoleKeys=Tilde\r\n");
    utils::press_key("ConsoleKeys");
    utils::press_key("ConsoleKeys");
    // The second press has no load entry, as a successful load is remembered.
    EXPECT_EQ(trace(), (std::vector<std::string>{"load 00000409 0", "post 256 192 0", "sleep 0.05", "post 257 192 0",
                                                 "post 256 192 0", "sleep 0.05", "post 257 192 0"}));
}

TEST_F(Keyboard, ConsoleKeyOnAnotherLayoutAsksTheGameWindowForEnglishFirst) {
    desk->set_thread_layout(7, 0x04010401);  // the game window's thread is on Arabic
    utils::press_key("ConsoleKeys");
    const auto en_us = static_cast<platform::LPARAM>(0x04090409);
    // The order counts: the request and its 0.3 s wait come before the key, so that the window has
    // time to switch before the key arrives.
    EXPECT_EQ(trace(), (std::vector<std::string>{"load 00000409 0", "post 80 0 " + std::to_string(en_us), "sleep 0.3",
                                                 "post 256 192 0", "sleep 0.05", "post 257 192 0"}));
    // Only "ConsoleKeys" switches, and case matters.
    desk->clear_events();
    // In lower case it misses the layout step but still resolves to 192, because key names match
    // in any case.
    utils::press_key("consolekeys");
    EXPECT_EQ(trace(), (std::vector<std::string>{"post 256 192 0", "sleep 0.05", "post 257 192 0"}));
}

TEST_F(Keyboard, LayoutThatCannotBeLoadedIsTriedAgainNextTime) {
    struct failing_layouts : platform::fake::desktop {
        platform::HKL load_keyboard_layout(const std::u16string& id, platform::UINT flags) override {
            // Calls the base version so that the attempt is recorded, then reports failure with a
            // null layout.
            desktop::load_keyboard_layout(id, flags);
            return 0;
        }
    };
    auto owned = std::make_unique<failing_layouts>();
    // Taken before the move, which leaves the pointer empty. The object lives on in the platform,
    // so the reference stays good.
    auto& d = *owned;
    platform::install(std::move(owned));
    // trace() reads through desk, so it must follow the new desktop. That one starts without a
    // window or a process, hence the set-up again.
    desk = &d;
    game_window = open_game();
    game.run_in(d);
    d.set_thread_layout(7, 0x04010401);
    utils::ensure_english_layout();
    utils::ensure_english_layout();
    // Two loads show that a failure is not remembered as done. No request to the window follows,
    // since there is no layout to ask for.
    EXPECT_EQ(trace(), (std::vector<std::string>{"load 00000409 0", "load 00000409 0"}));
}

TEST_F(Keyboard, WriteAndPostCharecterPostOneCharacterMessageEach) {
    utils::write("");
    EXPECT_TRUE(trace().empty());
    utils::write("ab");
    utils::write("م");
    utils::post_charecter(U'7');
    // One message per character, not per byte: the Arabic letter is two bytes in UTF-8 but is
    // posted once, as its code point 0x0645 = 1605. There is no key-up and no wait.
    EXPECT_EQ(trace(), (std::vector<std::string>{"post 258 97 0", "post 258 98 0", "post 258 1605 0", "post 258 55 0"}));
}

TEST_F(Keyboard, CtrlAIsSentWithBoundedWaits) {
    utils::ctrl_a();
    // Ctrl goes down first and up last, so that A arrives while it is held. The three waits of 0.1
    // s add up to the 0.3 checked below.
    EXPECT_EQ(trace(), (std::vector<std::string>{"send 256 17 0", "sleep 0.1", "send 256 65 0", "sleep 0.1",
                                                 "send 257 65 0", "sleep 0.1", "send 257 17 0"}));
    for (const auto& e : desk->events_of(event_kind::send_message_timeout)) {
        EXPECT_EQ(e.hwnd, game_window);
        EXPECT_EQ(e.flags, platform::SMTO_ABORTIFHUNG);
        EXPECT_EQ(e.timeout_ms, utils::CTRL_A_SEND_TIMEOUT_MS);
    }
    EXPECT_NEAR(desk->slept(), 0.3, 1e-9);
}

TEST_F(Keyboard, CtrlAToAHungGameReturnsAndIgnoresTheTimeOuts) {
    desk->set_window_hung(game_window, true);
    const double start = desk->now();
    EXPECT_NO_THROW(utils::ctrl_a());
    EXPECT_EQ(desk->events_of(event_kind::send_message_timeout).size(), 4u);
    // The upper limit is four sends that each run into their time-out plus the three waits. A send
    // without a limit would never come back from a hung window.
    EXPECT_LT(desk->now() - start, 4 * utils::CTRL_A_SEND_TIMEOUT_MS / 1000.0 + 0.3 + 1e-9);
}

TEST_F(Keyboard, CtrlVIsInjectedWithScanCodes) {
    utils::raw_ctrl_v();
    // These are injected keys, not messages to a window, so they carry a scan code and no handle.
    // Flag 2 marks a release; V is released before Ctrl.
    EXPECT_EQ(trace(), (std::vector<std::string>{"key 17 29 0", "key 86 47 0", "sleep 0.05", "key 86 47 2",
                                                 "key 17 29 2"}));
}

TEST_F(Keyboard, HoldAndReleaseInjectTheSameKey) {
    utils::hold_key("Use");
    utils::release_key("Use");
    EXPECT_EQ(trace(), (std::vector<std::string>{"key 69 18 0", "key 69 18 2"}));
}

TEST_F(Keyboard, HeldKeyIsReleasedOnEveryWayOut) {
    try {
        utils::held_key use("Use");
        // The release must still be for E (69). Looking the binding up again would release T (84)
        // and leave E held down.
        game.write_input("ActionMappings=(ActionName=\"Use\",Key=T)\r\n");  // the binding changes meanwhile
        throw std::runtime_error("the radial menu never opened");
    } catch (const std::runtime_error&) {
    }
    // The up event comes from the guard's destructor while the exception unwinds, before the
    // handler runs.
    EXPECT_EQ(trace(), (std::vector<std::string>{"key 69 18 0", "key 69 18 2"}));
}

TEST_F(Keyboard, EachMessageGoesToTheHandleOfTheMoment) {
    // A second window with the same title changes nothing by itself. Messages move to it once the
    // stored handle is replaced, without any caching per call.
    const auto restarted = desk->add_window({.title = "ARK: Survival Ascended"});
    utils::press_key("Use");
    w_handle::HWND = restarted;
    utils::write("x");
    const auto posts = desk->events_of(event_kind::post_message);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[1].hwnd, game_window);
    EXPECT_EQ(posts[2].hwnd, restarted);
}

TEST_F(Keyboard, PressLastsAtLeastItsFixedWait) {
    // The fake clock moves with the sleeps, so the 0.05 s can be compared almost exactly.
    const double start = desk->now();
    utils::press_key("Use");
    EXPECT_NEAR(desk->now() - start, 0.05, 1e-9);
}

}  // namespace
