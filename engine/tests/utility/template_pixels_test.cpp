/*
 * Draws frames on a fake desktop and checks the detectors that read raw pixels: the mean
 * brightness of a named region, the orange point and the white flash. A test changes some pixels
 * of a black 2560x1440 frame, hands it to show() and only then asks tpl for an answer. Colours for
 * the orange tests are searched for by their HSV values. use_size() changes the window size, while
 * the drawn frame stays 2560x1440.
 */
#include <optional>

#include <opencv2/imgproc.hpp>

#include "vision_test_support.hpp"

namespace vision_test {
namespace {

class pixels : public vision_fixture {
protected:
    // Trace records are below the logger's level, so answers are checked directly.
    void show_pixel(int x, int y, const cv::Vec3b& bgr) {
        // A new black frame per call keeps an earlier pixel from lingering. Black has value 0,
        // below the orange range, so the one drawn pixel decides the answer.
        cv::Mat screen(1440, 2560, CV_8UC3, cv::Scalar(0, 0, 0));
        screen.at<cv::Vec3b>(y, x) = bgr;
        show(screen);
    }
};

TEST_F(pixels, brightness_is_the_mean_grey_of_the_region) {
    cv::Mat screen(1440, 2560, CV_8UC3, cv::Scalar(0, 0, 0));
    show(screen);
    EXPECT_EQ(tpl::roi_brightness("polymer_disabled"), 0.0);
    screen(cv::Rect(1610, 320, 112, 112)).setTo(cv::Scalar(255, 255, 255));
    show(screen);
    EXPECT_EQ(tpl::roi_brightness("polymer_disabled"), 255.0);
    // Blackens the left 56 of 112 columns, so half the region is 255 and half 0, which gives
    // 127.5. A mean cut to an integer would fail here.
    screen(cv::Rect(1610, 320, 56, 112)).setTo(cv::Scalar(0, 0, 0));
    show(screen);
    EXPECT_DOUBLE_EQ(tpl::roi_brightness("polymer_disabled"), 127.5);
}

TEST_F(pixels, brightness_of_an_unknown_name_fails_before_capturing) {
    // The file knows "mystery" but the table does not, and the table knows "polymer_disabled" but
    // the file does not, so the two lookups fail with different errors.
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {"mystery": {"x_pct": 0, "y_pct": 0, "w_pct": 0.1, "h_pct": 0.1}}})");
    use_size(3440, 1440);
    EXPECT_THROW(tpl::roi_brightness("mystery"), tpl::region_missing_error);
    EXPECT_THROW(tpl::roi_brightness("polymer_disabled"), tpl::region_not_captured_error);
    EXPECT_TRUE(desk->captures().empty());
}

// A colour whose OpenCV 8-bit HSV satisfies the predicate, among reddish-orange colours.
std::optional<cv::Vec3b> colour_where(const std::function<bool(const cv::Vec3b& hsv)>& wanted) {
    // Built on the first call and shared by later ones. Red is never below green or blue, which
    // keeps the hue within 0 to 30, and value equals red, so the values 49 to 101 asked for below
    // are all present.
    static const auto table = [] {
        std::vector<cv::Vec3b> bgr;
        for (int r = 30; r <= 120; ++r) {
            for (int g = 0; g <= r; ++g) {
                for (int b = 0; b <= g; ++b) bgr.emplace_back(b, g, r);
            }
        }
        cv::Mat hsv;
        cv::cvtColor(cv::Mat(bgr, true).reshape(3, static_cast<int>(bgr.size())), hsv, cv::COLOR_BGR2HSV);
        std::vector<std::pair<cv::Vec3b, cv::Vec3b>> pairs;
        for (int i = 0; i < hsv.rows; ++i) pairs.emplace_back(bgr[static_cast<std::size_t>(i)], hsv.at<cv::Vec3b>(i, 0));
        return pairs;
    }();
    for (const auto& [bgr, hsv] : table) {
        if (wanted(hsv)) return bgr;
    }
    return std::nullopt;
}

TEST_F(pixels, the_orange_range_includes_both_of_its_ends) {
    const auto in_h = [](int h) { return h >= 10 && h <= 15; };
    const auto in_s = [](int s) { return s >= 211; };
    const auto in_v = [](int v) { return v >= 50 && v <= 100; };
    struct orange_case {
        const char* what;
        std::function<bool(const cv::Vec3b&)> hsv;
        bool orange;
    };
    // A case fixes one channel on or just past an end of its range and keeps the other two inside
    // theirs, so a wrong answer points at a single bound.
    const std::vector<orange_case> cases{
        {"hue 10", [&](const cv::Vec3b& c) { return c[0] == 10 && in_s(c[1]) && in_v(c[2]); }, true},
        {"hue 15", [&](const cv::Vec3b& c) { return c[0] == 15 && in_s(c[1]) && in_v(c[2]); }, true},
        {"hue 9", [&](const cv::Vec3b& c) { return c[0] == 9 && in_s(c[1]) && in_v(c[2]); }, false},
        {"hue 16", [&](const cv::Vec3b& c) { return c[0] == 16 && in_s(c[1]) && in_v(c[2]); }, false},
        {"saturation 211", [&](const cv::Vec3b& c) { return in_h(c[0]) && c[1] == 211 && in_v(c[2]); }, true},
        {"saturation 210", [&](const cv::Vec3b& c) { return in_h(c[0]) && c[1] == 210 && in_v(c[2]); }, false},
        {"value 50", [&](const cv::Vec3b& c) { return in_h(c[0]) && in_s(c[1]) && c[2] == 50; }, true},
        {"value 49", [&](const cv::Vec3b& c) { return in_h(c[0]) && in_s(c[1]) && c[2] == 49; }, false},
        {"value 100", [&](const cv::Vec3b& c) { return in_h(c[0]) && in_s(c[1]) && c[2] == 100; }, true},
        {"value 101", [&](const cv::Vec3b& c) { return in_h(c[0]) && in_s(c[1]) && c[2] == 101; }, false},
    };
    for (const auto& c : cases) {
        const auto colour = colour_where(c.hsv);
        ASSERT_TRUE(colour.has_value()) << c.what;
        show_pixel(705, 290, *colour);
        EXPECT_EQ(tpl::check_teleporter_orange(), c.orange) << c.what;
    }
}

// 705 x 0.75 = 528.75 and 290 x 0.75 = 217.5, both cut down. The neighbour at 529 shows that the
// detector reads no wider than one pixel.
TEST_F(pixels, the_orange_point_at_1080_is_one_pixel_at_528_217) {
    use_size(1920, 1080);
    const auto colour = colour_where([](const cv::Vec3b& c) { return c[0] == 12 && c[1] >= 230 && c[2] == 80; });
    ASSERT_TRUE(colour.has_value());
    show_pixel(528, 217, *colour);
    EXPECT_TRUE(tpl::check_teleporter_orange());
    show_pixel(529, 217, *colour);
    EXPECT_FALSE(tpl::check_teleporter_orange());
}

TEST_F(pixels, a_white_flash_is_80_percent_of_all_four_channels_at_255) {
    // 100 x 100 x 4 = 40,000 values; the capture's alpha (255) makes 10,000 of them.
    // 7,333 white pixels give 21,999 colour values; one more blue value makes 32,000.
    const auto screen_with = [](int white_pixels, bool extra_blue) {
        cv::Mat screen(1440, 2560, CV_8UC3, cv::Scalar(0, 0, 0));
        // Fills the box row by row: 7,333 pixels are 73 full rows and 33 more, which leaves the
        // last pixel, (599, 599), free for the extra blue.
        for (int i = 0; i < white_pixels; ++i) screen.at<cv::Vec3b>(500 + i / 100, 500 + i % 100) = {255, 255, 255};
        if (extra_blue) screen.at<cv::Vec3b>(599, 599) = {255, 0, 0};
        return screen;
    };
    show(screen_with(7333, true));
    EXPECT_TRUE(tpl::white_flash());
    show(screen_with(7333, false));
    EXPECT_FALSE(tpl::white_flash());
    show(screen_with(10000, false));
    EXPECT_TRUE(tpl::white_flash());
    // The box does not move with the window size.
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3440, 1440}}) {
        use_size(w, h);
        show(screen_with(10000, false));
        EXPECT_TRUE(tpl::white_flash()) << w << "x" << h;
    }
}

}  // namespace
}  // namespace vision_test
