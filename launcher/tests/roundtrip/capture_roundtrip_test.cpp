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

// A bright icon of many colours, its pattern set by the desktop position so no two icons are alike.
void draw_icon(platform::image& frame, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            auto* px = frame.pixel(x, y);
            px[0] = static_cast<std::uint8_t>(40 + (x * 5) % 200);      // blue
            px[1] = static_cast<std::uint8_t>(60 + (y * 7 + x) % 180);  // green
            px[2] = static_cast<std::uint8_t>(255 - (x * y) % 50);      // red, kept bright
        }
}

class CaptureRoundTrip : public launcher_test::installation {
protected:
    virtual platform::RECT game_window() const { return {0, 0, 1600, 900}; }
    virtual void draw_icons() { draw_icon(frame, 400, 300, 200, 100); }

    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
        platform::fake::window_spec game;
        game.title = "ARK: Survival Ascended";
        game.rect = game_window();
        desk->add_window(game);
        // A dark desktop with bright icons.
        frame = platform::image(1920, 1080);
        frame.fill(20, 24, 28);
        draw_icons();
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

// At 1920x1080, the size the engine has built-in boxes for, a captured image is matched in the
// region captured with it: tight, with a margin larger than the built-in box, or elsewhere.
class CaptureRoundTripAt1080 : public CaptureRoundTrip {
protected:
    platform::RECT game_window() const override { return {0, 0, 1920, 1080}; }
    void draw_icons() override {
        for (const auto& c : cases) draw_icon(frame, c.icon[0], c.icon[1], c.icon[2], c.icon[3]);
    }

    struct capture_case {
        const char* what;
        const char* name;
        std::array<int, 4> icon;       // left, top, width, height
        std::array<double, 4> select;  // left, top, right, bottom
    };
    // Built-in boxes at 1080: inventory (150, 93) 270 x 112, search (337, 952) 90 x 30,
    // bulk_confirm (735, 697) 450 x 66; the rejoin's multiplayer (75, 82) 63 x 45, escape
    // (1747, 82) 45 x 37, accept (915, 718) 75 x 22.
    static constexpr std::array<capture_case, 3> cases_main{{
        {"a tight box", "inventory", {160, 100, 250, 100}, {160, 100, 410, 200}},
        {"a box with margin", "search", {342, 955, 80, 24}, {332, 945, 432, 989}},
        {"outside the built-in box", "bulk_confirm", {1200, 300, 120, 50}, {1200, 300, 1320, 350}},
    }};
    static constexpr std::array<capture_case, 3> cases_rejoin{{
        {"a tight box", "multiplayer", {80, 88, 50, 30}, {80, 88, 130, 118}},
        {"a box with margin", "escape", {1750, 85, 40, 30}, {1740, 75, 1800, 125}},
        {"outside the built-in box", "accept", {300, 700, 70, 20}, {300, 700, 370, 720}},
    }};
    std::vector<capture_case> cases{[] {
        std::vector<capture_case> all(cases_main.begin(), cases_main.end());
        all.insert(all.end(), cases_rejoin.begin(), cases_rejoin.end());
        return all;
    }()};

    void capture_each(const std::array<capture_case, 3>& list) {
        for (const auto& c : list) capture(QString::fromUtf8(c.name), c.select);
    }
};

TEST_F(CaptureRoundTripAt1080, TheEngineFindsEachCaptureInItsOwnRegion) {
    capture_each(cases_main);
    roundtrip::engine_start(paths().DUDEZ_DIR);
    EXPECT_EQ(roundtrip::engine_res_key(), "1920x1080");
    for (const auto& c : cases_main) {
        double score = 0;
        EXPECT_NO_THROW(score = roundtrip::engine_match_score(c.name)) << c.what;
        EXPECT_GT(score, 0.99) << c.what;
    }
    roundtrip::engine_stop();
}

TEST_F(CaptureRoundTripAt1080, TheRejoinFindsEachCaptureInItsOwnRegion) {
    bot->_on_capture_target_change(QStringLiteral("إعادة الانضمام (join_sim)"));
    capture_each(cases_rejoin);
    roundtrip::engine_start(paths().DUDEZ_DIR);
    for (const auto& c : cases_rejoin) {
        EXPECT_TRUE(roundtrip::rejoin_sees(c.name, 0.99)) << c.what;
        std::pair<int, int> at;
        EXPECT_NO_THROW(at = roundtrip::rejoin_locates(c.name)) << c.what;
        EXPECT_EQ(at, std::pair(c.icon[0] + c.icon[2] / 2, c.icon[1] + c.icon[3] / 2)) << c.what;
    }
    roundtrip::engine_stop();
}

}  // namespace
