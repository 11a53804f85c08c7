// A capture made on the launcher's page, read back by the engine: a bright icon on a
// 1600 x 900 game window captured as "inventory" is found by the engine's matcher in its own
// box, the image it reads holds the screen's pixels, and captured click points come back as
// the centres of their boxes.
#include <gtest/gtest.h>

#include <QApplication>

#include "dialogs/template_capture.hpp"
#include "engine_side.hpp"
#include "launcher_fixture.hpp"
#include "platform/fake.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"

namespace {

class CaptureRoundTrip : public launcher_test::installation {
protected:
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
        platform::fake::window_spec game;
        game.title = "ARK: Survival Ascended";
        game.rect = {0, 0, 1600, 900};
        desk->add_window(game);
        // A dark desktop with a bright icon of many colours at (400, 300), 200 x 100.
        frame = platform::image(1920, 1080);
        frame.fill(20, 24, 28);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                auto* px = frame.pixel(400 + x, 300 + y);
                px[0] = static_cast<std::uint8_t>(40 + (x * 5) % 200);        // blue
                px[1] = static_cast<std::uint8_t>(60 + (y * 7 + x) % 180);    // green
                px[2] = static_cast<std::uint8_t>(255 - (x * y) % 50);        // red, kept bright
            }
        desk->set_screen(frame);
        write(paths().JSON_DIR / "console.json", R"([{"upper_bound": 50, "lower_bound": 40}])");
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<launcher::TorvanekBot>(root.get());
        bot->_ensure_page("capture");
    }
    void TearDown() override {
        bot.reset();
        root.reset();
        timers.reset();
        installation::TearDown();
    }
    void capture(const QString& name, std::array<double, 4> box) {
        bot->capture_name_var->set(name);
        bot->_start_capture();
        ASSERT_FALSE(bot->capture_dialog.isNull());
        bot->capture_dialog->selection = box;
        bot->capture_dialog->_save();
    }

    platform::image frame;
    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<launcher::TorvanekBot> bot;
};

TEST_F(CaptureRoundTrip, TheEngineFindsTheCapturedIconAndReadsItsPixels) {
    capture(QStringLiteral("inventory"), {400, 300, 600, 400});
    roundtrip::engine_start(paths().DUDEZ_DIR);
    EXPECT_EQ(roundtrip::engine_res_key(), "1600x900");
    EXPECT_GT(roundtrip::engine_match_score("inventory"), 0.99);
    const auto picture = roundtrip::engine_template("inventory");
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 100);
    bool same = true;
    for (int y = 0; y < 100 && same; ++y)
        for (int x = 0; x < 200 && same; ++x)
            for (int c = 0; c < 3; ++c)
                same = same && picture.bgr[(static_cast<std::size_t>(y) * 200 + x) * 3 + c] == frame.pixel(400 + x, 300 + y)[c];
    EXPECT_TRUE(same) << "the image the engine reads differs from the screen";
    roundtrip::engine_stop();
}

TEST_F(CaptureRoundTrip, CapturedClickPointsComeBackAsTheirCentres) {
    bot->_on_capture_target_change(QStringLiteral("نقاط الضغط (الأزرار)"));
    capture(QStringLiteral("search_inventory_x"), {100, 50, 140, 90});
    capture(QStringLiteral("search_bar_bed_y"), {100, 50, 140, 90});
    roundtrip::engine_start(paths().DUDEZ_DIR);
    EXPECT_EQ(roundtrip::engine_pixel_loc("search_inventory_x"), 120);
    EXPECT_EQ(roundtrip::engine_pixel_loc("search_bar_bed_y"), 70);
    roundtrip::engine_stop();
}

}  // namespace
