// What outlives the main window: its timers and single shots once the window is gone while its
// root lives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

#include "constants/palette.hpp"
#include "launcher_fixture.hpp"
#include "platform/fake.hpp"
#include "window/torvanekbot.hpp"

namespace {

using launcher::TorvanekBot;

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

class WindowLifetime : public launcher_test::installation {
protected:
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
    }
    void TearDown() override {
        bot.reset();
        window_root.reset();
        installation::TearDown();
    }
    std::unique_ptr<QWidget> window_root;
    std::unique_ptr<TorvanekBot> bot;
};

// The window goes while its root lives on: the hotkeys' poll, the tray's actions and the first
// update check (8 s after the start) were all pending, and none of them runs into it.
TEST_F(WindowLifetime, AWindowGoneBeforeItsRootLeavesNoTimerThatCallsIt) {
    window_root = std::make_unique<QWidget>();
    bot = std::make_unique<TorvanekBot>(window_root.get());
    bot->_tray_show();
    bot->_tray_stop_bot();
    bot->_tray_quit();
    const auto pending = pending_intervals(window_root.get());
    ASSERT_THAT(pending, ::testing::Contains(120)) << "the hotkeys' poll";
    ASSERT_THAT(pending, ::testing::Contains(8000)) << "the first update check";
    ::testing::internal::CaptureStderr();
    bot.reset();
    run_past_every_timer(window_root.get());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find(" failed: "), std::string::npos) << said;
    EXPECT_TRUE(window_root->isVisible()) << "nothing closed or hid the root";
}

}  // namespace
