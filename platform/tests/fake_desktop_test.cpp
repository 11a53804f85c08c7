/*
 * Exercises a desktop held in memory: the platform functions act on it, leave events in call order
 * and take their time from a virtual clock. Tests prepare windows, processes, clipboard text and
 * failures through the reference that install() returns, call the platform functions, then check
 * the answers and the events. Preparing steps such as add_window and put_clipboard leave no event,
 * so event indexes count platform calls. The next install() starts from a clean desktop, and an
 * older reference should not be used after it.
 */
#include <gtest/gtest.h>

#include "platform/fake.hpp"
#include "platform/platform.hpp"

namespace {

using platform::fake::event_kind;

TEST(FakeDesktop, RecordsInputInOrderWithItsContents) {
    auto& desk = platform::fake::install();
    const auto game = desk.add_window({.title = "ARK: Survival Ascended"});
    platform::PostMessageW(game, platform::WM_KEYDOWN, 69, 0);
    // The wait is recorded as an event and moves the virtual clock, so the key-up is stamped 0.05
    // s after the key-down with no real delay.
    platform::sleep(0.05);
    platform::PostMessageW(game, platform::WM_KEYUP, 69, 0);
    platform::keybd_event(17, 0x1D, 0, 0);
    platform::keybd_event(17, 0x1D, platform::KEYEVENTF_KEYUP, 0);
    platform::INPUT move{};
    move.type = platform::INPUT_MOUSE;
    move.mi.dx = -120;
    move.mi.dy = 33;
    move.mi.dwFlags = platform::MOUSEEVENTF_MOVE | platform::MOUSEEVENTF_MOVE_NOCOALESCE;
    EXPECT_EQ(platform::SendInput(1, &move, sizeof move), 1u);
    platform::mouse_event(0x8001, 32767, 16000, 0, 0);

    const auto ev = desk.events();
    // Two posts, one sleep, two key events, one SendInput and one mouse_event; adding the window
    // is not counted.
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[0].kind, event_kind::post_message);
    EXPECT_EQ(ev[0].hwnd, game);
    EXPECT_EQ(ev[0].msg, platform::WM_KEYDOWN);
    EXPECT_EQ(ev[0].wparam, 69u);
    EXPECT_EQ(ev[1].kind, event_kind::sleep);
    EXPECT_DOUBLE_EQ(ev[1].seconds, 0.05);
    EXPECT_EQ(ev[2].msg, platform::WM_KEYUP);
    EXPECT_NEAR(ev[2].at - ev[0].at, 0.05, 1e-9);
    EXPECT_EQ(ev[3].kind, event_kind::key_event);
    EXPECT_EQ(ev[3].scan, 0x1D);
    EXPECT_EQ(ev[4].flags, platform::KEYEVENTF_KEYUP);
    EXPECT_EQ(ev[5].kind, event_kind::send_input);
    EXPECT_EQ(ev[5].dx, -120);
    EXPECT_EQ(ev[5].dy, 33);
    // MOUSEEVENTF_MOVE is 0x0001 and MOUSEEVENTF_MOVE_NOCOALESCE is 0x2000.
    EXPECT_EQ(ev[5].flags, 0x2001u);
    // This is the size passed to SendInput, which is 40 in a 64-bit build.
    EXPECT_EQ(ev[5].record_size, 40);
    EXPECT_EQ(ev[6].kind, event_kind::mouse_event);
    EXPECT_EQ(ev[6].flags, 0x8001u);
    EXPECT_EQ(ev[6].dx, 32767);
}

TEST(FakeDesktop, SendInputRefusesAForeignRecordSize) {
    platform::fake::install();
    platform::INPUT move{};
    // 28 is the size of INPUT in 32-bit code. The result is the number of records accepted, so 0
    // means that the whole call was refused.
    EXPECT_EQ(platform::SendInput(1, &move, 28), 0u);
}

TEST(FakeDesktop, VirtualClockAdvancesAtOnceAndRunsScheduledChanges) {
    auto& desk = platform::fake::install();
    const double t0 = platform::monotonic();
    const double wall0 = platform::time_now();
    EXPECT_DOUBLE_EQ(wall0, platform::fake::desktop::start_wall_time);

    // The change is queued for 35 s of virtual time and runs when a sleep carries the clock there.
    // The callback is given the desktop, so it needs no captured reference.
    desk.after(35, [](platform::fake::desktop& d) { d.add_window({.title = "ARK: Survival Ascended"}); });
    int seen_at = -1;
    // The look comes before the sleep, so when second is 35 exactly 35 sleeps of 1 s have passed
    // and the window has just appeared. The bound of 120 ends the loop if it never does.
    for (int second = 0; second < 120; ++second) {
        bool found = false;
        platform::EnumWindows([&](platform::HWND, platform::LPARAM) { found = true; return platform::TRUE_; }, 0);
        if (found) {
            seen_at = second;
            break;
        }
        platform::sleep(1.0);
    }
    EXPECT_EQ(seen_at, 35);
    EXPECT_DOUBLE_EQ(platform::monotonic() - t0, 35.0);
    EXPECT_DOUBLE_EQ(platform::time_now() - wall0, 35.0);
    EXPECT_DOUBLE_EQ(desk.slept(), 35.0);

    platform::sleep(-3);  // recorded, moves nothing
    EXPECT_DOUBLE_EQ(platform::monotonic() - t0, 35.0);
}

TEST(FakeDesktop, ClosedWindowIsAStaleHandle) {
    auto& desk = platform::fake::install();
    const auto h = desk.add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 1920, 1080}});
    platform::RECT r{};
    ASSERT_TRUE(platform::GetWindowRect(h, &r));
    EXPECT_EQ(r, (platform::RECT{0, 0, 1920, 1080}));
    // The handle value is kept on purpose: each call below must refuse it instead of finding some
    // other window.
    desk.close_window(h);
    EXPECT_FALSE(platform::GetWindowRect(h, &r));
    EXPECT_FALSE(platform::IsWindow(h));
    EXPECT_FALSE(platform::PostMessageW(h, platform::WM_CHAR, 'a', 0));
}

TEST(FakeDesktop, WindowTitlesVisibilityAndOwners) {
    auto& desk = platform::fake::install();
    const auto older = desk.add_window({.title = "older"});
    // The title has five Arabic letters, which are five UTF-16 units but ten UTF-8 bytes, so a
    // length of 5 shows that units are counted.
    const auto newer = desk.add_window({.title = "نافذة", .visible = false, .process_id = 99, .thread_id = 12});
    std::vector<platform::HWND> order;
    platform::EnumWindows([&](platform::HWND h, platform::LPARAM) { order.push_back(h); return platform::TRUE_; }, 0);
    EXPECT_EQ(order, (std::vector<platform::HWND>{newer, older}));  // topmost first

    EXPECT_FALSE(platform::IsWindowVisible(newer));
    EXPECT_EQ(platform::GetWindowTextLengthW(newer), 5);
    char16_t buffer[4];
    EXPECT_EQ(platform::GetWindowTextW(newer, buffer, 4), 3);  // truncated, terminated
    EXPECT_EQ(buffer[3], u'\0');
    EXPECT_EQ(platform::window_title_utf8(newer), "نافذة");
    platform::DWORD pid = 0;
    // The thread id is the return value and the process id comes through the pointer, which may be
    // null when only the thread is wanted.
    EXPECT_EQ(platform::GetWindowThreadProcessId(newer, &pid), 12u);
    EXPECT_EQ(pid, 99u);
    EXPECT_EQ(platform::GetWindowThreadProcessId(newer, nullptr), 12u);
}

TEST(FakeDesktop, KeyboardLayoutsPerThread) {
    auto& desk = platform::fake::install();
    const auto game = desk.add_window({.title = "ARK", .thread_id = 30});
    const auto thread = platform::GetWindowThreadProcessId(game, nullptr);
    // The low 16 bits of a layout handle are the language id. This thread was given no layout, so
    // it has the default, US English.
    EXPECT_EQ(platform::GetKeyboardLayout(thread) & 0xFFFF, 0x0409u);
    desk.set_thread_layout(thread, 0x04010401);  // Arabic
    EXPECT_EQ(platform::GetKeyboardLayout(thread) & 0xFFFF, 0x0401u);
    // The name is the layout number written as hexadecimal text. The event stores it as UTF-8.
    EXPECT_EQ(platform::LoadKeyboardLayoutW(u"00000409", 0) & 0xFFFF, 0x0409u);
    ASSERT_EQ(desk.events_of(event_kind::load_layout).size(), 1u);
    EXPECT_EQ(desk.events_of(event_kind::load_layout)[0].text, "00000409");

    // The low byte is the virtual key and the high byte the shift state: 'e' gives 69 (0x45), and
    // 'E' gives 0x0145, the same key with Shift.
    EXPECT_EQ(platform::VkKeyScanA('e'), 69);
    EXPECT_EQ(platform::VkKeyScanA('E'), 0x0145);
    EXPECT_EQ(platform::VkKeyScanA('`') & 0xFF, 0xC0);
    // -1 is the answer for a character that no key of the layout produces.
    desk.set_vk_key_scan('e', -1);
    EXPECT_EQ(platform::VkKeyScanA('e'), -1);
    EXPECT_EQ(platform::MapVirtualKeyW(17, platform::MAPVK_VK_TO_VSC), 0x1Du);
    EXPECT_EQ(platform::MapVirtualKeyW('V', platform::MAPVK_VK_TO_VSC), 0x2Fu);
}

TEST(FakeDesktop, MonitorsNumberedAsCaptureToolsDo) {
    auto& desk = platform::fake::install();
    desk.set_monitors({{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}});
    // Real monitors count from 1. Number 0 is the box around them all: 2560 + 1920 = 4480 wide and
    // as high as the taller one, 1440.
    EXPECT_EQ(platform::monitor_at(1), (platform::monitor{0, 0, 2560, 1440}));
    EXPECT_EQ(platform::monitor_at(2), (platform::monitor{2560, 0, 1920, 1080}));
    EXPECT_EQ(platform::monitor_at(0), (platform::monitor{0, 0, 4480, 1440}));
    EXPECT_FALSE(platform::monitor_at(3).has_value());
    desk.set_monitors({});
    EXPECT_FALSE(platform::monitor_at(1).has_value());
}

TEST(FakeDesktop, CaptureCropsTheFrameAndRefusesRectanglesOffTheDesktop) {
    auto& desk = platform::fake::install();
    platform::image frame(2560, 1440);
    frame.fill(10, 20, 30);
    // One pixel with its own colour marks the spot (100, 200). It must turn up at (0, 0) of the
    // grab, which shows that the crop starts at the requested corner, while its right neighbour
    // keeps the background's 20.
    frame.fill_rect(100, 200, 1, 1, 1, 2, 3);
    desk.set_screen(frame);
    const auto grab = platform::capture_region(100, 200, 30, 10);
    EXPECT_EQ(grab.width, 30);
    EXPECT_EQ(grab.height, 10);
    // Four bytes a pixel with no padding between rows: 1200 bytes.
    EXPECT_EQ(grab.bgra.size(), 30u * 10u * 4u);
    EXPECT_EQ(grab.pixel(0, 0)[0], 1);
    EXPECT_EQ(grab.pixel(0, 0)[2], 3);
    EXPECT_EQ(grab.pixel(0, 0)[3], 255);
    EXPECT_EQ(grab.pixel(1, 0)[1], 20);

    // 2550 + 20 passes the right edge at 2560. A rectangle that is partly outside is refused
    // whole, not clipped, and so is one with no width.
    EXPECT_THROW(platform::capture_region(2550, 0, 20, 20), platform::capture_error);
    EXPECT_THROW(platform::capture_region(-1, 0, 20, 20), platform::capture_error);
    EXPECT_THROW(platform::capture_region(0, 0, 0, 20), platform::capture_error);
    desk.set_capture_fails(true);
    // The rectangle itself is valid here, so the error comes from the switch alone.
    EXPECT_THROW(platform::capture_region(0, 0, 1, 1), platform::capture_error);
}

TEST(FakeDesktop, ScriptedScreenReactsToInput) {
    auto& desk = platform::fake::install();
    const auto game = desk.add_window({.title = "ARK: Survival Ascended"});
    // The images are shared pointers because the screen source below copies them and hands one out
    // at each capture.
    auto closed = std::make_shared<platform::image>(64, 64);
    closed->fill(0, 0, 0);
    auto open = std::make_shared<platform::image>(64, 64);
    open->fill(255, 255, 255);
    desk.set_monitors({{0, 0, 64, 64}});
    // The source is asked anew at every capture and decides from the recorded events, so posting
    // the key is enough to change what the next capture sees. It must return an image that covers
    // the monitor being captured.
    desk.set_screen_source([=](const platform::fake::desktop& d) -> std::shared_ptr<const platform::image> {
        const bool pressed = d.happened([](const platform::fake::event& e) {
            return e.kind == event_kind::post_message && e.msg == platform::WM_KEYDOWN && e.wparam == 'I';
        });
        return pressed ? open : closed;
    });
    EXPECT_EQ(platform::capture_region(0, 0, 1, 1).pixel(0, 0)[0], 0);
    platform::PostMessageW(game, platform::WM_KEYDOWN, 'I', 0);
    EXPECT_EQ(platform::capture_region(0, 0, 1, 1).pixel(0, 0)[0], 255);
}

TEST(FakeDesktop, ClipboardProcessesAndUris) {
    auto& desk = platform::fake::install();
    EXPECT_TRUE(platform::set_clipboard_text("X=1 Y=2"));
    EXPECT_EQ(platform::get_clipboard_text(), "X=1 Y=2");
    desk.set_clipboard_fails(true);
    EXPECT_FALSE(platform::get_clipboard_text().has_value());
    EXPECT_FALSE(platform::set_clipboard_text("lost"));
    // A failed write leaves the earlier text in place; the desktop's own getter can read it while
    // the platform call still fails.
    EXPECT_EQ(desk.clipboard(), "X=1 Y=2");

    desk.add_process({.pid = 77, .name = "ArkAscended.exe", .executable_path = "C:\\Games\\ArkAscended.exe"});
    // Process names are matched without regard to case.
    ASSERT_EQ(platform::find_processes_by_name("arkascended.EXE").size(), 1u);
    EXPECT_EQ(platform::process_executable_path(77), "C:\\Games\\ArkAscended.exe");
    EXPECT_TRUE(platform::terminate_process(77, 1));
    EXPECT_TRUE(platform::find_processes_by_name("ArkAscended.exe").empty());
    // The first call removed the process from the list, so there is nothing left to end.
    EXPECT_FALSE(platform::terminate_process(77, 1));
    desk.add_process({.pid = 78, .name = "ArkAscended.exe", .executable_path = ""});
    // The process exists but ending it is made to fail with this reason; setting the reason to
    // none lifts the block.
    desk.set_terminate_fails(78, platform::process_error::other);
    EXPECT_FALSE(platform::terminate_process(78, 1));
    EXPECT_EQ(platform::last_process_error(), platform::process_error::other);
    desk.set_terminate_fails(78, platform::process_error::none);
    EXPECT_TRUE(platform::terminate_process(78, 1));

    EXPECT_TRUE(platform::open_uri("steam://run/2399830"));
    EXPECT_EQ(desk.launched_uris(), std::vector<std::string>{"steam://run/2399830"});
    const auto pid = platform::start_detached("engine/quorvel", {"--x"});
    ASSERT_TRUE(pid.has_value());
    // A started program joins the end of the process list under its file name, without the folder.
    EXPECT_EQ(platform::list_processes().back().name, "quorvel");
    desk.set_start_fails(true);
    EXPECT_FALSE(platform::start_detached("engine/quorvel", {}).has_value());
}

TEST(FakeDesktop, DetachedStartsKeepTheirFolderAndFailWithTheTextSet) {
    auto& desk = platform::fake::install();
    ASSERT_TRUE(platform::start_detached("C:\\tmp\\setup.exe", {"/SILENT"}, "C:\\tmp").has_value());
    // A start that works leaves no error text behind.
    EXPECT_EQ(platform::last_start_error(), "");
    desk.set_start_failure("Access is denied.");
    EXPECT_FALSE(platform::start_detached("C:\\tmp\\setup.exe", {}, "D:\\other").has_value());
    EXPECT_EQ(platform::last_start_error(), "Access is denied.");
    desk.set_start_failure({});
    desk.set_start_fails(true);  // no reason given: the layer's own words
    EXPECT_FALSE(platform::start_detached("C:\\tmp\\setup.exe", {}).has_value());
    EXPECT_EQ(platform::last_start_error(), "the program could not be started");
    const auto starts = desk.events_of(platform::fake::event_kind::start_process);
    // Failed starts are recorded too, with the folder they asked for; leaving the folder out
    // records an empty one.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].folder, "C:\\tmp");
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"/SILENT"});
    EXPECT_EQ(starts[1].folder, "D:\\other");
    EXPECT_EQ(starts[2].folder, "");
}

TEST(FakeDesktop, CodeSigningAnswersAsTheTestSetsIt) {
    auto& desk = platform::fake::install();
    EXPECT_FALSE(platform::code_signing_available());  // none by default, as on Linux
    EXPECT_FALSE(platform::verify_code_signature("setup.exe", "Maker"));
    desk.set_code_signing(true, "Maker");
    EXPECT_TRUE(platform::code_signing_available());
    EXPECT_TRUE(platform::verify_code_signature("setup.exe", "Maker"));
    EXPECT_FALSE(platform::verify_code_signature("setup.exe", "Someone Else"));
    EXPECT_FALSE(platform::verify_code_signature("setup.exe", ""));  // no publisher: refused by the layer
    // Signing is available now but no signer is set, so the publisher that passed before is
    // refused.
    desk.set_code_signing(true);
    EXPECT_FALSE(platform::verify_code_signature("setup.exe", "Maker"));
    const auto checks = desk.events_of(platform::fake::event_kind::verify_signature);
    // Five checks were made and one was not passed on. The very first is among the four, though
    // signing was not available at that time.
    ASSERT_EQ(checks.size(), 4u);  // the layer refuses the empty publisher without asking
    EXPECT_EQ(checks[0].text, "setup.exe");
    EXPECT_EQ(checks[0].arguments, std::vector<std::string>{"Maker"});
    // The event's flags hold the answer: 1 for an accepted signature, 0 for a refused one.
    EXPECT_EQ(checks[1].flags, 1u);
    EXPECT_EQ(checks[2].flags, 0u);
}

TEST(FakeDesktop, ClipboardEmptiesAndFailsToOpenAsScripted) {
    auto& desk = platform::fake::install();
    desk.put_clipboard("1 2 3 4 5");  // another program's text
    EXPECT_TRUE(desk.events().empty());
    EXPECT_EQ(platform::get_clipboard_text(), "1 2 3 4 5");
    EXPECT_TRUE(platform::empty_clipboard());
    EXPECT_FALSE(desk.clipboard_holds_text());
    // An emptied clipboard gives no value at all, which differs from a clipboard holding an empty
    // string.
    EXPECT_FALSE(platform::get_clipboard_text().has_value());

    // set, read, empty, set, then the steady answer again
    desk.script_clipboard_opens({false, true, true, false});
    EXPECT_TRUE(platform::set_clipboard_text("ccc"));
    EXPECT_FALSE(platform::get_clipboard_text().has_value());
    EXPECT_FALSE(platform::empty_clipboard());
    // The emptying failed, so the text from the first set is still there.
    EXPECT_EQ(desk.clipboard(), "ccc");
    EXPECT_TRUE(platform::set_clipboard_text("reconnect"));
    EXPECT_EQ(platform::get_clipboard_text(), "reconnect");

    using platform::fake::event_kind;
    std::vector<std::pair<event_kind, platform::DWORD>> seen;
    for (const auto& e : desk.events()) seen.emplace_back(e.kind, e.flags);
    // Flag 1 marks an operation that gave no result. The third event has it because the clipboard
    // was empty, the fifth and sixth because the script made them fail. The text put there at the
    // start has no entry, since it stands for another program's work.
    const std::vector<std::pair<event_kind, platform::DWORD>> expected{
        {event_kind::read_clipboard, 0},  {event_kind::empty_clipboard, 0}, {event_kind::read_clipboard, 1},
        {event_kind::set_clipboard, 0},   {event_kind::read_clipboard, 1},  {event_kind::empty_clipboard, 1},
        {event_kind::set_clipboard, 0},   {event_kind::read_clipboard, 0},
    };
    EXPECT_EQ(seen, expected);
}

TEST(FakeDesktop, AnEventListenerPlaysTheOtherProgram) {
    auto& desk = platform::fake::install();
    const auto game = desk.add_window({.title = "ARK"});
    int heard = 0;
    // The listener runs while the platform call is still under way, so its changes are in place
    // when that call returns. Calls it makes itself are recorded without starting it again, which
    // prevents endless recursion.
    desk.set_event_listener([&](platform::fake::desktop& d, const platform::fake::event& e) {
        ++heard;
        if (e.kind == platform::fake::event_kind::post_message && e.msg == platform::WM_KEYDOWN) {
            d.put_clipboard("answer");
            platform::set_clipboard_text("nested");  // recorded, not heard again
        }
    });
    platform::PostMessageW(game, platform::WM_KEYDOWN, 13, 0);
    EXPECT_EQ(heard, 1);
    // The posted key and the nested clipboard write; put_clipboard leaves no event. The nested
    // write came last, so its text is the one that stays.
    EXPECT_EQ(desk.events().size(), 2u);
    EXPECT_EQ(desk.clipboard(), "nested");
    platform::sleep(1);
    EXPECT_EQ(heard, 2);
}

TEST(FakeDesktop, LocalTimeUsesTheFixedZone) {
    auto& desk = platform::fake::install();
    // 3723 s is 1 h, 2 min and 3 s, so the start time must fall on midnight UTC for the expected
    // text to hold.
    const double t = platform::fake::desktop::start_wall_time + 3723;  // 01:02:03 UTC
    EXPECT_EQ(platform::format_local_time(t, "%H:%M:%S"), "01:02:03");
    // The offset is in seconds, here three hours east, which turns 01 into 04 whatever zone the
    // machine running the test uses.
    desk.set_utc_offset(3 * 3600);
    EXPECT_EQ(platform::format_local_time(t, "%H:%M:%S"), "04:02:03");
}

TEST(FakeDesktop, EachInstallStartsClean) {
    auto& first = platform::fake::install();
    first.add_window({.title = "left over"});
    platform::sleep(50);
    platform::set_clipboard_text("left over");
    auto& second = platform::fake::install();
    // From here on only second is used; first belongs to the desktop that was replaced.
    EXPECT_TRUE(second.events().empty());
    EXPECT_DOUBLE_EQ(platform::monotonic(), platform::fake::desktop::start_monotonic);
    bool any = false;
    platform::EnumWindows([&](platform::HWND, platform::LPARAM) { any = true; return platform::TRUE_; }, 0);
    EXPECT_FALSE(any);
    // A new desktop's clipboard holds an empty string, so the read succeeds with "" and does not
    // come back without a value.
    EXPECT_EQ(platform::get_clipboard_text(), "");
}

TEST(FakeDesktop, SendMessageReachesTheHandlerOnlyForLiveWindows) {
    auto& desk = platform::fake::install();
    const auto h = desk.add_window({.title = "ARK"});
    // The handler's return value becomes the result of SendMessageW; echoing the message number
    // shows that the right argument arrived.
    desk.set_send_handler([](platform::HWND, platform::UINT msg, platform::WPARAM, platform::LPARAM) {
        return static_cast<platform::LRESULT>(msg);
    });
    EXPECT_EQ(platform::SendMessageW(h, platform::WM_KEYDOWN, 17, 0), platform::WM_KEYDOWN);
    desk.close_window(h);
    EXPECT_EQ(platform::SendMessageW(h, platform::WM_KEYDOWN, 17, 0), 0);
    // The send to the closed window returned 0 without reaching the handler but still counts as an
    // event.
    EXPECT_EQ(desk.events_of(event_kind::send_message).size(), 2u);
}

TEST(FakeDesktop, BoundedSendAnswersAtOnceOrGivesUpOnAHungWindow) {
    auto& desk = platform::fake::install();
    const auto h = desk.add_window({.title = "ARK"});
    desk.set_send_handler([](platform::HWND, platform::UINT, platform::WPARAM wparam, platform::LPARAM) {
        return static_cast<platform::LRESULT>(wparam + 1);
    });
    platform::DWORD_PTR answer = 99;
    // The return value only tells whether the window answered. The answer itself comes through the
    // last pointer, 17 + 1 = 18 here, and that pointer may be null.
    EXPECT_NE(platform::SendMessageTimeoutW(h, platform::WM_KEYDOWN, 17, 0, platform::SMTO_ABORTIFHUNG, 1000, &answer), 0);
    EXPECT_EQ(answer, 18u);
    EXPECT_NE(platform::SendMessageTimeoutW(h, platform::WM_KEYUP, 17, 0, platform::SMTO_NORMAL, 1000, nullptr), 0);
    EXPECT_DOUBLE_EQ(desk.now(), platform::fake::desktop::start_monotonic);

    desk.set_window_hung(h, true);
    // With SMTO_ABORTIFHUNG a hung window fails the send at once, and the earlier 18 is
    // overwritten with 0, so an old answer cannot be taken for a new one.
    EXPECT_EQ(platform::SendMessageTimeoutW(h, platform::WM_KEYDOWN, 65, 0, platform::SMTO_ABORTIFHUNG, 1000, &answer), 0);
    EXPECT_EQ(answer, 0u);
    EXPECT_DOUBLE_EQ(desk.now(), platform::fake::desktop::start_monotonic);  // gave up at once
    // Without that flag the send waits for the full 1500 ms, which passes on the virtual clock as
    // 1.5 s.
    EXPECT_EQ(platform::SendMessageTimeoutW(h, platform::WM_KEYDOWN, 65, 0, platform::SMTO_NORMAL, 1500, &answer), 0);
    EXPECT_NEAR(desk.now() - platform::fake::desktop::start_monotonic, 1.5, 1e-9);  // waited the timeout out

    desk.close_window(h);
    // A closed window fails as well, even though it was marked as hung before it was closed.
    EXPECT_EQ(platform::SendMessageTimeoutW(h, platform::WM_KEYDOWN, 65, 0, platform::SMTO_NORMAL, 1000, &answer), 0);

    const auto sends = desk.events_of(event_kind::send_message_timeout);
    // All five attempts are kept, answered or not; index 3 is the one that waited out its timeout.
    ASSERT_EQ(sends.size(), 5u);
    EXPECT_EQ(sends[0].hwnd, h);
    EXPECT_EQ(sends[0].msg, platform::WM_KEYDOWN);
    EXPECT_EQ(sends[0].wparam, 17u);
    EXPECT_EQ(sends[0].flags, platform::SMTO_ABORTIFHUNG);
    EXPECT_EQ(sends[0].timeout_ms, 1000u);
    EXPECT_EQ(sends[3].timeout_ms, 1500u);
    // Bounded sends have an event kind of their own, so code that must never block can be checked
    // by finding no plain sends.
    EXPECT_TRUE(desk.events_of(event_kind::send_message).empty());
}

// --- physical pixels ---

TEST(FakeDesktop, PhysicalPixelScopesChangeNothingAndAreCounted) {
    auto& desk = platform::fake::install();
    platform::fake::window_spec spec;
    spec.title = "ARK: Survival Ascended";
    spec.rect = {10, 20, 1610, 920};
    const auto hwnd = desk.add_window(spec);
    {
        // The depth counts the scopes alive at the moment and falls back to 0 at the closing
        // brace, while the total of scopes opened stays at 2.
        const platform::physical_pixels_scope outer;
        const platform::physical_pixels_scope inner;
        EXPECT_EQ(desk.physical_pixels_depth(), 2);
        platform::RECT rect{};
        ASSERT_TRUE(platform::GetWindowRect(hwnd, &rect));
        // The rectangle is the one given to the window: the fake does no scaling, inside a scope
        // or outside.
        EXPECT_EQ(rect, (platform::RECT{10, 20, 1610, 920}));
    }
    EXPECT_EQ(desk.physical_pixels_depth(), 0);
    EXPECT_EQ(desk.physical_pixel_scopes(), 2);
}

}  // namespace
