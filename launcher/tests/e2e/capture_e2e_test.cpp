// A capture made on the page of a real game-like window: the image holds that window's pixels
// and the engine's matcher finds them in its own box at the window's size.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "../roundtrip/engine_side.hpp"
#include "common/paths.hpp"
#include "desktop_bot_folder.hpp"
#include "desktop_input.hpp"
#include "dialogs/template_capture.hpp"
#include "platform/platform.hpp"
#include "platform/screen.hpp"
#include "test_image.hpp"
#include "utilities/game_window.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"
#include "x_session.hpp"

// Last: its macros share names with the toolkit's.
#include "x_probe.hpp"

// Drives the launcher's capture page against a window that paints a known pattern, so each pixel
// of a capture can be compared with test_pixel at the same spot. Both tests first wait until the
// window's rectangle starts at 0,0, then take the offset between that rectangle and the window's
// own picture, because a capture spans the whole rectangle. The first test saves a selection
// through the dialog and lets the engine load and match the stored image. The second puts the
// launcher over the game and checks that the capture shows only the pattern where the picture
// lies. Both share the one X session of the program, and each uses a bot folder of its own.
x11_test::x_session& launcher_e2e_session();  // the program's one desktop

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using launcher_e2e::wait_until;

TEST(CaptureOnTheDesktop, ACaptureHoldsTheWindowsPixelsAndTheEngineFindsThem) {
    const launcher_e2e::desktop_bot_folder bot_folder("qv_capture_e2e", false);
    const fs::path& folder = bot_folder.folder;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the bot is built.
    std::ofstream(folder / "bot" / "json_files" / "console.json") << R"([{"upper_bound": 50, "lower_bound": 40}])";

    auto game = launcher_e2e_session().open_window({.x = 0, .y = 0, .width = 320, .height = 200});
    ASSERT_TRUE(game.wait_for_line("ready"));
    ASSERT_TRUE(wait_until([] { return launcher::find_ark_window_rect().has_value(); }));
    const auto hwnd = launcher::find_ark_window_hwnd();
    ASSERT_TRUE(hwnd);
    x11_test::x_probe probe(launcher_e2e_session().display());
    int cx = 0, cy = 0;
    probe.client_origin(static_cast<Window>(*hwnd), cx, cy);
    // The engine looks at the game window where a game runs, from the desktop's origin.
    ASSERT_TRUE(wait_until([&] {
        const auto found = launcher::find_ark_window_rect();
        return found && (*found)[0] == 0 && (*found)[1] == 0;
    })) << "the window's frame is not at the desktop's origin";
    // Read only after the wait above has seen the origin at 0,0, since a rectangle taken earlier
    // could be one the window manager was still changing.
    const auto rect = *launcher::find_ark_window_rect();

    auto root = std::make_unique<QWidget>();
    auto bot = std::make_unique<launcher::TorvanekBot>(root.get());
    bot->_ensure_page("capture");
    bot->capture_name_var->set(QStringLiteral("inventory"));
    bot->_start_capture();
    ASSERT_FALSE(bot->capture_dialog.isNull());
    // A 100 x 60 box 10 px inside the window's picture.
    const double left = cx - rect[0] + 10, top = cy - rect[1] + 10;
    bot->capture_dialog->selection = std::array<double, 4>{left, top, left + 100, top + 60};
    bot->capture_dialog->_save();

    // Width and height of the whole rectangle, not of the 320 x 200 picture: a 322 x 221 rectangle
    // gives "322x221" and the folder "icons322x221". The engine must arrive at the same key below.
    const std::string key = std::to_string(rect[2] - rect[0]) + "x" + std::to_string(rect[3] - rect[1]);
    const fs::path image_path = folder / "bot" / "assets" / ("icons" + key) / "inventory.png";
    const QImage stored(QString::fromStdString(image_path.string()));
    ASSERT_FALSE(stored.isNull()) << image_path;
    ASSERT_EQ(stored.size(), QSize(100, 60));
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            // The selection began 10 px into the picture, so stored pixel (0, 0) is pattern pixel
            // (10, 10) and (99, 59) is (109, 69).
            const auto want = x11_test::test_pixel(10 + x, 10 + y);
            if (stored.pixel(x, y) != qRgb(want.r, want.g, want.b)) ++differing;
        }
    EXPECT_EQ(differing, 0);

    // Started only once the image is on disk. The checks up to engine_stop are EXPECT, not ASSERT,
    // so a failed one still reaches the stop.
    roundtrip::engine_start(folder / "bot");
    EXPECT_EQ(roundtrip::engine_res_key(), key);
    EXPECT_GT(roundtrip::engine_match_score("inventory"), 0.99);
    roundtrip::engine_stop();

    bot.reset();
    root.reset();
}

// Pixels of the window's picture, at the picture's origin in the image, that are not the test
// pattern the window paints.
int foreign_pixels(const QImage& image, int origin_x, int origin_y, int width, int height) {
    // Counts instead of failing at each pixel, which gives one number to report. The image must
    // hold the origin plus width and height: with origin (5, 25), pattern pixel (0, 0) is read at
    // image pixel (5, 25).
    int foreign = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto want = x11_test::test_pixel(x, y);
            if (image.pixel(origin_x + x, origin_y + y) != qRgb(want.r, want.g, want.b)) ++foreign;
        }
    return foreign;
}

QImage screen_part(int left, int top, int width, int height) {
    // The grab's bytes run blue, green, red, so 10, 20, 30 becomes qRgb(30, 20, 10). The result
    // takes its size from the grab, not from the arguments.
    const platform::image grab = platform::capture_region(left, top, width, height);
    QImage out(grab.width, grab.height, QImage::Format_RGB32);
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            const std::uint8_t* bgra = grab.pixel(x, y);
            out.setPixel(x, y, qRgb(bgra[2], bgra[1], bgra[0]));
        }
    return out;
}

TEST(CaptureOnTheDesktop, TheLauncherStandingOverTheGameIsNotInTheCapture) {
    const launcher_e2e::desktop_bot_folder bot_folder("qv_capture_over", false);
    const fs::path& folder = bot_folder.folder;
    std::ofstream(folder / "bot" / "json_files" / "console.json") << R"([{"upper_bound": 50, "lower_bound": 40}])";

    const int game_w = 1200, game_h = 700;
    auto game = launcher_e2e_session().open_window({.x = 0, .y = 0, .width = game_w, .height = game_h});
    ASSERT_TRUE(game.wait_for_line("ready"));
    ASSERT_TRUE(wait_until([] {
        const auto found = launcher::find_ark_window_rect();
        return found && (*found)[0] == 0 && (*found)[1] == 0;
    }));
    const auto rect = *launcher::find_ark_window_rect();
    x11_test::x_probe probe(launcher_e2e_session().display());
    int cx = 0, cy = 0;
    probe.client_origin(static_cast<Window>(*launcher::find_ark_window_hwnd()), cx, cy);

    // The launcher's window over the middle of the game's picture.
    auto root = std::make_unique<QWidget>();
    auto bot = std::make_unique<launcher::TorvanekBot>(root.get());
    bot->_ensure_page("capture");
    bot->show_page("capture");
    root->setGeometry(200, 150, 1280, 750);
    root->show();
    const int covered_x = 300, covered_y = 250;  // on the screen, inside both windows
    // Proves the overlap before the capture: some of the game's picture must be hidden on the
    // screen, and the launcher's frame must hold the chosen point. Without it, a count of zero
    // foreign pixels later would prove nothing.
    ASSERT_TRUE(wait_until([&] {
        return foreign_pixels(screen_part(cx, cy, game_w, game_h), 0, 0, game_w, game_h) > 0 &&
               root->frameGeometry().contains(covered_x, covered_y);
    })) << "the launcher does not stand over the game";
    ASSERT_TRUE(wait_until([&] { return root->isActiveWindow(); }));
    // Kept from before the capture, to compare with the launcher's place afterwards.
    const QRect placed = root->frameGeometry();

    bot->capture_name_var->set(QStringLiteral("inventory"));
    bot->_start_capture();
    ASSERT_FALSE(bot->capture_dialog.isNull());
    // A reference into the dialog, so it is good only while the dialog lives.
    const QImage& shot = bot->capture_dialog->orig_image;
    ASSERT_EQ(shot.size(), QSize(static_cast<int>(rect[2] - rect[0]), static_cast<int>(rect[3] - rect[1])));
    EXPECT_EQ(foreign_pixels(shot, cx - static_cast<int>(rect[0]), cy - static_cast<int>(rect[1]), game_w, game_h), 0)
        << "the capture holds the launcher's pixels";

    // The launcher is back where it stood, with the dialog over it.
    EXPECT_TRUE(root->isVisible());
    // Polled, because the window manager applies a window's position some time after it is asked.
    EXPECT_TRUE(wait_until([&] { return root->frameGeometry() == placed; }))
        << root->frameGeometry().x() << "," << root->frameGeometry().y() << " for " << placed.x() << "," << placed.y();
    EXPECT_TRUE(wait_until([&] { return bot->capture_dialog->isActiveWindow(); }));
    // The condition is never true, so this runs for the full 500 ms and its result is ignored.
    wait_until([] { return false; }, 500ms);  // the dialog's first frames
    const auto primary = platform::monitor_at(1);
    ASSERT_TRUE(primary);
    const fs::path shots = common::path_from_utf8(QV_TEST_OUTPUT_DIR);
    fs::create_directories(shots);
    // The picture is for a person to look at; the test checks only that it was written.
    EXPECT_TRUE(screen_part(0, 0, primary->width, primary->height)
                    .save(QString::fromStdString(common::path_to_utf8(shots / "capture_dialog_over_the_game.png")), "PNG"));

    // The dialog is closed while the bot that holds it still exists; then the bot goes, and last
    // the root widget it was built on.
    bot->capture_dialog->close();
    bot.reset();
    root.reset();
}

}  // namespace
