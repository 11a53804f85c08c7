// The launcher against the practice game: TORVANEKBOT on the road's desktop, in the
// installation's layout around the road's bot folder, starts the real engine with F5, fills
// its task list from the engine's snapshots while a pego visit plays under its compact card,
// and stops the engine with Ctrl+Shift+S. The road passes on the game's world and the log,
// as the others do, and on what the launcher shows.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "constants/class_constants.hpp"
#include "constants/folder_layout.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "desktop_input.hpp"
#include "dialogs/compact_overlay.hpp"
#include "pages/control_page.hpp"
#include "platform/platform.hpp"
#include "pego_outcome.hpp"
#include "platform/screen.hpp"
#include "process_gone.hpp"
#include "road.hpp"
#include "screen_layout.hpp"
#include "source/utility/template_.hpp"
#include "utilities/game_window.hpp"
#include "window/torvanekbot.hpp"

// Last: their macros share names with the toolkit's.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace practice {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const QString REST_TEXT = QStringLiteral("استراحة في التك بود");
const QString IDLE_TEXT = QStringLiteral("بانتظار المهمة الجاية");

std::string scenario_file(const std::string& name) { return std::string(PRACTICE_SCENARIOS) + "/" + name; }

// Keeps the launcher's events flowing while it waits.
using launcher_e2e::wait_until;

// The real keyboard of the road's X server, as a user's hands press it.
class keyboard {
public:
    explicit keyboard(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~keyboard() {
        if (d_ != nullptr) XCloseDisplay(d_);
    }
    keyboard(const keyboard&) = delete;
    keyboard& operator=(const keyboard&) = delete;
    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, symbol), down ? True : False, 0);
        XSync(d_, False);
    }
    void tap(KeySym symbol) {
        key(symbol, true);
        key(symbol, false);
    }
    void chord(KeySym symbol) {
        key(XK_Control_L, true);
        key(XK_Shift_L, true);
        tap(symbol);
        key(XK_Shift_L, false);
        key(XK_Control_L, false);
    }

private:
    Display* d_;
};

// The whole desktop as the engine grabs it, written as a PNG.
void save_desktop(const fs::path& file, int width, int height) {
    try {
        platform::image shot = platform::capture_region(0, 0, width, height);
        const cv::Mat bgra(shot.height, shot.width, CV_8UC4, shot.bgra.data());
        cv::imwrite(file.string(), bgra);
    } catch (const std::exception& e) {
        std::cerr << "no desktop picture " << file << ": " << e.what() << '\n';
    }
}

// The share of a window's inner pixels (its rounded edge left out) that the engine's grab of
// the desktop shows as the window draws itself.
double share_in_capture(QWidget* window) {
    const QImage own = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect at = window->frameGeometry();
    const int inset_x = at.width() / 5, inset_y = at.height() / 5;
    platform::image shot;
    try {
        shot = platform::capture_region(at.x(), at.y(), at.width(), at.height());
    } catch (const std::exception&) {
        return 0;
    }
    long same = 0, total = 0;
    for (int y = inset_y; y < std::min(at.height(), own.height()) - inset_y; ++y) {
        for (int x = inset_x; x < std::min(at.width(), own.width()) - inset_x; ++x) {
            const QRgb c = own.pixel(x, y);
            const std::uint8_t* p = shot.pixel(x, y);
            const bool close = std::abs(p[0] - qBlue(c)) <= 8 && std::abs(p[1] - qGreen(c)) <= 8 &&
                               std::abs(p[2] - qRed(c)) <= 8;
            same += close ? 1 : 0;
            ++total;
        }
    }
    return total == 0 ? 0 : static_cast<double>(same) / static_cast<double>(total);
}

// The engine's regions at this size that a rectangle lies over.
std::vector<std::string> regions_under(const QRect& r, const layout& at, bool templates_only) {
    std::vector<std::string> out;
    const cv::Rect window(r.x(), r.y(), r.width(), r.height());
    if (templates_only) {
        for (const auto& spec : engine_templates()) {
            if ((at.box(spec.region) & window).area() > 0 &&
                std::find(out.begin(), out.end(), spec.region) == out.end()) {
                out.push_back(spec.region);
            }
        }
        return out;
    }
    for (const auto& [name, row] : source::utility::template_::roi_region_rows) {
        (void)row;
        if ((at.box(std::string(name)) & window).area() > 0) out.emplace_back(name);
    }
    return out;
}

// Whether the top-level window (its manager's frame) holding one window lies above the one
// holding the other.
bool stacked_above(const std::string& display, unsigned long upper, unsigned long lower) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    const Window root_window = DefaultRootWindow(d);
    const auto top_level = [&](Window w) {
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) return Window(0);
            if (children != nullptr) XFree(children);
            if (parent == root_window || parent == 0) return w;
            w = parent;
        }
    };
    const Window up = top_level(upper), low = top_level(lower);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    long up_at = -1, low_at = -1;
    if (XQueryTree(d, root_window, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {  // bottom first
            if (children[i] == up) up_at = i;
            if (children[i] == low) low_at = i;
        }
        if (children != nullptr) XFree(children);
    }
    XCloseDisplay(d);
    return up_at >= 0 && low_at >= 0 && up_at > low_at;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// What the launcher showed while the road played.
struct launcher_seen {
    std::string engine_exe;   // /proc of the engine it started
    std::string engine_cwd;
    std::map<QString, QString> rows;  // the task list's last rows: name, runs text
    bool rows_filled = false;        // the list had rows while the engine ran
    bool compact = false;            // the card over the game while the engine played
    QRect card, controls;
    bool main_minimised = false;
    bool game_in_front = false;
    std::vector<std::string> under_card;            // every engine region under the card or its controls
    std::vector<std::string> templates_under_card;  // those the game draws a template into
    double card_in_capture = 0;
    bool card_above_game = false;  // in the server's stacking order of the top-level windows
    bool stopped_with_the_hotkey = false;
    pid_t engine_pid = 0;
    QString status_after_stop;
    bool card_hidden_after_stop = false;
    bool main_back_after_stop = false;
    std::string log_text;  // the technical log
    std::string hotkey_log;
};

// TORVANEKBOT in this process, on the road's desktop, as the launcher's other desktop tests
// hold it: its real start-up steps, its real window, the platform's real desktop.
class launcher_on_the_road {
public:
    launcher_on_the_road(int width, int height) : width_(width), height_(height) {}

    engine_owner owner() {
        return {[this](const std::string& display, const std::vector<std::string>& env, const fs::path& bot) {
                    return start(display, env, bot);
                },
                [this] { return done(); }, [this] { stop(); }, [this] { leave(); }};
    }

    launcher_seen seen;

private:
    pid_t start(const std::string& display, const std::vector<std::string>& env, const fs::path& bot) {
        display_ = display;
        // The engine inherits the launcher's environment: the road's.
        for (const auto& entry : env) {
            const auto eq = entry.find('=');
            ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        // The installation: the launcher's folder holds the bot folder, whose engine folder
        // holds the real engine.
        fs::create_directories(bot / "engine");
        fs::copy_file(QUORVEL_PROGRAM, bot / "engine" / "quorvel", fs::copy_options::overwrite_existing);
        const fs::path installation = bot.parent_path();
        shots_ = installation;  // the desktop's pictures stay with the road's folder
        fs::create_directories(installation / "launcher_tmp");
        static int argc = 1;
        static char name[] = "TORVANEKBOT";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        launcher::install_font_substitutes();
        launcher::set_layout(launcher::make_folder_layout(installation, installation / "launcher_tmp"));
        if (!launcher::theme_settled()) launcher::settle_theme();
        launcher::class_constants::class_colours();
        platform::install(platform::make_desktop_backend());
        root_ = std::make_unique<QWidget>();
        bot_ = std::make_unique<launcher::TorvanekBot>(root_.get());
        const auto own = static_cast<platform::HWND>(root_->winId());
        if (!wait_until([&] { return root_->isVisible() && platform::IsWindowVisible(own); }, 20s)) return 0;
        wait_until([] { return false; }, 1500ms);  // its page slides in
        save_desktop(shots_ / "desktop_launcher.png", width_, height_);

        // F5 to the launcher's window, once the manager has given it the focus.
        keyboard k(display_);
        const bool started = wait_until(
            [&] {
                if (platform::GetForegroundWindow() != own) {
                    platform::SetForegroundWindow(own);
                    return false;
                }
                k.tap(XK_F5);
                return wait_until([&] { return bot_->process != nullptr; }, 1000ms);
            },
            30s);
        if (!started) return 0;
        seen.engine_pid = static_cast<pid_t>(bot_->process->pid());
        std::error_code ec;
        seen.engine_exe = fs::read_symlink("/proc/" + std::to_string(seen.engine_pid) + "/exe", ec).string();
        seen.engine_cwd = fs::read_symlink("/proc/" + std::to_string(seen.engine_pid) + "/cwd", ec).string();
        return seen.engine_pid;
    }

    void read_rows() {
        std::map<QString, QString> rows;
        for (auto* row : bot_->tasks_body->findChildren<QWidget*>(QStringLiteral("task_row"))) {
            auto* name = row->findChild<QLabel*>(QStringLiteral("task_name"));
            auto* runs = row->findChild<QLabel*>(QStringLiteral("task_runs"));
            if (name != nullptr && runs != nullptr) rows[name->text()] = runs->text();
        }
        if (!rows.empty()) seen.rows_filled = true;
        seen.rows = rows;
    }

    // Once, while the engine plays a task under the card: where the card lies and what the
    // engine's grab of the screen shows there.
    void look_at_the_card() {
        if (looked_ || !bot_->_compact || !bot_->compact_overlay || !bot_->compact_overlay->isVisible()) return;
        if (!bot_->_current_task || *bot_->_current_task == REST_TEXT || *bot_->_current_task == IDLE_TEXT) return;
        looked_ = true;
        wait_until([] { return false; }, 1200ms);  // the card's once-a-second refresh shows the task
        auto* card = bot_->compact_overlay.data();
        seen.compact = true;
        seen.card = card->frameGeometry();
        if (card->controls) seen.controls = card->controls->frameGeometry();
        seen.main_minimised = platform::IsIconic(bot_->_hwnd()) != 0;
        const auto game = launcher::find_ark_window_hwnd();
        seen.game_in_front = game && platform::GetForegroundWindow() == *game;
        const layout at{width_, height_};
        for (const QRect& r : {seen.card, seen.controls}) {
            for (const auto& n : regions_under(r, at, false)) {
                if (std::find(seen.under_card.begin(), seen.under_card.end(), n) == seen.under_card.end())
                    seen.under_card.push_back(n);
            }
            for (const auto& n : regions_under(r, at, true)) {
                if (std::find(seen.templates_under_card.begin(), seen.templates_under_card.end(), n) ==
                    seen.templates_under_card.end())
                    seen.templates_under_card.push_back(n);
            }
        }
        seen.card_in_capture = share_in_capture(card);
        if (game) seen.card_above_game = stacked_above(display_, static_cast<unsigned long>(card->winId()), *game);
        save_desktop(shots_ / "desktop_compact.png", width_, height_);
    }

    bool done() {
        wait_until([] { return false; }, 100ms);
        read_rows();
        look_at_the_card();
        // The pego visit and the tek-pod rest after it counted, the engine resting in the pod.
        const auto runs = [&](const QString& name) {
            const auto it = seen.rows.find(name);
            return it == seen.rows.end() ? QString() : it->second;
        };
        return runs(QStringLiteral("pego1")) == QStringLiteral("نُفذت 1 مرة") &&
               runs(QStringLiteral("render")) == QStringLiteral("نُفذت 1 مرة") && bot_->_current_task == REST_TEXT;
    }

    void stop() {
        // The game has the focus; the hotkey reaches the launcher through its grab.
        keyboard(display_).chord(XK_s);
        seen.stopped_with_the_hotkey = wait_until([&] { return launcher_test::gone(seen.engine_pid); }, 10s);
        wait_until([&] { return bot_->status_var->get() == QStringLiteral("متوقف") && !bot_->_compact; }, 5s);
        wait_until([] { return false; }, 800ms);  // the window comes back
        seen.status_after_stop = bot_->status_var->get();
        seen.card_hidden_after_stop = !bot_->compact_overlay || !bot_->compact_overlay->isVisible();
        seen.main_back_after_stop = platform::IsIconic(bot_->_hwnd()) == 0 && root_->isVisible();
        save_desktop(shots_ / "desktop_stopped.png", width_, height_);
    }

    void leave() {
        if (!app_) return;
        if (bot_) {
            seen.log_text = bot_->log_text->toPlainText().toStdString();
            if (bot_->engine_running()) bot_->_kill_bot_process();
        }
        std::ifstream hotkeys(launcher::layout().HOTKEY_LOG_FILE);
        std::stringstream text;
        text << hotkeys.rdbuf();
        seen.hotkey_log = text.str();
        bot_.reset();  // before its root
        root_.reset();
        app_.reset();
        platform::install(nullptr);  // the desktop's connections go before its server
    }

    int width_, height_;
    fs::path shots_;
    std::string display_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QWidget> root_;
    std::unique_ptr<launcher::TorvanekBot> bot_;
    bool looked_ = false;
};

long count_moved(const road_result& r, const std::string& item, const std::string& to) {
    long total = 0;
    for (const auto& e : events_of(r, "item_moved")) {
        if (e.value("item", "") == item && e.value("to", "") == to) total += e.value("count", 0L);
    }
    return total;
}

TEST(LauncherRoad, F5StartsTheEngineAPegoVisitPlaysUnderTheCompactCardAndCtrlShiftSStopsIt) {
    launcher_on_the_road launcher(2560, 1440);
    engine_owner owner = launcher.owner();
    road_options o{scenario_file("pego_2560.json"), "pego1", 1, std::chrono::seconds(300)};
    o.owner = &owner;
    const road_result r = run_road(o);
    const finisher done{r};
    const launcher_seen& seen = launcher.seen;
    std::cerr << "compact card " << seen.card.x() << "," << seen.card.y() << " " << seen.card.width() << "x"
              << seen.card.height() << ", its controls " << seen.controls.x() << "," << seen.controls.y() << " "
              << seen.controls.width() << "x" << seen.controls.height() << "; engine regions under them: "
              << joined(seen.under_card) << "; template regions under them: " << joined(seen.templates_under_card)
              << "; the card " << (seen.card_above_game ? "above" : "under") << " the game"
              << "; share of the card's pixels in the engine's grab: " << seen.card_in_capture << std::endl;

    ASSERT_GT(seen.engine_pid, 0) << "F5 started no engine";
    EXPECT_EQ(seen.engine_exe, (r.folder / "bot" / "engine" / "quorvel").string());
    EXPECT_EQ(seen.engine_cwd, (r.folder / "bot").string());
    ASSERT_TRUE(r.finished) << "the launcher's task list never showed the visit and the rest counted\n"
                            << seen.log_text << "\n--- log (tail) ---\n"
                            << (r.log.size() > 6000 ? r.log.substr(r.log.size() - 6000) : r.log);

    // The task list filled from the snapshots.
    EXPECT_TRUE(seen.rows_filled);
    EXPECT_EQ(seen.rows.count(QStringLiteral("pego1")), 1u);
    EXPECT_EQ(seen.rows.count(QStringLiteral("render")), 1u);

    // The card came up over the game at its corner, the main window stepped aside, the game
    // kept the focus, and no region the engine matches a template in lies under the card.
    ASSERT_TRUE(seen.compact) << "the compact card never showed while the engine played";
    EXPECT_EQ(seen.card, QRect(16, 1440 - 184 - 144, 340, 184));
    EXPECT_TRUE(seen.main_minimised);
    EXPECT_TRUE(seen.game_in_front);
    EXPECT_TRUE(seen.templates_under_card.empty()) << joined(seen.templates_under_card);
    // X11 has no capture exclusion: the engine's grab shows whichever lies on top there. Under
    // openbox the focused game, covering the whole screen, is stacked as a full-screen window,
    // above the card's always-on-top layer.
    if (seen.card_above_game) {
        EXPECT_GT(seen.card_in_capture, 0.9);
    } else {
        EXPECT_LT(seen.card_in_capture, 0.5);
    }

    // The visit, as the game's world and the log show it.
    EXPECT_EQ(count_moved(r, "crystal", "character"), 12);
    expect_pego_sorted(r.state);
    EXPECT_FALSE(events_of(r, "entered_pod").empty()) << "the rest after the visit never lay in the pod";
    EXPECT_EQ(r.log.find(" - ERROR - "), std::string::npos) << "the clean road logged an error";

    // Ctrl+Shift+S stopped it: the engine ended, no key stays down, the window is back.
    EXPECT_TRUE(seen.stopped_with_the_hotkey);
    EXPECT_TRUE(r.engine_ended);
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    EXPECT_EQ(seen.status_after_stop, QStringLiteral("متوقف"));
    EXPECT_TRUE(seen.card_hidden_after_stop);
    EXPECT_TRUE(seen.main_back_after_stop);
    EXPECT_NE(seen.log_text.find("تم تشغيل البوت"), std::string::npos);
    EXPECT_NE(seen.log_text.find("تم إيقاف البوت"), std::string::npos);
    EXPECT_EQ(seen.hotkey_log.find("unavailable"), std::string::npos) << seen.hotkey_log;
}

}  // namespace
}  // namespace practice
