// What outlives the main window: its timers and single shots once the window is gone while its
// root lives, and its hotkey listener's thread once the listener is stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

#include "launcher_fixture.hpp"
#include "pages_fixture.hpp"
#include "platform/fake.hpp"
#include "window/hotkey_listener.hpp"
#include "window/torvanekbot.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::TorvanekBot;
using platform::fake::event_kind;

using launcher_test::spin_until;

// The objects the toolkit keeps timers for: everything under root, and the single shots with a
// delay, which wait in objects of the event dispatcher's own.
std::vector<QPointer<QObject>> timer_holders(QObject* root) {
    std::vector<QPointer<QObject>> out;
    for (QObject* o : root->findChildren<QObject*>()) out.emplace_back(o);
    for (QObject* o : QAbstractEventDispatcher::instance()->children()) out.emplace_back(o);
    return out;
}

std::vector<int> pending_intervals(QObject* root) {
    std::vector<int> out;
    for (const auto& holder : timer_holders(root)) {
        for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(holder))
            out.push_back(timer.interval);
    }
    return out;
}

// Runs the queued calls, then fires every pending timer now, as if the longest one's time had
// passed, and again for the timers those armed.
void run_past_every_timer(QObject* root) {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        for (const auto& holder : timer_holders(root)) {
            if (!holder) continue;
            for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(holder)) {
                if (!holder) break;
                QTimerEvent event(timer.timerId);
                QCoreApplication::sendEvent(holder, &event);
            }
        }
    }
    QCoreApplication::sendPostedEvents();
}

// The shared window fixture, without its manual timers: these tests need the toolkit's own.
class WindowLifetime : public launcher_test::main_window {};

// The window goes while its root lives on: the hotkeys' poll, the tray's actions and the first
// update check (8 s after the start) were all pending, and none of them runs into it.
TEST_F(WindowLifetime, AWindowGoneBeforeItsRootLeavesNoTimerThatCallsIt) {
    root = std::make_unique<QWidget>();
    bot = std::make_unique<TorvanekBot>(root.get());
    bot->_tray_show();
    bot->_tray_stop_bot();
    bot->_tray_quit();
    const auto pending = pending_intervals(root.get());
    ASSERT_THAT(pending, ::testing::Contains(120)) << "the hotkeys' poll";
    ASSERT_THAT(pending, ::testing::Contains(8000)) << "the first update check";
    ::testing::internal::CaptureStderr();
    bot.reset();
    run_past_every_timer(root.get());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find(" failed: "), std::string::npos) << said;
    EXPECT_TRUE(root->isVisible()) << "nothing closed or hid the root";
}

// ---- the hotkey listener's thread and the layer ----

class HotkeyListener : public launcher_test::installation {
protected:
    fs::path log() const { return root / "hotkeys.log"; }
};

// A gate the listener's thread waits at before anything else, as a loaded machine starts it late.
struct gate {
    std::mutex mutex;
    std::condition_variable opened_signal;
    bool opened = false;
    void wait() {
        std::unique_lock lock(mutex);
        opened_signal.wait(lock, [this] { return opened; });
    }
    void open() {
        {
            std::lock_guard lock(mutex);
            opened = true;
        }
        opened_signal.notify_all();
    }
};

TEST_F(HotkeyListener, StoppedBeforeItsThreadRanItNeverReachesTheLayer) {
    auto late = std::make_shared<gate>();
    launcher::hotkey_listener listener(log(), [late] { late->wait(); });
    EXPECT_TRUE(listener.stop());
    late->open();
    ASSERT_TRUE(spin_until([&] { return listener.thread_ended(); })) << "it waits inside the layer";
    EXPECT_TRUE(desk->events_of(event_kind::register_hotkey).empty());
    EXPECT_EQ(desk->listeners_waiting(), 0);
}

// Held up inside its first registration (a starved X server, on which a layer may hold posts
// too) past the stop's patience: the stop keeps its patience, and once let go, the thread makes
// neither the second registration nor a wait.
TEST_F(HotkeyListener, AStopThatGaveUpLeavesAThreadThatCallsTheLayerNoMore) {
    for (const auto patience : {std::chrono::milliseconds(0), std::chrono::milliseconds(200)}) {
        SCOPED_TRACE("patience " + std::to_string(patience.count()) + " ms");
        auto& fresh = platform::fake::install();
        fresh.hold_hotkey_registrations(true);
        launcher::hotkey_listener listener(log());
        ASSERT_TRUE(spin_until([&] { return fresh.registrations_held() == 1; }));
        std::atomic<int> stopped{-1};
        std::thread stopper([&] { stopped = listener.stop(patience) ? 1 : 0; });
        const bool kept = spin_until([&] { return stopped != -1; }, std::chrono::seconds(2));
        fresh.hold_hotkey_registrations(false);
        stopper.join();
        EXPECT_TRUE(kept) << "the stop waited for the layer past its patience";
        EXPECT_EQ(stopped, 0);
        ASSERT_TRUE(spin_until([&] { return listener.thread_ended(); })) << "it went on into the layer and waits there";
        EXPECT_EQ(fresh.events_of(event_kind::register_hotkey).size(), 1u);
        EXPECT_EQ(fresh.listeners_waiting(), 0);
    }
}

// Every stop ends in the layer's wait taking the quit (the X11 layer lets go of the thread's
// connection and grabs only then), also a stop that comes while the thread is still registering
// and has no queue to post the quit to yet (the quit is posted once the registering is through).
TEST_F(HotkeyListener, EveryStopIsTakenByTheLayersWait) {
    struct stop_case {
        const char* name;
        bool inside_the_first_registration;
        std::size_t registrations;
    };
    const stop_case cases[] = {
        {"stopped while it waits for a message", false, 2},
        {"stopped inside its first registration, before it has a queue", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& fresh = platform::fake::install();
        fresh.hold_hotkey_registrations(c.inside_the_first_registration);
        launcher::hotkey_listener listener(log());
        ASSERT_TRUE(spin_until([&] {
            return c.inside_the_first_registration ? fresh.registrations_held() == 1 : fresh.listeners_waiting() == 1;
        }));
        bool stopped = false;
        std::thread stopper([&] { stopped = listener.stop(); });
        if (c.inside_the_first_registration) {
            EXPECT_TRUE(spin_until([&] { return listener.stopping(); }));
            fresh.hold_hotkey_registrations(false);
        }
        stopper.join();
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(listener.thread_ended());
        EXPECT_EQ(fresh.messages_pending(), 0u) << "the quit was left in the queue";
        EXPECT_TRUE(fresh.hotkeys().empty()) << "the layer still holds the thread's hotkeys";
        EXPECT_EQ(fresh.events_of(event_kind::register_hotkey).size(), c.registrations);
    }
}

}  // namespace
