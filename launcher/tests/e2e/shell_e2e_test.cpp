// The main window on a real X desktop: Xvfb with openbox, the real pointer and keyboard
// through XTest. Each test runs in a process of its own with a desktop of its own (ctest runs
// them one by one: Qt connects to one display per process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "dialogs/edit_dialog.hpp"
#include "platform/fake.hpp"
#include "platform/platform.hpp"
#include "startup/startup.hpp"
#include "rendering/colour.hpp"
#include "widgets/canvas.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"
#include "desktop_bot_folder.hpp"
#include "x_probe.hpp"
#include "x_session.hpp"

// Last: its macros share names with the toolkit's.
#include "desktop_input.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::TorvanekBot;
using namespace std::chrono_literals;

x11_test::x_session* session = nullptr;

void spin_for(std::chrono::milliseconds time) {
    launcher_e2e::wait_until([] { return false; }, time);
}

// The real pointer and keyboard, and what the server says of a window.
class desktop {
public:
    desktop() : d_(XOpenDisplay(session->display().c_str())) {}
    ~desktop() { XCloseDisplay(d_); }
    desktop(const desktop&) = delete;
    desktop& operator=(const desktop&) = delete;

    void move_to(QPoint at) {
        XTestFakeMotionEvent(d_, -1, at.x(), at.y(), 0);
        XSync(d_, False);
    }
    void button(bool down) {
        XTestFakeButtonEvent(d_, 1, down ? True : False, 0);
        XSync(d_, False);
    }
    void click(QPoint at) {
        move_to(at);
        spin_for(30ms);
        button(true);
        spin_for(30ms);
        button(false);
    }
    // Press, move there in steps with the toolkit running between them, release.
    void drag(QPoint from, QPoint to, int steps = 8) {
        move_to(from);
        spin_for(50ms);
        button(true);
        spin_for(80ms);
        for (int i = 1; i <= steps; ++i) {
            move_to(from + (to - from) * i / steps);
            spin_for(30ms);
        }
        spin_for(80ms);
        button(false);
        spin_for(50ms);
    }
    // The keys pressed in order, released in reverse.
    void keys(std::initializer_list<KeySym> syms) {
        std::vector<KeyCode> codes;
        for (KeySym s : syms) codes.push_back(XKeysymToKeycode(d_, s));
        for (KeyCode c : codes) XTestFakeKeyEvent(d_, c, True, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(d_, *it, False, 0);
        XSync(d_, False);
    }
    long wm_state(Window w) { return launcher_e2e::wm_state(d_, w); }
    bool viewable(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
    }
    Window parent_of(Window w) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, w, &root, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        return parent == root ? 0 : parent;
    }
    QPoint origin_of(Window w) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
        return {x, y};
    }
    // The top-level window the server finds at the point, as a click would: 0 for none.
    Window window_at(QPoint at) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d_, DefaultRootWindow(d_), DefaultRootWindow(d_), at.x(), at.y(), &x, &y, &child);
        return child;
    }
    bool selection_owned(const char* name) {
        return XGetSelectionOwner(d_, XInternAtom(d_, name, False)) != None;
    }

private:
    Display* d_;
};

constexpr long iconic = 3, normal = 1;

std::uint32_t rgb(const platform::image& image, int x, int y) {
    const std::uint8_t* bgra = image.pixel(x, y);
    return static_cast<std::uint32_t>(bgra[2]) << 16 | static_cast<std::uint32_t>(bgra[1]) << 8 | bgra[0];
}

Window native(const QWidget* w) { return static_cast<Window>(w->winId()); }

QPoint centre_of(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

class MainWindowOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        bot_folder.emplace("qv_shell_e2e", false);
    }
    void TearDown() override {
        bot.reset();
        root.reset();
        spin_for(100ms);
        bot_folder.reset();
    }

    // The launcher's window, shown, taken in by the manager, focused and settled.
    TorvanekBot& open() {
        bot.reset();
        root.reset();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<TorvanekBot>(root.get());
        bot->confirm = [](const QString&, const QString&, const QString&, bool) { return true; };
        EXPECT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(root.get())) == normal; }));
        EXPECT_TRUE(launcher_e2e::wait_until([&] { return QApplication::activeWindow() == root.get(); }));
        settle_place();
        return *bot;
    }
    // Waits until the server and the toolkit agree where the window is and it stays there, so
    // the pointer aims at what is on the screen, and until the server finds the window under
    // its drawn frame.
    void settle_place() {
        x11_test::x_probe probe(session->display());
        auto agree = [&] {
            const QRect q = root->frameGeometry();
            return probe.outer_rect(native(root.get())) == platform::RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        };
        auto steady = [&] {
            QRect last;
            int count = 0;
            launcher_e2e::wait_until([&] {
                count = agree() && root->frameGeometry() == last ? count + 1 : 0;
                last = root->frameGeometry();
                return count >= 20;
            }, 10s);
        };
        steady();
        // Now and then (about one start in ten under load) Xvfb with openbox finds the frame
        // under the pointer only in the window's lower right part, though the frame's and the
        // window's shapes read back right. The next move of the window mends it, so the test
        // moves it once.
        const auto grip = frame_point();
        if (grip && desktop().window_at(root->mapToGlobal(*grip)) == 0) {
            const QPoint at = root->pos();
            root->move(at + QPoint(1, 0));
            steady();
            root->move(at);
            steady();
        }
        spin_for(200ms);
    }
    // A point of the drawn frame that moves the window: inside its shape, on no child and no band.
    std::optional<QPoint> frame_point() const {
        for (int y = 20; y < 85; y += 3) {
            for (int x = 30; x < root->width() - 30; x += 7) {
                const QPoint p(x, y);
                if (!root->mask().isEmpty() && !root->mask().contains(p)) continue;
                if (root->childAt(p) != bot->shell) continue;
                if (!bot->_edge_at(x, y).empty()) continue;
                return p;
            }
        }
        return std::nullopt;
    }

    // A point of a side band inside the window's shape, at mid height.
    std::optional<QPoint> band_point(const std::string& edge) const {
        const int y = root->height() / 2;
        for (int i = 0; i < 20; ++i) {
            const int x = edge == "e" ? root->width() - 1 - i : i;
            if (bot->_edge_at(x, y) == edge && (root->mask().isEmpty() || root->mask().contains(QPoint(x, y))))
                return QPoint(x, y);
        }
        return std::nullopt;
    }

    std::optional<launcher_e2e::desktop_bot_folder> bot_folder;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> bot;
};

TEST_F(MainWindowOnTheDesktop, OutsideTheFrameTheWindowBehindShowsAndTakesTheClick) {
    auto behind = session->open_window({.title = "behind", .x = 0, .y = 0, .width = 2560, .height = 1440});
    ASSERT_TRUE(behind.wait_for_line("ready", 10s));
    spin_for(500ms);
    const platform::image before = platform::capture_region(0, 0, 2560, 1440);
    auto& b = open();
    const QRect at = root->frameGeometry();
    // The frame's cut-off corner lies outside the window's shape.
    const QPoint corner = at.topLeft() + QPoint(2, 2);
    ASSERT_FALSE(root->mask().contains(QPoint(2, 2)));
    const QPoint middle = centre_of(b.content);
    ASSERT_TRUE(launcher_e2e::wait_until([&] {
        const platform::image shown = platform::capture_region(0, 0, 2560, 1440);
        return rgb(shown, corner.x(), corner.y()) == rgb(before, corner.x(), corner.y()) &&
               rgb(shown, middle.x(), middle.y()) != rgb(before, middle.x(), middle.y());
    }));
    desktop().click(corner);
    EXPECT_TRUE(behind.wait_for_line("button_press 1", 5s));
}

TEST_F(MainWindowOnTheDesktop, NavigationClicksSwitchPages) {
    auto& b = open();
    for (const char* key : {"about", "settings", "control"}) {
        desktop().click(centre_of(b.nav_button(key)));
        EXPECT_TRUE(launcher_e2e::wait_until([&] { return b.current_page == key; })) << key << " shows " << b.current_page;
    }
}

TEST_F(MainWindowOnTheDesktop, TheMinimiseButtonIconifies) {
    auto& b = open();
    desktop().click(centre_of(b.win_buttons.at(2)));
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(root.get())) == iconic; }));
}

TEST_F(MainWindowOnTheDesktop, MaximiseFillsTheWorkAreaAndRestores) {
    auto& b = open();
    const QRect normal_place = root->frameGeometry();
    desktop().click(centre_of(b._max_button));
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return root->frameGeometry() == QRect(0, 0, 2560, 1440); }));
    x11_test::x_probe probe(session->display());
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return probe.outer_rect(native(root.get())) == platform::RECT{0, 0, 2560, 1440}; }))
        << [&] {
               const platform::RECT r = probe.outer_rect(native(root.get()));
               const QRect q = root->frameGeometry();
               return "on the screen " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                      std::to_string(r.bottom) + ", Qt's " + std::to_string(q.x()) + "," + std::to_string(q.y()) + " " +
                      std::to_string(q.width()) + "x" + std::to_string(q.height());
           }();
    settle_place();
    desktop().click(centre_of(b._max_button));
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return root->frameGeometry() == normal_place; }))
        << root->frameGeometry().x() << "," << root->frameGeometry().y() << " " << root->width() << "x" << root->height();
}

TEST_F(MainWindowOnTheDesktop, TheFrameAndTheEdgesDragWithThePointer) {
    open();
    const auto grip = frame_point();
    ASSERT_TRUE(grip.has_value());
    const QRect start = root->frameGeometry();
    const QPoint from = root->mapToGlobal(*grip);
    desktop().drag(from, from + QPoint(-120, 40));
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return root->frameGeometry() == start.translated(-120, 40); }))
        << root->frameGeometry().x() << "," << root->frameGeometry().y();

    // The right band widens, the left band widens leftwards keeping the right side.
    settle_place();
    const QRect moved = root->frameGeometry();
    const auto east = band_point("e");
    ASSERT_TRUE(east.has_value());
    const QPoint right = root->mapToGlobal(*east);
    desktop().drag(right, right + QPoint(80, 0));
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return root->width() == moved.width() + 80; })) << root->width();
    EXPECT_EQ(root->frameGeometry().x(), moved.x());

    settle_place();
    const QRect wider = root->frameGeometry();
    const auto west = band_point("w");
    ASSERT_TRUE(west.has_value());
    const QPoint left = root->mapToGlobal(*west);
    desktop().drag(left, left + QPoint(-100, 0));
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return root->width() == wider.width() + 100; })) << root->width();
    EXPECT_EQ(root->frameGeometry().x(), wider.x() - 100);
    EXPECT_EQ(root->frameGeometry().right(), wider.right());
}

TEST_F(MainWindowOnTheDesktop, TheKeysWorkInTheWindowAndUnderAnEditDialog) {
    auto& b = open();
    desktop().keys({XK_F5});
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return b.start_key_presses == 1; })) << b.start_key_presses;
    desktop().keys({XK_Control_L, XK_Shift_L, XK_t});
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return b.current_page == "capture"; })) << b.current_page;

    // Ctrl+T alone does nothing.
    b.show_page("about");
    desktop().keys({XK_Control_L, XK_t});
    spin_for(400ms);
    EXPECT_EQ(b.current_page, "about");
    EXPECT_EQ(b.start_key_presses, 1);

    // The same under a modal edit dialog, whose entry has the focus.
    QPointer<launcher::dialogs::EditDialog> dialog = new launcher::dialogs::EditDialog(
        root.get(), "تعديل", {{"name", "الاسم", "text", "قيمة", {}}});
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return dialog && QApplication::activeWindow() == dialog.data(); }));
    spin_for(300ms);
    desktop().keys({XK_F5});
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return b.start_key_presses == 2; })) << b.start_key_presses;
    desktop().keys({XK_Control_L, XK_Shift_L, XK_t});
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return b.current_page == "capture"; })) << b.current_page;
    b.show_page("about");
    desktop().keys({XK_Control_L, XK_t});
    spin_for(400ms);
    EXPECT_EQ(b.current_page, "about");
    EXPECT_TRUE(dialog);  // still open: the keys went through it, not to its close
    delete dialog;
}

TEST_F(MainWindowOnTheDesktop, AlwaysOnTopTogglesTheAboveStateWhileStayingMapped) {
    auto& b = open();
    x11_test::x_probe probe(session->display());
    const Window w = native(root.get());
    EXPECT_FALSE(probe.has_state(w, "_NET_WM_STATE_ABOVE"));
    int hides = 0;
    struct hide_counter : QObject {
        int* count;
        explicit hide_counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) ++*count;
            return false;
        }
    } counter(&hides);
    root->installEventFilter(&counter);

    b.toggle_always_on_top();
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return probe.has_state(w, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(desktop().viewable(w));
    b.toggle_always_on_top();
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return !probe.has_state(w, "_NET_WM_STATE_ABOVE"); }));
    spin_for(200ms);
    EXPECT_TRUE(desktop().viewable(w));
    EXPECT_EQ(desktop().wm_state(w), normal);
    EXPECT_EQ(hides, 0);
    root->removeEventFilter(&counter);
}

QWidget* tooltip_window() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("TorvanekTooltip") && w->isVisible()) return w;
    }
    return nullptr;
}

// A tooltip lying wholly inside the main window shows on the screen with its own colours, as
// the layer's capture and a plain GetImage of the root read it (`xwd -root` shows that area
// black: that is xwd's own reading), and goes when the pointer leaves.
TEST_F(MainWindowOnTheDesktop, ATooltipInsideTheWindowShowsOnTheScreen) {
    auto& b = open();
    QWidget* button = b.nav_button("about");
    desktop d;
    d.move_to(centre_of(button) + QPoint(-3, 0));
    spin_for(100ms);
    d.move_to(centre_of(button));
    QWidget* tip = nullptr;
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return (tip = tooltip_window()) != nullptr; }));
    const QRect g = tip->frameGeometry();
    EXPECT_TRUE(root->frameGeometry().contains(g));
    EXPECT_EQ(g.top(), button->mapToGlobal(QPoint(0, button->height())).y() + 6);
    const auto inside = launcher::parse_colour(launcher::palette().BG_CARD_HOVER);
    const std::uint32_t fill = static_cast<std::uint32_t>(inside.r) << 16 | static_cast<std::uint32_t>(inside.g) << 8 | inside.b;
    int black = 0, filled = 0;
    EXPECT_TRUE(launcher_e2e::wait_until([&] {
        const platform::image shot = platform::capture_region(0, 0, 2560, 1440);
        black = filled = 0;
        for (int y = g.top(); y <= g.bottom(); ++y) {
            for (int x = g.left(); x <= g.right(); ++x) {
                black += rgb(shot, x, y) == 0;
                filled += rgb(shot, x, y) == fill;
            }
        }
        return black == 0 && filled > g.width() * g.height() / 2;
    })) << black << " black and " << filled << " filled of " << g.width() * g.height();

    d.move_to(centre_of(b.content));
    EXPECT_TRUE(launcher_e2e::wait_until([] { return tooltip_window() == nullptr; }));
}

// The tray icon's own window: Qt's widget that the host embeds.
QWidget* tray_icon_window() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (std::strcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0) return w;
    }
    return nullptr;
}

bool balloon_shown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (std::strcmp(w->metaObject()->className(), "QBalloonTip") == 0 && w->isVisible()) return true;
    }
    return false;
}

TEST_F(MainWindowOnTheDesktop, WithATrayHostHidingEmbedsTheIconWhichBringsTheWindowBack) {
    auto host = session->start({"/usr/bin/trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                "--height", "32", "--SetDockType", "true", "--expand", "true"});
    ASSERT_TRUE(launcher_e2e::wait_until([] { return desktop().selection_owned("_NET_SYSTEM_TRAY_S0"); }, 10s));
    auto& b = open();
    ASSERT_TRUE(b.tray_available());

    b.minimize_to_tray();
    EXPECT_FALSE(root->isVisible());
    ASSERT_TRUE(b.tray_icon);
    QWidget* icon = nullptr;
    ASSERT_TRUE(launcher_e2e::wait_until([&] {
        icon = tray_icon_window();
        return icon != nullptr && desktop().parent_of(native(icon)) != 0 && desktop().viewable(native(icon));
    }));
    EXPECT_TRUE(b.tray_icon->shown());
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return !desktop().viewable(native(root.get())); }));

    b._tray_notify(QStringLiteral("البوت مستمر بالعمل"));
    EXPECT_TRUE(launcher_e2e::wait_until(balloon_shown));

    spin_for(300ms);
    const QPoint place = desktop().origin_of(native(icon)) + QPoint(icon->width() / 2, icon->height() / 2);
    desktop().click(place);
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return root->isVisible() && desktop().wm_state(native(root.get())) == normal; }));
    EXPECT_FALSE(b.tray_icon);  // the icon leaves the tray once the window is back
}

// The launcher in a process of its own, started as the program starts, hidden into the tray as
// the close flow's "minimize" hides it; then the tray menu's last item, "إغلاق نهائي".
constexpr const char* tray_quit_folder_variable = "QV_TRAY_QUIT_LAUNCHER";

int launcher_quitting_from_its_tray(int argc, char** argv, const fs::path& folder) {
    QApplication app(argc, argv);
    launcher::startup_options options;
    options.launcher_dir = folder;
    options.temp_dir = folder / "tmp";
    options.on_shown = [](TorvanekBot& b) {
        b.confirm = [](const QString&, const QString&, const QString&, bool) { return true; };
        QTimer::singleShot(300, b.root, [&b] {
            b.minimize_to_tray();
            auto* icon = b.root->findChild<QSystemTrayIcon*>(QStringLiteral("torvanekbot"));
            if (icon == nullptr || icon->contextMenu() == nullptr || icon->contextMenu()->actions().size() != 3) {
                std::fprintf(stderr, "no tray icon with its menu\n");
                QCoreApplication::exit(3);
                return;
            }
            QAction* quit = icon->contextMenu()->actions().back();
            if (quit->text() != QStringLiteral("إغلاق نهائي")) {
                std::fprintf(stderr, "the menu's last item is not the quit\n");
                QCoreApplication::exit(4);
                return;
            }
            // Once the host shows the icon, as a user would see it before the click.
            auto* poll = new QTimer(b.root);
            QObject::connect(poll, &QTimer::timeout, [&b, poll, quit] {
                if (!b.tray_icon || !b.tray_icon->shown()) return;
                poll->stop();
                quit->trigger();
            });
            poll->start(50);
        });
    };
    return launcher::start(app, options);
}

TEST_F(MainWindowOnTheDesktop, TheTraysQuitEndsTheLauncherProcess) {
    auto host = session->start({"/usr/bin/trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                "--height", "32", "--SetDockType", "true", "--expand", "true"});
    ASSERT_TRUE(launcher_e2e::wait_until([] { return desktop().selection_owned("_NET_SYSTEM_TRAY_S0"); }, 10s));
    x11_test::child::options o;
    o.argv = {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=-*"};
    o.env = {std::string(tray_quit_folder_variable) + "=" + bot_folder->folder.string()};
    x11_test::child launcher_process(o);
    const auto status = launcher_process.wait(60s);
    ASSERT_TRUE(status.has_value()) << "the launcher still runs after the tray's quit";
    EXPECT_EQ(*status, 0);
}

TEST_F(MainWindowOnTheDesktop, WithoutATrayHostTheWindowIsIconified) {
    auto& b = open();
    ASSERT_FALSE(b.tray_available());
    b.minimize_to_tray();
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(root.get())) == iconic; }));
    EXPECT_FALSE(b.tray_icon);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* folder = std::getenv(tray_quit_folder_variable)) return launcher_quitting_from_its_tray(argc, argv, folder);
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // listing needs no desktop
    x11_test::x_session desktop_session(true);
    session = &desktop_session;
    setenv("DISPLAY", desktop_session.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // the icon goes to the X tray host, not a bus watcher
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    launcher::settle_theme("ark");
    const int result = RUN_ALL_TESTS();
    platform::fake::install();  // the desktop backend goes before its server
    return result;
}
