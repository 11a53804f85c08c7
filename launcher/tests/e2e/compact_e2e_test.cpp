// The card and the game-styled dialog on a real X desktop (Xvfb and openbox, one for the whole
// program: Qt connects to one display per process).
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "constants/class_constants.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "dialogs/ark_dialog.hpp"
#include "dialogs/compact_overlay.hpp"
#include "platform/fake.hpp"
#include "platform/platform.hpp"
#include "widgets/ark_button.hpp"
#include "window/torvanekbot.hpp"
#include "desktop_bot_folder.hpp"
#include "x_session.hpp"

// Last: its macros share names with the toolkit's.
#include "desktop_input.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::dialogs::CompactOverlay;
using namespace std::chrono_literals;

x11_test::x_session* session = nullptr;


class desktop {
public:
    desktop() : d_(XOpenDisplay(session->display().c_str())) {}
    ~desktop() { XCloseDisplay(d_); }
    void click(int x, int y) {
        XTestFakeMotionEvent(d_, -1, x, y, 0);
        XTestFakeButtonEvent(d_, 1, True, 0);
        XTestFakeButtonEvent(d_, 1, False, 0);
        XSync(d_, False);
    }
    void press_at(int x, int y) {
        XTestFakeMotionEvent(d_, -1, x, y, 0);
        XTestFakeButtonEvent(d_, 1, True, 0);
        XSync(d_, False);
    }
    void move_to(int x, int y) {
        XTestFakeMotionEvent(d_, -1, x, y, 0);
        XSync(d_, False);
    }
    void release() {
        XTestFakeButtonEvent(d_, 1, False, 0);
        XSync(d_, False);
    }
    long wm_state(Window w) { return launcher_e2e::wm_state(d_, w); }

private:
    Display* d_;
};

constexpr long iconic = 3, normal = 1;

std::uint32_t rgb(const platform::image& image, int x, int y) {
    const std::uint8_t* bgra = image.pixel(x, y);
    return static_cast<std::uint32_t>(bgra[2]) << 16 | static_cast<std::uint32_t>(bgra[1]) << 8 | bgra[0];
}

// The server's rectangle of a borderless window is where the toolkit has it.
bool placed_where_shown(QWidget* w) {
    platform::RECT r{};
    if (!platform::GetWindowRect(static_cast<platform::HWND>(w->winId()), &r)) return false;
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)) == w->frameGeometry();
}

class OnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        bot_folder.emplace("qv_card_e2e", false);
    }
    void TearDown() override {
        bot_folder.reset();
    }
    static Window native(QWidget* w) { return static_cast<Window>(w->winId()); }
    std::optional<launcher_e2e::desktop_bot_folder> bot_folder;
};

TEST_F(OnTheDesktop, TheCardLetsClicksAndTheFocusStayWithTheGameAndItsButtonsWork) {
    auto game = session->open_window({.x = 100, .y = 100, .width = 800, .height = 600});
    ASSERT_TRUE(game.wait_for_line("ready", 10s));
    platform::HWND game_window = 0;
    ASSERT_TRUE(launcher_e2e::wait_until([&] {
        platform::EnumWindows(
            [&](platform::HWND h, platform::LPARAM) {
                platform::DWORD pid = 0;
                platform::GetWindowThreadProcessId(h, &pid);
                if (pid == static_cast<platform::DWORD>(game.pid())) game_window = h;
                return platform::TRUE_;
            },
            0);
        return game_window != 0 && platform::GetForegroundWindow() == game_window;
    }));
    const platform::image before = platform::capture_region(0, 0, 2560, 1440);

    auto root = std::make_unique<QWidget>();
    auto app = std::make_unique<launcher::TorvanekBot>(root.get());
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(root.get())) == normal; }));
    root->showMinimized();
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(root.get())) == iconic; }));
    ASSERT_TRUE(launcher_e2e::wait_until([&] {
        platform::SetForegroundWindow(game_window);
        return platform::GetForegroundWindow() == game_window;
    }));

    // A running engine for the stop button to stop.
    const auto engine = std::make_shared<platform::fake::scripted_child>(4711, false);
    app->process = engine;
    auto* card = new CompactOverlay(*app);
    card->show_passive(300, 400);
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(card)) == normal; }));
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(card->controls)) == normal; }));
    // The manager has placed them where they were shown.
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return placed_where_shown(card) && placed_where_shown(card->controls); }));
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return card->pos() == QPoint(300, 400); }));

    // A click in the middle of the card reaches the game; the focus stays there.
    // The server may still be applying the card's empty input shape under load: click again
    // until one arrives.
    bool reached = false;
    for (int attempt = 0; attempt < 5 && !reached; ++attempt) {
        desktop().click(300 + 170, 400 + 92);
        reached = game.wait_for_line("button_press 1", 2s);
    }
    EXPECT_TRUE(reached);
    launcher_e2e::wait_until([] { return false; }, 200ms);
    EXPECT_EQ(platform::GetForegroundWindow(), game_window);

    // The corners outside the card's outline show the game and the card itself shows, once the
    // server has drawn and shaped it: a loaded machine may take a while.
    const std::vector<std::pair<int, int>> corners{{301, 401}, {638, 401}, {301, 582}, {638, 582}};
    platform::image shown = platform::capture_region(0, 0, 2560, 1440);
    launcher_e2e::wait_until(
        [&] {
            shown = platform::capture_region(0, 0, 2560, 1440);
            if (rgb(shown, 470, 492) == rgb(before, 470, 492)) return false;
            for (const auto& [x, y] : corners)
                if (rgb(shown, x, y) != rgb(before, x, y)) return false;
            return true;
        },
        10s);
    for (const auto& [x, y] : corners) EXPECT_EQ(rgb(shown, x, y), rgb(before, x, y)) << x << "," << y;
    EXPECT_NE(rgb(shown, 470, 492), rgb(before, 470, 492));  // the card itself shows

    // Its stop button takes the click, clicked again only while none has arrived: it acts once.
    const QPoint stop = card->stop_button->mapToGlobal(card->stop_button->rect().center());
    for (int attempt = 0; attempt < 5 && engine->terminations() == 0; ++attempt) {
        desktop().click(stop.x(), stop.y());
        launcher_e2e::wait_until([&] { return engine->terminations() > 0; }, 3s);
    }
    EXPECT_EQ(engine->terminations(), 1);
    EXPECT_FALSE(app->process);
    EXPECT_EQ(platform::GetForegroundWindow(), game_window);
    root.reset();
}

TEST_F(OnTheDesktop, ADialogOverAnIconifiedParentRestoresItTakesTheFocusAndDragsByItsMargin) {
    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(200, 150, 900, 700);
    parent->show();
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(parent.get())) == normal; }));
    parent->showMinimized();
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(parent.get())) == iconic; }));

    QPointer<launcher::dialogs::ArkDialog> dialog =
        new launcher::dialogs::ArkDialog(parent.get(), "عنوان", "نص الرسالة", {}, [] {});
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return desktop().wm_state(native(parent.get())) == normal; }));
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return platform::GetForegroundWindow() == static_cast<platform::HWND>(dialog->winId()); }));

    // Placed: the server's rectangle and the toolkit's agree, so no move is still on its way.
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return placed_where_shown(dialog); }));
    const QPoint start = dialog->pos();
    const QPoint margin = dialog->mapToGlobal(QPoint(30, 60));
    desktop d;
    d.press_at(margin.x(), margin.y());
    ASSERT_TRUE(launcher_e2e::wait_until([&] { return dialog->drag.has_value(); })) << "the press arrived";
    for (int step = 1; step <= 5; ++step) {
        d.move_to(margin.x() + 8 * step, margin.y() + 5 * step);
        EXPECT_TRUE(launcher_e2e::wait_until([&] { return dialog->pos() == start + QPoint(8 * step, 5 * step); }))
            << "step " << step << ": " << dialog->pos().x() << "," << dialog->pos().y();
    }
    d.release();
    EXPECT_TRUE(launcher_e2e::wait_until([&] { return placed_where_shown(dialog); }));
    EXPECT_EQ(dialog->pos(), start + QPoint(40, 25));
    delete dialog;
}

}  // namespace

// The desktop for the other test files of this program.
x11_test::x_session& launcher_e2e_session() { return *session; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    x11_test::x_session desktop_session(true);
    session = &desktop_session;
    setenv("DISPLAY", desktop_session.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    launcher::settle_theme("ark");
    const int result = RUN_ALL_TESTS();
    platform::fake::install();  // the desktop backend goes before its server
    return result;
}
