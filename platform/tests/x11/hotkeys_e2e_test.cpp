// Global hotkeys and the minimised test on a real X desktop: a grab on the root from the
// listener's own connection, XTest presses (with Caps Lock on, and held down), a combination
// another client holds, and IsIconic of a window the manager iconifies.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "e2e_fixture.hpp"

namespace x11_test {
namespace {

using namespace std::chrono_literals;
constexpr platform::UINT ctrl_shift_norepeat = platform::MOD_CONTROL | platform::MOD_SHIFT | platform::MOD_NOREPEAT;

// A listener thread as the launcher has one: it registers, then waits for messages.
class listener {
public:
    explicit listener(std::vector<std::pair<int, platform::UINT>> keys) {
        thread_ = std::thread([this, keys] {
            for (const auto& [id, vk] : keys) {
                const bool ok = platform::RegisterHotKey(0, id, ctrl_shift_norepeat, vk) != 0;
                std::lock_guard l(mutex_);
                registered_.push_back(ok);
            }
            ready_ = true;
            platform::MSG msg;
            while (platform::GetMessageW(&msg, 0, 0, 0) > 0) {
                std::lock_guard l(mutex_);
                if (msg.message == platform::WM_HOTKEY) ids_.push_back(static_cast<int>(msg.wParam));
            }
        });
        thread_.detach();  // it waits for the server, which the session ends
    }
    bool ready() const { return ready_; }
    std::vector<bool> registered() {
        std::lock_guard l(mutex_);
        return registered_;
    }
    std::vector<int> ids() {
        std::lock_guard l(mutex_);
        return ids_;
    }

private:
    std::thread thread_;
    std::atomic<bool> ready_{false};
    std::mutex mutex_;
    std::vector<bool> registered_;
    std::vector<int> ids_;
};

// A thread that registers one hotkey and waits for one message: its id, and what the wait gave.
struct one_wait {
    std::atomic<platform::DWORD> id{0};
    std::atomic<int> result{99};
    std::thread waiting{[this] {
        id = platform::GetCurrentThreadId();
        platform::RegisterHotKey(0, 1, ctrl_shift_norepeat, 0x4D);
        platform::MSG msg;
        result = platform::GetMessageW(&msg, 0, 0, 0);
    }};
};

class typist {
public:
    explicit typist(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~typist() { XCloseDisplay(d_); }
    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, symbol), down ? True : False, 0);
        XSync(d_, False);
    }
    void chord(KeySym symbol) {
        key(XK_Control_L, true);
        key(XK_Shift_L, true);
        key(symbol, true);
        key(symbol, false);
        key(XK_Shift_L, false);
        key(XK_Control_L, false);
    }
    Display* display() const { return d_; }

private:
    Display* d_;
};

TEST_F(without_window_manager, HotkeysAreGrabbedOnTheRootAndPressedOnce) {
    auto l = std::make_shared<listener>(std::vector<std::pair<int, platform::UINT>>{{1, 0x4D}, {2, 0x53}});
    ASSERT_TRUE(eventually([&] { return l->ready(); }));
    EXPECT_EQ(l->registered(), (std::vector<bool>{true, true}));
    typist t(session.display());
    t.chord(XK_m);
    ASSERT_TRUE(eventually([&] { return l->ids().size() == 1; }));
    // Caps Lock on is still the combination.
    t.key(XK_Caps_Lock, true);
    t.key(XK_Caps_Lock, false);
    t.chord(XK_s);
    ASSERT_TRUE(eventually([&] { return l->ids().size() == 2; }));
    t.key(XK_Caps_Lock, true);
    t.key(XK_Caps_Lock, false);
    // Held down with the server's auto-repeat: one press.
    t.key(XK_Control_L, true);
    t.key(XK_Shift_L, true);
    for (int i = 0; i < 5; ++i) t.key(XK_m, true);  // a repeating key presses again without a release
    t.key(XK_m, false);
    t.key(XK_Shift_L, false);
    t.key(XK_Control_L, false);
    ASSERT_TRUE(eventually([&] { return l->ids().size() == 3; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(l->ids(), (std::vector<int>{1, 2, 1}));
    // Without Shift: not the combination.
    t.key(XK_Control_L, true);
    t.key(XK_m, true);
    t.key(XK_m, false);
    t.key(XK_Control_L, false);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(l->ids().size(), 3u);
}

// Another thread ends a waiting listener with the thread's id, as the launcher stops its own.
TEST_F(without_window_manager, AQuitPostedToTheListenersThreadEndsItsWait) {
    one_wait w;
    auto& id = w.id;
    auto& result = w.result;
    ASSERT_TRUE(eventually([&] { return id != 0; }));
    EXPECT_EQ(platform::PostThreadMessageW(id + 100000, platform::WM_QUIT, 0, 0), 0) << "no such listener";
    ASSERT_TRUE(eventually([&] { return platform::PostThreadMessageW(id, platform::WM_QUIT, 0, 0) != 0; }));
    EXPECT_EQ(platform::PostThreadMessageW(id, platform::WM_HOTKEY, 1, 0), 0) << "the quit alone";
    w.waiting.join();
    EXPECT_EQ(result, 0);
    // Its grab went with it: a listener started afterwards holds the combination and hears it.
    auto next = std::make_shared<listener>(std::vector<std::pair<int, platform::UINT>>{{1, 0x4D}});
    ASSERT_TRUE(eventually([&] { return next->ready(); }));
    EXPECT_EQ(next->registered(), (std::vector<bool>{true}));
    typist t(session.display());
    t.chord(XK_m);
    EXPECT_TRUE(eventually([&] { return next->ids() == std::vector<int>{1}; }));
}

// The server stops answering while a listener thread makes its own connection. A quit posted
// to the thread meanwhile, again and again for a stop's 200 ms, is answered each time (refused:
// the thread has no queue yet) instead of waiting for the server; once it answers, the listener
// is made and a quit ends its wait.
TEST_F(without_window_manager, QuitsPostedWhileTheListenerConnectsToAStoppedServerKeepTheirTime) {
    (void)platform::GetForegroundWindow();  // the layer's own connection is made
    session.pause_server();
    one_wait w;
    auto& id = w.id;
    auto& result = w.result;
    const bool started = eventually([&] { return id != 0; });
    auto stop = std::async(std::launch::async, [&] {
        bool posted = false;
        for (const auto until = std::chrono::steady_clock::now() + 200ms;
             started && !posted && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
            posted = platform::PostThreadMessageW(id, platform::WM_QUIT, 0, 0) != 0;
        return posted;
    });
    const bool kept = stop.wait_for(2s) == std::future_status::ready;
    session.resume_server();
    EXPECT_TRUE(started);
    EXPECT_TRUE(kept) << "a post waited for the server";
    const bool posted = stop.get();
    EXPECT_FALSE(posted) << "the thread had a queue before its connection was made";
    EXPECT_TRUE(posted ||
                eventually([&] { return platform::PostThreadMessageW(id, platform::WM_QUIT, 0, 0) != 0; }, 10s));
    w.waiting.join();
    EXPECT_EQ(result, 0);
}

// A backend installed while a listener's connection is still being made: that listener's wait
// ends once made, as the waits of those already made do.
TEST_F(without_window_manager, AListenerMadeAfterItsBackendWasReplacedEndsItsWait) {
    const std::shared_ptr<platform::backend> layer = platform::current_owner();
    session.pause_server();
    std::atomic<platform::DWORD> id{0};
    std::atomic<int> result{99};
    std::thread waiting([&] {
        id = platform::GetCurrentThreadId();
        platform::MSG msg;
        result = layer->get_message(msg, 0, 0, 0);
    });
    const bool started = eventually([&] { return id != 0; });
    platform::install(std::make_unique<platform::native::posix_backend>());
    session.resume_server();
    EXPECT_TRUE(started);
    EXPECT_TRUE(eventually([&] { return result != 99; }, 10s)) << "it waits on a backend that was replaced";
    // A wait left going is ended on the backend held here, which outlives it.
    (void)eventually([&] { return result != 99 || layer->post_thread_message(id, platform::WM_QUIT, 0, 0); }, 10s);
    waiting.join();
    EXPECT_EQ(result, 0);
}

TEST_F(without_window_manager, ACombinationAnotherClientHoldsIsRefused) {
    typist other(session.display());
    Display* d = other.display();
    const KeyCode s = XKeysymToKeycode(d, XK_s);
    XGrabKey(d, s, ControlMask | ShiftMask, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    auto l = std::make_shared<listener>(std::vector<std::pair<int, platform::UINT>>{{1, 0x4D}, {2, 0x53}});
    ASSERT_TRUE(eventually([&] { return l->ready(); }));
    EXPECT_EQ(l->registered(), (std::vector<bool>{true, false}));
    typist t(session.display());
    t.chord(XK_m);
    ASSERT_TRUE(eventually([&] { return l->ids().size() == 1; }));
}

// A toolkit (Qt's X connection) sets its own process-wide error handler after the layer's first
// connection: the layer still hears its own refusals, and the toolkit's handler still gets the
// errors of the other connections.
std::atomic<int> toolkit_errors{0};
int toolkit_handler(Display*, XErrorEvent*) {
    ++toolkit_errors;
    return 0;
}

TEST_F(without_window_manager, ARefusalIsHeardWhenAnotherHandlerWasSetForTheProcessSince) {
    (void)platform::GetForegroundWindow();  // the layer's connection is made and in use
    const XErrorHandler before = XSetErrorHandler(toolkit_handler);
    typist other(session.display());
    Display* d = other.display();
    XGrabKey(d, XKeysymToKeycode(d, XK_s), ControlMask | ShiftMask, DefaultRootWindow(d), True, GrabModeAsync,
             GrabModeAsync);
    XSync(d, False);
    auto l = std::make_shared<listener>(std::vector<std::pair<int, platform::UINT>>{{1, 0x4D}, {2, 0x53}});
    ASSERT_TRUE(eventually([&] { return l->ready(); }));
    EXPECT_EQ(l->registered(), (std::vector<bool>{true, false}));
    EXPECT_EQ(toolkit_errors.load(), 0) << "the layer's errors reached the process's handler";
    // An error of a connection that is not the layer's.
    XWindowAttributes a{};
    EXPECT_EQ(XGetWindowAttributes(d, 0x7ffffff0, &a), 0);
    EXPECT_EQ(toolkit_errors.load(), 1);
    // A window of the layer's that is gone is still told from a live one.
    EXPECT_FALSE(platform::IsWindow(0x7ffffff0));
    EXPECT_EQ(toolkit_errors.load(), 1);
    XSetErrorHandler(before);
}

TEST_F(with_window_manager, IsIconicFollowsTheManager) {
    auto game = session.open_window({});
    const platform::HWND w = taken_in(game.pid());
    ASSERT_NE(w, 0u);
    EXPECT_FALSE(platform::IsIconic(w));
    platform::ShowWindow(w, platform::SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(eventually([&] { return platform::IsIconic(w) != 0; }));
    platform::ShowWindow(w, platform::SW_RESTORE);
    EXPECT_TRUE(eventually([&] { return platform::IsIconic(w) == 0; }));
}

}  // namespace
}  // namespace x11_test
