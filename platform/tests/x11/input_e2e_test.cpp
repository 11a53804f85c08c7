// Keys, characters, clicks and pointer moves reaching a real X window.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <utility>

#include "e2e_fixture.hpp"
#include "x_probe.hpp"

namespace x11_test {
namespace {

using namespace platform;

// Packs client coordinates as the mouse messages carry them, x in the low 16 bits and y above:
// point(30, 40) is 40 * 65536 + 30 = 2621470. x is not masked, so it must lie in 0..65535 or it
// would spill into y.
LPARAM point(int x, int y) { return static_cast<LPARAM>(y) << 16 | x; }

// Where a bounded send must get through: ample for a loaded machine. Giving up in time is
// tested on its own, with a server that stopped answering.
constexpr UINT ample_ms = 10000;

TEST_F(with_window_manager, PostedKeysCharactersAndClicksArriveInOrder) {
    auto game = session.open_window({.width = 400, .height = 300});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);

    // As press_key, write, click, right_click and ctrl_a send them.
    PostMessageW(hwnd, WM_KEYDOWN, 'E', 0);
    PostMessageW(hwnd, WM_KEYUP, 'E', 0);
    // One WM_CHAR stands for a whole keystroke: press, character, release. B and ~ need Shift, so
    // their key lines carry state 1 and name the unshifted key, b and grave, while the char line
    // has the real character, 66 and 126.
    for (char ch : std::string("aB~")) PostMessageW(hwnd, WM_CHAR, static_cast<unsigned char>(ch), 0);
    PostMessageW(hwnd, WM_LBUTTONDOWN, 0, point(30, 40));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, point(30, 40));
    PostMessageW(hwnd, WM_RBUTTONDOWN, 0, point(300, 190));
    PostMessageW(hwnd, WM_RBUTTONUP, 0, point(300, 190));
    // Ctrl+A as four separate messages, Ctrl held around the A. X reports the modifiers as they
    // were just before an event, so Control_L has state 0 when pressed and 4 when released, and A
    // has 4 throughout. With Ctrl down the A gives character 1, not 97.
    SendMessageW(hwnd, WM_KEYDOWN, 17, 0);
    SendMessageW(hwnd, WM_KEYDOWN, 65, 0);
    SendMessageW(hwnd, WM_KEYUP, 65, 0);
    SendMessageW(hwnd, WM_KEYUP, 17, 0);
    PostMessageW(hwnd, WM_KEYDOWN, 0x79, 0);  // F10
    PostMessageW(hwnd, WM_KEYUP, 0x79, 0);
    PostMessageW(hwnd, WM_KEYDOWN, 0xC0, 0);  // the console key under a US layout
    PostMessageW(hwnd, WM_KEYUP, 0xC0, 0);

    // Fields: key symbol of the unshifted key, Shift/Ctrl/Alt state, sent by a client.
    const std::vector<std::string> expected{
        "key_press e 0 1",          "char 101",           "key_release e 0 1",
        "key_press a 0 1",          "char 97",            "key_release a 0 1",
        "key_press b 1 1",          "char 66",            "key_release b 1 1",
        "key_press grave 1 1",      "char 126",           "key_release grave 1 1",
        "button_press 1 30 40 1",   "button_release 1 30 40 1",
        "button_press 3 300 190 1", "button_release 3 300 190 1",
        "key_press Control_L 0 1",  "key_press a 4 1",    "char 1",
        "key_release a 4 1",        "key_release Control_L 4 1",
        "key_press F10 0 1",        "key_release F10 0 1",
        "key_press grave 0 1",      "char 96",            "key_release grave 0 1",
    };
    // The list is compared as a whole, so a lost event or a sent message overtaking a posted one
    // fails the test.
    EXPECT_EQ(game.events(expected.size()), expected);
}

TEST_F(with_window_manager, CharactersNoKeyCarriesStillArrive) {
    auto game = session.open_window({});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    // A game reads its key map when it starts; this one reads it at its first key.
    PostMessageW(hwnd, WM_CHAR, 'x', 0);
    // Without this wait the characters below could be posted before the window has read its key
    // map, and the case of a map that changes afterwards would go untested.
    ASSERT_TRUE(game.wait_for_line("char 120"));
    // Six characters, with U+0639 first and last, so a character that has been typed once must
    // arrive a second time too. In decimal they are 1593, 1604, 1605, 32, 8364 and 1593.
    const std::u32string text = U"\u0639\u0644\u0645 \u20AC\u0639";
    for (char32_t ch : text) ASSERT_TRUE(PostMessageW(hwnd, WM_CHAR, ch, 0));
    std::vector<std::string> chars;
    // The result is ignored on purpose of the check below: after a timeout the comparison still
    // shows which characters did arrive.
    eventually([&] {
        chars.clear();
        for (const auto& line : game.log()) {
            if (line.rfind("char ", 0) == 0) chars.push_back(line);
        }
        // One more than the text, for the x sent first: 6 + 1 = 7 lines.
        return chars.size() >= text.size() + 1;
    });
    EXPECT_EQ(chars, (std::vector<std::string>{"char 120", "char 1593", "char 1604", "char 1605", "char 32", "char 8364",
                                               "char 1593"}));
}

TEST_F(with_window_manager, InjectedKeysReachTheForegroundWindow) {
    auto game = session.open_window({});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    // Injected keys name no window; they go to the one with the focus, so the game has to have it
    // first.
    ASSERT_TRUE(SetForegroundWindow(hwnd));

    // hold_key / release_key of "Use", then raw_ctrl_v.
    keybd_event('E', static_cast<BYTE>(MapVirtualKeyW('E', MAPVK_VK_TO_VSC)), 0, 0);
    keybd_event('E', static_cast<BYTE>(MapVirtualKeyW('E', MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP, 0);
    keybd_event(17, 0x1D, 0, 0);
    keybd_event(86, 0x2F, 0, 0);
    keybd_event(86, 0x2F, KEYEVENTF_KEYUP, 0);
    keybd_event(17, 0x1D, KEYEVENTF_KEYUP, 0);

    // The last field is 0 here, unlike for posted keys: these events come from the server itself
    // and are not marked as sent by a client. Ctrl+V gives character 22, V being the 22nd letter.
    const std::vector<std::string> expected{
        "key_press e 0 0",         "char 101",        "key_release e 0 0", "key_press Control_L 0 0",
        "key_press v 4 0",         "char 22",         "key_release v 4 0", "key_release Control_L 4 0",
    };
    auto events = game.events(expected.size());
    // The manager may pass focus events meanwhile; only key lines are ours.
    std::erase_if(events, [](const std::string& l) { return l.rfind("key_", 0) != 0 && l.rfind("char", 0) != 0; });
    EXPECT_EQ(events, expected);
}

TEST_F(with_window_manager, AltTapThenForegroundThenUpArrowReachTheGame) {
    auto game = session.open_window({});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    auto other = session.open_window({});
    const HWND elsewhere = window_of(other.pid());
    ASSERT_NE(elsewhere, 0u);
    // The focus starts on the other window so that the Alt tap has somewhere else to go; in the
    // game's log it would show up as extra key lines.
    ASSERT_TRUE(SetForegroundWindow(elsewhere));
    ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == elsewhere; }));

    // The console's focus step, then the recall of the last command.
    keybd_event(18, 0, 0, 0);
    keybd_event(18, 0, KEYEVENTF_KEYUP, 0);
    SetForegroundWindow(hwnd);
    // Up must not be injected before the focus has moved, or the other window would receive it.
    ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == hwnd; }));
    keybd_event(38, static_cast<BYTE>(MapVirtualKeyW(38, MAPVK_VK_TO_VSC)), 0, 0);
    keybd_event(38, static_cast<BYTE>(MapVirtualKeyW(38, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP, 0);

    const std::vector<std::string> expected{"key_press Up 0 0", "key_release Up 0 0"};
    std::vector<std::string> keys;
    ASSERT_TRUE(eventually([&] {
        // The whole log is read again on each try, so the lines of the last try are dropped first.
        keys.clear();
        for (const auto& line : game.log()) {
            if (line.rfind("key_", 0) == 0) keys.push_back(line);
        }
        return keys.size() >= expected.size();
    }));
    EXPECT_EQ(keys, expected);  // the Alt tap went to the window that had the focus
}

TEST_F(with_window_manager, InjectedPointerMovesArrive) {
    x_probe probe(session.display());
    int x = 0, y = 0;

    // move_mouse(1280, 720) on a 2560x1440 primary monitor.
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 32767, 32767, 0, 0);
    // 32767 is about half of the 0..65535 range, which spans the monitor, so it lands on the
    // middle pixel. The far end, 65535, must give the last pixel, 2559,1439, and not 2560,1440.
    EXPECT_TRUE(eventually([&] { probe.pointer(x, y); return x == 1280 && y == 720; })) << x << "," << y;
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 65535, 65535, 0, 0);
    EXPECT_TRUE(eventually([&] { probe.pointer(x, y); return x == 2559 && y == 1439; })) << x << "," << y;
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 0, 0, 0, 0);
    EXPECT_TRUE(eventually([&] { probe.pointer(x, y); return x == 0 && y == 0; })) << x << "," << y;

    // A camera turn: one relative record.
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 32767, 32767, 0, 0);
    INPUT turn;
    turn.type = INPUT_MOUSE;
    turn.mi.dx = 129;
    turn.mi.dy = -57;
    turn.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_MOVE_NOCOALESCE;
    EXPECT_EQ(SendInput(1, &turn, sizeof(INPUT)), 1u);
    EXPECT_TRUE(eventually([&] { probe.pointer(x, y); return x == 1280 + 129 && y == 720 - 57; })) << x << "," << y;
}

TEST_F(without_window_manager, PostedKeysArriveWithoutAManager) {
    auto game = session.open_window({});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    PostMessageW(hwnd, WM_KEYDOWN, 0x0D, 0);
    PostMessageW(hwnd, WM_KEYUP, 0x0D, 0);
    PostMessageW(hwnd, WM_LBUTTONDOWN, 0, point(5, 6));
    const std::vector<std::string> expected{"key_press Return 0 1", "char 13", "key_release Return 0 1",
                                            "button_press 1 5 6 1"};
    EXPECT_EQ(game.events(expected.size()), expected);
}

// The bounded send that Ctrl+A uses: delivered as SendMessageW delivers it, done once the
// server has handled it, no answer from the window.
TEST_F(with_window_manager, ABoundedSendDeliversAsASendDoes) {
    auto game = session.open_window({});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    // Ctrl goes down first and up last, so both A events carry its state.
    const std::pair<UINT, WPARAM> ctrl_a[] = {{WM_KEYDOWN, 17}, {WM_KEYDOWN, 65}, {WM_KEYUP, 65}, {WM_KEYUP, 17}};
    for (const auto& [message, code] : ctrl_a) {
        // Starts as 7 so that a 0 afterwards proves the call wrote it.
        DWORD_PTR answer = 7;
        EXPECT_NE(SendMessageTimeoutW(hwnd, message, code, 0, SMTO_ABORTIFHUNG, ample_ms, &answer), 0);
        EXPECT_EQ(answer, 0u);
    }
    EXPECT_NE(SendMessageTimeoutW(hwnd, WM_CHAR, 'x', 0, SMTO_NORMAL, ample_ms, nullptr), 0);
    DWORD_PTR answer = 7;
    EXPECT_EQ(SendMessageTimeoutW(hwnd, 0x0400, 0, 0, SMTO_NORMAL, 1000, &answer), 0);  // WM_USER: no X event for it
    EXPECT_EQ(answer, 0u);

    const std::vector<std::string> expected{
        "key_press Control_L 0 1", "key_press a 4 1", "char 1",   "key_release a 4 1", "key_release Control_L 4 1",
        "key_press x 0 1",         "char 120",        "key_release x 0 1",
    };
    EXPECT_EQ(game.events(expected.size()), expected);
}

TEST_F(without_window_manager, ABoundedSendFailsForAClosedWindowAndALostServer) {
    auto game = session.open_window({});
    auto other = session.open_window({.x = 600});
    const HWND closed = window_of(game.pid()), live = window_of(other.pid());
    ASSERT_NE(closed, 0u);
    ASSERT_NE(live, 0u);
    game.process().stop();
    // The process ending and the server dropping its window are separate moments; the send below
    // needs the window really gone.
    ASSERT_TRUE(eventually([&] { return !IsWindow(closed); }));
    DWORD_PTR answer = 7;
    EXPECT_EQ(SendMessageTimeoutW(closed, WM_KEYDOWN, 65, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0);
    EXPECT_EQ(answer, 0u);
    // The same message to a live window goes through, so the failure above belongs to the closed
    // window and not to the connection.
    EXPECT_NE(SendMessageTimeoutW(live, WM_KEYDOWN, 65, 0, SMTO_ABORTIFHUNG, ample_ms, nullptr), 0);

    session.kill_server();
    answer = 7;
    // Xlib by default ends a process whose connection breaks, so getting a 0 back here also shows
    // that the test process outlives its server.
    EXPECT_EQ(SendMessageTimeoutW(live, WM_KEYUP, 65, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0);
    EXPECT_EQ(answer, 0u);
}

TEST_F(without_window_manager, ABoundedSendGivesUpOnAServerThatStoppedAnswering) {
    auto game = session.open_window({});
    const HWND hwnd = window_of(game.pid());
    ASSERT_NE(hwnd, 0u);
    ASSERT_NE(SendMessageTimeoutW(hwnd, WM_KEYDOWN, 65, 0, SMTO_ABORTIFHUNG, ample_ms, nullptr), 0);  // reads the key map

    session.pause_server();
    // Runs on its own thread so that a send that never gives up cannot keep this one from resuming
    // the server.
    auto call = std::async(std::launch::async, [&] {
        DWORD_PTR answer = 7;
        const LRESULT done = SendMessageTimeoutW(hwnd, WM_KEYUP, 65, 0, SMTO_ABORTIFHUNG, 200, &answer);
        return std::pair{done, answer};
    });
    // Five seconds against a timeout of 200 ms leaves room for a slow machine while still telling
    // a bounded wait from an endless one.
    const bool returned = call.wait_for(5s) == std::future_status::ready;
    // Has to come before call.get(), which would otherwise block for good if the send were still
    // waiting on the paused server.
    session.resume_server();
    EXPECT_TRUE(returned) << "the send waited past its timeout";
    EXPECT_EQ(call.get(), (std::pair<LRESULT, DWORD_PTR>{0, 0}));

    // Once the server answers again, so do sends, and what it held back arrives.
    EXPECT_NE(SendMessageTimeoutW(hwnd, WM_CHAR, 'q', 0, SMTO_ABORTIFHUNG, ample_ms, nullptr), 0);
    // The release of A is here although its send returned 0: that result means not confirmed in
    // time, not undelivered, so sending it again would deliver it twice.
    const std::vector<std::string> expected{"key_press a 0 1", "char 97", "key_release a 0 1", "key_press q 0 1",
                                            "char 113", "key_release q 0 1"};
    EXPECT_EQ(game.events(expected.size()), expected);
}

}  // namespace
}  // namespace x11_test
