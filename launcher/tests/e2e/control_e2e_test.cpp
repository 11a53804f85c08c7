// The control page on a real X desktop: the resolution card follows a game window's outer
// size, a double click on the start switch through XTest acts once, and the alerts that came
// in the compact card show whole after its stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "pages/control_page.hpp"
#include "platform/platform.hpp"
#include "utilities/game_window.hpp"
#include "widgets/mini_toggle.hpp"
#include "window/torvanekbot.hpp"
#include "desktop_bot_folder.hpp"
#include "../alerts_card_shape.hpp"
#include "../render_shots.hpp"
#include "platform/fake.hpp"
#include "x_session.hpp"

// Last: its macros share names with the toolkit's.
#include "desktop_input.hpp"

// The one desktop of this program (compact_e2e_test.cpp starts it).
x11_test::x_session& launcher_e2e_session();

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool spin(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return launcher_e2e::wait_until(condition, limit);
}

std::string lower(const std::string& hex) { return QString::fromStdString(hex).toLower().toStdString(); }

class ControlOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        bot_folder.emplace("qv_control_e2e", false);
    }
    void TearDown() override {
        bot_folder.reset();
    }
    std::optional<launcher_e2e::desktop_bot_folder> bot_folder;
};

TEST_F(ControlOnTheDesktop, TheGameWindowsOuterSizeTurnsItsEntryGreenAndClosingItRed) {
    auto& session = launcher_e2e_session();
    // The frame the window manager adds, measured on a first window.
    std::array<platform::LONG, 4> probe_rect{};
    {
        auto probe = session.open_window({.x = 50, .y = 50, .width = 320, .height = 200});
        ASSERT_TRUE(probe.wait_for_line("ready", 10s));
        ASSERT_TRUE(spin(
            [&] {
                const auto r = launcher::find_ark_window_rect();
                if (r) probe_rect = *r;
                return r.has_value() && (*r)[2] - (*r)[0] >= 320;
            },
            5s));
        spin([] { return false; }, 300ms);  // the manager's frame settles
        probe_rect = launcher::find_ark_window_rect().value_or(probe_rect);
    }
    ASSERT_TRUE(spin([] { return !launcher::find_ark_window_rect(); }, 5s));
    const int frame_w = (probe_rect[2] - probe_rect[0]) - 320, frame_h = (probe_rect[3] - probe_rect[1]) - 200;

    auto root = std::make_unique<QWidget>();
    auto app = std::make_unique<launcher::TorvanekBot>(root.get());
    const auto& p = launcher::palette();
    QLabel* full_hd = app->resolution_labels.at(0).second;
    ASSERT_EQ(app->resolution_labels.at(0).first, QStringLiteral("1920×1080"));
    EXPECT_EQ(launcher::label_colour(full_hd), lower(p.DANGER));
    {
        auto game = session.open_window({.x = 0, .y = 0, .width = 1920 - frame_w, .height = 1080 - frame_h});
        ASSERT_TRUE(game.wait_for_line("ready", 10s));
        EXPECT_TRUE(spin([&] { return launcher::label_colour(full_hd) == lower(p.SUCCESS); }, 4000ms))
            << "at the next 2 s tick (the slack is for a loaded machine)";
        const auto r = launcher::find_ark_window_rect();
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[2] - (*r)[0], 1920);
        EXPECT_EQ((*r)[3] - (*r)[1], 1080);
        EXPECT_EQ(launcher::label_colour(app->resolution_labels.at(1).second), lower(p.DANGER));
    }
    EXPECT_TRUE(spin([&] { return launcher::label_colour(full_hd) == lower(p.DANGER); }, 4000ms)) << "red once closed";
    app.reset();
    root.reset();
}

TEST_F(ControlOnTheDesktop, ADoubleClickOnTheStartSwitchStartsOnce) {
    auto root = std::make_unique<QWidget>();
    auto app = std::make_unique<launcher::TorvanekBot>(root.get());
    std::vector<bool> commands;
    app->start_toggle_command = [&](bool value) { commands.push_back(value); };
    ASSERT_TRUE(spin([&] { return root->isVisible() && app->start_toggle->isVisible(); }, 5s));
    // Placed: the server has the window where the toolkit does, so the click lands on the switch.
    ASSERT_TRUE(spin(
        [&] {
            platform::RECT r{};
            return platform::GetWindowRect(static_cast<platform::HWND>(root->winId()), &r) &&
                   QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)) == root->frameGeometry();
        },
        10s));

    // The page has slid in: the switch holds its place over several turns of the loop.
    QPoint at;
    int still = 0;
    ASSERT_TRUE(spin(
        [&] {
            const QPoint now = app->start_toggle->mapToGlobal(app->start_toggle->rect().center());
            still = now == at ? still + 1 : 0;
            at = now;
            return still >= 10;
        },
        10s));
    Display* d = XOpenDisplay(launcher_e2e_session().display().c_str());
    ASSERT_NE(d, nullptr);
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), 0);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
    }
    XSync(d, False);
    ASSERT_TRUE(spin([&] { return !commands.empty(); }, 10s)) << "the first press acted";
    spin([&] { return commands.size() > 1; }, 500ms);  // the second press, right behind it, had its turn
    EXPECT_EQ(commands, std::vector<bool>{true}) << "the second press of the double click did nothing";

    // A press well after it acts again.
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    EXPECT_TRUE(spin([&] { return commands.size() == 2; }, 10s));
    XCloseDisplay(d);
    app.reset();
    root.reset();
}

// Alerts that come while the compact card shows, on the control page or another, then the
// card's stop: back on the control page the alerts card shows whole rows and counts the rest.
TEST_F(ControlOnTheDesktop, AlertsThatCameInTheCompactCardShowWholeAfterItsStop) {
    auto& session = launcher_e2e_session();
    auto game = session.open_window({.x = 0, .y = 0, .width = 1280, .height = 720});
    ASSERT_TRUE(game.wait_for_line("ready", 10s));
    const QString long_error = launcher_test::long_alert_line(), traceback = launcher_test::traceback_alert_record();
    Display* d = XOpenDisplay(session.display().c_str());
    ASSERT_NE(d, nullptr);
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1360, 870}, {1280, 750}})
    for (const char* page : {"control", "capture"}) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + ", the " + page + " page current";
        auto root = std::make_unique<QWidget>();
        auto app = std::make_unique<launcher::TorvanekBot>(root.get());
        const Window native = static_cast<Window>(root->winId());
        root->resize(w, h);
        ASSERT_TRUE(spin([&] { return launcher_e2e::wm_state(d, native) == 1 && root->size() == QSize(w, h); }, 10s))
            << where;
        app->show_page(page);
        spin([] { return false; }, 300ms);  // the page slides in
        const auto engine = std::make_shared<platform::fake::scripted_child>(4712, false);
        app->process = engine;
        app->enter_compact_mode();
        ASSERT_TRUE(spin([&] { return launcher_e2e::wm_state(d, native) == 3; }, 10s)) << where << ": iconified";
        // Two errors and a warning within a few seconds.
        app->append_log(long_error);
        spin([] { return false; }, 400ms);
        app->append_log(QStringLiteral("12:00:02 - WARNING - feed - berries low\n"));
        spin([] { return false; }, 400ms);
        app->_take_engine_record(traceback);
        spin([] { return false; }, 400ms);
        app->stop_bot_from_overlay();
        engine->finish(0);
        ASSERT_TRUE(spin([&] { return launcher_e2e::wm_state(d, native) == 1; }, 10s)) << where << ": restored";
        app->show_page("control");
        // Settled: the card as it will stay.
        QWidget* card = app->alerts_body->parentWidget()->parentWidget();
        QRect at;
        int still = 0;
        spin(
            [&] {
                const QRect now(card->mapToGlobal(QPoint(0, 0)), card->size());
                still = now == at ? still + 1 : 0;
                at = now;
                return still >= 10;
            },
            10s);
        EXPECT_EQ(launcher_test::alerts_card_fault(*app), "") << where;
        // And the screen shows the card as it is now, not as it was while away.
        EXPECT_LT(launcher_test::alerts_card_stale_share(*app), 0.02) << where;
        launcher_test::save_shot(root->grab().toImage(),
                                 "control_alerts_after_compact_stop_x11_" + std::to_string(w) + "x" + std::to_string(h) +
                                     "_" + page);
        app.reset();
        root.reset();
    }
    XCloseDisplay(d);
}

}  // namespace
