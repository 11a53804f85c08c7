// The supervision on a real X desktop (Xvfb with openbox, one launcher for the whole program,
// as hotkeys are the desktop's): Ctrl+Shift+M by XTest, a combination another client holds,
// and F5 starting the real engine beside the game's stand-in window.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QTextEdit>
#include <QWidget>

#include "common/paths.hpp"
#include "file_bytes.hpp"
#include "../process_gone.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "dialogs/compact_overlay.hpp"
#include "platform/fake.hpp"
#include "platform/platform.hpp"
#include "pages/control_page.hpp"
#include "utilities/text_direction.hpp"
#include "window/torvanekbot.hpp"
#include "x_session.hpp"

// Last: its macros share names with the toolkit's.
#include "desktop_input.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

x11_test::x_session* session = nullptr;
launcher::TorvanekBot* bot = nullptr;
fs::path folder;

bool spin_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10000ms) {
    return launcher_e2e::wait_until(condition, limit);
}

class keyboard {
public:
    keyboard() : d_(XOpenDisplay(session->display().c_str())) {}
    ~keyboard() { XCloseDisplay(d_); }
    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, symbol), down ? True : False, 0);
        XSync(d_, False);
    }
    void chord(KeySym symbol, int presses = 1) {
        key(XK_Control_L, true);
        key(XK_Shift_L, true);
        for (int i = 0; i < presses; ++i) key(symbol, true);  // more than one: held, repeating
        key(symbol, false);
        key(XK_Shift_L, false);
        key(XK_Control_L, false);
    }
    Display* display() const { return d_; }

private:
    Display* d_;
};

using launcher_e2e::read;
using launcher_e2e::write;

using launcher_test::gone;

TEST(SupervisionOnTheDesktop, AGrabHeldByAnotherClientLeavesTheOtherHotkey) {
    // main() grabbed Ctrl+Shift+S for another client before the launcher started.
    ASSERT_TRUE(spin_until([] {
        return read(launcher::layout().HOTKEY_LOG_FILE).find(" hotkey 2 unavailable (another app already uses it)\n") !=
               std::string::npos;
    }));
    EXPECT_EQ(read(launcher::layout().HOTKEY_LOG_FILE).find("hotkey 1 unavailable"), std::string::npos);
}

TEST(SupervisionOnTheDesktop, CtrlShiftMTogglesOnceAlsoWhenHeld) {
    const auto engine = std::make_shared<platform::fake::scripted_child>(4711, false);  // one that runs
    bot->process = engine;
    keyboard k;
    k.chord(XK_m);
    ASSERT_TRUE(spin_until([] { return bot->_compact; }));
    k.chord(XK_m, 6);  // held down: one toggle back
    ASSERT_TRUE(spin_until([] { return !bot->_compact; }));
    spin_until([] { return false; }, 600ms);
    EXPECT_FALSE(bot->_compact);
    bot->process.reset();
    bot->set_status(false);
}

TEST(SupervisionOnTheDesktop, TheTaskbarBringingTheWindowBackEndsCompactMode) {
    const auto engine = std::make_shared<platform::fake::scripted_child>(4712, false);
    bot->process = engine;
    bot->enter_compact_mode();
    ASSERT_TRUE(bot->_compact);
    const Window own = static_cast<Window>(bot->root->winId());
    ASSERT_TRUE(spin_until([&] { return platform::IsIconic(static_cast<platform::HWND>(own)) != 0; }));
    // What a taskbar sends for a click on the window's button.
    keyboard taskbar;
    Display* d = taskbar.display();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = own;
    ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // from a pager
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(d, False);
    EXPECT_TRUE(spin_until([] { return !bot->_compact; }));
    EXPECT_FALSE(bot->compact_overlay->isVisible());
    bot->process.reset();
    bot->set_status(false);
}

// A fresh installation as scripts/run lays it out: its folders, the data files that ship and
// the engine; no templates.
void lay_out_a_fresh_installation() {
    const fs::path dir = launcher::layout().DUDEZ_DIR;
    for (const char* sub : {"json_files", "assets", "source/logs", "templates", "engine", "source/join_sim/source/logs",
                            "source/join_sim/assets"}) {
        fs::create_directories(dir / sub);
    }
    fs::copy(common::path_from_utf8(QV_SHIPPED_DATA_DIR), dir, fs::copy_options::recursive | fs::copy_options::skip_existing);
    if (bot->engine_running()) bot->_kill_bot_process();  // an earlier test that stopped half-way
    fs::copy_file(common::path_from_utf8(QV_QUORVEL_PROGRAM), launcher::layout().ENGINE_EXE, fs::copy_options::skip_existing);
}

// F5 to the launcher's own window, once the manager has given it the focus (it focuses the new
// game window on its own time, which can come after our activation), until an engine starts.
bool press_f5_until_an_engine_starts() {
    keyboard k;
    const auto own = static_cast<platform::HWND>(bot->root->winId());
    const platform::piped_child* before = bot->process.get();
    return spin_until([&] {
        if (platform::GetForegroundWindow() != own) {
            platform::SetForegroundWindow(own);
            return false;
        }
        k.key(XK_F5, true);
        k.key(XK_F5, false);
        return spin_until([&] { return bot->process && bot->process.get() != before; }, 1000ms);
    }, 30s);
}

TEST(SupervisionOnTheDesktop, F5OnTheShippedDataRunsTheSchedulerAndEachVisitStopsAtItsFirstMissingImage) {
    lay_out_a_fresh_installation();
    const fs::path log_file = launcher::layout().DUDEZ_DIR / "source" / "logs" / "logs.txt";

    auto game = session->open_window({.x = 0, .y = 0, .width = 1920, .height = 1080});
    ASSERT_TRUE(game.wait_for_line("ready", 10s));
    ASSERT_TRUE(press_f5_until_an_engine_starts());
    const auto pid = static_cast<pid_t>(bot->process->pid());
    // The engine waits for the game, its 5 s grace, then queues its tasks and shows them: with
    // no stations yet, the tek-pod rest alone.
    ASSERT_TRUE(spin_until([] { return bot->_current_task.has_value(); }, 40s)) << bot->log_text->toPlainText().toStdString();
    EXPECT_EQ(bot->_current_task, "استراحة في التك بود");
    EXPECT_TRUE(bot->log_text->toPlainText().contains("لقائمة الانتظار"));
    // No template was captured: the visit's first screen test names the image it lacks (a
    // region with no capture at this window size, or a missing picture at a known size).
    ASSERT_TRUE(spin_until([&] {
        const std::string log = read(log_file);
        return log.find(" - ERROR - ") != std::string::npos &&
               (log.find("no captured template/coordinates for '") != std::string::npos ||
                log.find("template image not found: ") != std::string::npos);
    }, 60s)) << read(log_file);
    // The engine wrote that error to its log alone: the errors tile, the alerts and the compact
    // card show it all the same, its message in the alert.
    const auto is_missing_image = [](const QString& text) {
        return text.contains("no captured template/coordinates for '") || text.contains("template image not found: ");
    };
    ASSERT_TRUE(spin_until([&] {
        return std::any_of(bot->alerts.begin(), bot->alerts.end(),
                           [&](const auto& alert) { return alert.kind == "ERROR" && is_missing_image(alert.text); });
    }, 10s)) << bot->log_text->toPlainText().toStdString();
    EXPECT_GT(bot->error_count, 0);
    EXPECT_TRUE(spin_until([] { return !bot->stat_errors_var->get().startsWith("0 / "); }, 5s))
        << bot->stat_errors_var->get().toStdString();
    EXPECT_FALSE(bot->alerts_body->findChildren<QLabel*>("alert_text").isEmpty());
    EXPECT_TRUE(launcher::without_direction_marks(bot->log_text->toPlainText()).contains(" - ERROR - "));
    {
        launcher::dialogs::CompactOverlay card(*bot);
        const QString errors = card.errors_var->get();
        EXPECT_NE(errors, "0 أخطاء");
        EXPECT_TRUE(errors.endsWith(" أخطاء")) << errors.toStdString();
    }
    // Its visit has ended: the task waits for its next run, a row of the list.
    ASSERT_TRUE(spin_until([] {
        for (auto* name : bot->tasks_body->findChildren<QLabel*>("task_name")) {
            if (name->text() == "DUDEZRENDER") return true;
        }
        return false;
    }, 60s)) << bot->log_text->toPlainText().toStdString();
    EXPECT_TRUE(bot->engine_running());
    bot->stop_bot();
    EXPECT_TRUE(spin_until([&] { return gone(pid); }));
    EXPECT_TRUE(spin_until([] { return bot->status_var->get() == "متوقف"; }));
}

TEST(SupervisionOnTheDesktop, AStartWithoutTheSettingsFileShowsTheEnginesLineAsAnAlert) {
    lay_out_a_fresh_installation();
    fs::remove(launcher::layout().SETTINGS_FILE);
    ASSERT_TRUE(press_f5_until_an_engine_starts());
    EXPECT_TRUE(bot->tasks_body->findChildren<QWidget*>("task_row").isEmpty()) << "none of the last run's tasks";
    const auto alert_shown = [] {
        for (auto* label : bot->alerts_body->findChildren<QLabel*>("alert_text")) {
            const QString text = launcher::without_direction_marks(label->text());
            if (text.startsWith("ERROR:missing file") && text.contains("json_files/settings.json")) return true;
        }
        return false;
    };
    EXPECT_TRUE(spin_until(alert_shown, 20s)) << bot->log_text->toPlainText().toStdString();
    EXPECT_TRUE(spin_until([] { return bot->status_var->get() == "متوقف"; }));
    EXPECT_EQ(bot->error_count, 1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    x11_test::x_session desktop_session(true);
    session = &desktop_session;
    setenv("DISPLAY", desktop_session.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    folder = fs::temp_directory_path() / ("qv_supervision_e2e_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder / "bot" / "json_files");
    fs::create_directories(folder / "tmp");
    launcher::set_layout(launcher::make_folder_layout(folder, folder / "tmp"));
    write(launcher::layout().APP_STATE_FILE, R"({"compact_on_start": false})");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    launcher::settle_theme("ark");
    platform::install(platform::make_desktop_backend());
    int result = 1;
    {
        // Another client holds Ctrl+Shift+S before the launcher starts.
        keyboard other;
        XGrabKey(other.display(), XKeysymToKeycode(other.display(), XK_s), ControlMask | ShiftMask,
                 DefaultRootWindow(other.display()), True, GrabModeAsync, GrabModeAsync);
        XSync(other.display(), False);
        auto root = std::make_unique<QWidget>();
        auto window = std::make_unique<launcher::TorvanekBot>(root.get());
        bot = window.get();
        result = RUN_ALL_TESTS();
        if (bot->engine_running()) bot->_kill_bot_process();
        window.reset();
        root.reset();
    }
    platform::fake::install();  // the desktop backend goes before its server
    std::error_code ec;
    fs::remove_all(folder, ec);
    return result;
}
