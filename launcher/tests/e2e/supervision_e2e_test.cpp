// The supervision on a real X desktop (Xvfb with openbox, one launcher for the whole program,
// as hotkeys are the desktop's): Ctrl+Shift+M by XTest, a combination another client holds,
// and F5 starting the real engine beside the game's stand-in window.
#include <gtest/gtest.h>

#include <signal.h>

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

#include "../process_gone.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "dialogs/compact_overlay.hpp"
#include "platform/fake.hpp"
#include "platform/platform.hpp"
#include "pages/control_page.hpp"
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

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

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

TEST(SupervisionOnTheDesktop, F5StartsTheRealEngineItsSnapshotFillsTheTasksAndTheStopEndsItsGroup) {
    const fs::path dir = launcher::layout().DUDEZ_DIR;
    write(launcher::layout().SETTINGS_FILE, R"({
        "screen_resolution": "1440", "base_path": "C:/placeholder", "lag_offset": 1.0,
        "iguanadon": "iguanadon", "drop_off": "drop off", "bed_spawn": "render bed",
        "berry_station": "berries", "grindables": "grinder", "berry_type": "Mejoberry",
        "station_yaw": 0, "render_pushout": 90, "external_berry": false, "height_ele": 3,
        "height_grind": 2, "command_prefix": "!", "singleplayer": false, "server_number": "2154",
        "seeds_230": false, "side_crop_plot": false, "y_trap_bot": false,
        "log_channel_dudez": "", "log_active_queue": "", "log_wait_queue": "",
        "discord_api_key": "", "discord_enabled": false})");
    write(dir / "json_files" / "console.json", R"([{"upper_bound": 50, "lower_bound": 40}])");
    write(dir / "json_files" / "pego.json", R"([{"name": "p1", "teleporter": "P1", "delay": 1800}])");
    write(dir / "json_files" / "dudez.json", "[]");
    fs::create_directories(dir / "source" / "logs");
    fs::create_directories(dir / "source" / "join_sim" / "source" / "logs");
    fs::create_directories(launcher::layout().ENGINE_EXE.parent_path());
    fs::copy_file(QV_QUORVEL_PROGRAM, launcher::layout().ENGINE_EXE, fs::copy_options::overwrite_existing);
    bot->settings["bed_spawn"] = "render bed";

    auto game = session->open_window({.x = 0, .y = 0, .width = 1920, .height = 1080});
    ASSERT_TRUE(game.wait_for_line("ready", 10s));
    // F5 to the launcher's own window, once the manager has given it the focus (it focuses the
    // new game window on its own time, which can come after our activation).
    keyboard k;
    const auto own = static_cast<platform::HWND>(bot->root->winId());
    ASSERT_TRUE(spin_until([&] {
        if (platform::GetForegroundWindow() != own) {
            platform::SetForegroundWindow(own);
            return false;
        }
        k.key(XK_F5, true);
        k.key(XK_F5, false);
        return spin_until([] { return bot->engine_running(); }, 1000ms);
    }, 30s));
    const auto pid = static_cast<pid_t>(bot->process->pid());
    // The engine waits for the game, its 5 s grace, then queues its tasks and shows them.
    // Its first snapshot: the pego task runs, the rest is next.
    ASSERT_TRUE(spin_until([] { return bot->_current_task.has_value(); }, 40s)) << bot->log_text->toPlainText().toStdString();
    EXPECT_EQ(bot->_current_task, "البيغو");
    ASSERT_TRUE(bot->_next_task);
    EXPECT_EQ(bot->_next_task->first, "استراحة في التك بود");
    EXPECT_TRUE(bot->log_text->toPlainText().contains("لقائمة الانتظار"));
    // Once its visit has failed (no game screens here) the task waits for its next run: a row.
    ASSERT_TRUE(spin_until([] {
        for (auto* name : bot->tasks_body->findChildren<QLabel*>("task_name")) {
            if (name->text() == "p1") return true;
        }
        return false;
    }, 60s)) << bot->log_text->toPlainText().toStdString();
    bot->stop_bot();
    EXPECT_TRUE(spin_until([&] { return gone(pid); }));
    EXPECT_TRUE(spin_until([] { return bot->status_var->get() == "متوقف"; }));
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
