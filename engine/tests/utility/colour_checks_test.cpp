/*
 * Checks two helpers that capture a few screen pixels and print a colour as one line of text, one
 * a mean grey and the other an HSV triple. The tests paint a fake screen, call a helper, then
 * compare the returned value, the collected line and the rectangle captured. The fixture's line
 * sink gathers the printed text for them. The last test runs both helpers on a second thread while
 * template matching runs on the first.
 */
#include <atomic>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "source/utility/colour_checks/console_output.hpp"
#include "source/utility/colour_checks/output_oranage_tp_pixel.hpp"
#include "vision_test_support.hpp"

namespace vision_test {
namespace {

namespace console_output = source::utility::colour_checks::console_output;
namespace orange_pixel = source::utility::colour_checks::output_oranage_tp_pixel;

class colour_checks : public vision_fixture {
protected:
    void SetUp() override {
        vision_fixture::SetUp();
        // Set after the base SetUp. The sink takes the mutex because the last test prints from a
        // second thread while the vector belongs to the fixture.
        seams::set_line_sink([this](const std::string& line) {
            std::lock_guard lock(lines_mutex);
            lines.push_back(line);
        });
    }
    std::mutex lines_mutex;
    std::vector<std::string> lines;
};

TEST_F(colour_checks, the_console_printer_gives_the_mean_grey_and_its_advice) {
    show(cv::Mat(1440, 2560, CV_8UC3, cv::Scalar(56, 56, 56)));
    EXPECT_EQ(console_output::output_mean_colour(), 56.0);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "the average console colour was : 56.0 go to console.json and set +and - 5 from this in the "
                         "respected section IE upperbound = average+5 "});
    // Comparing the whole capture list also shows that the helper captured once and read no other
    // area.
    EXPECT_EQ(desk->captures(), (std::vector<cv::Rect>{{0, 1419, 2560, 2}}));
}

TEST_F(colour_checks, the_console_printer_reads_the_1920_strip_at_every_other_size) {
    // If this custom region were used, the 3440x1440 capture would start at 0.5 * 1440 = 720. The
    // expected top of 1059 shows that the helper ignores it.
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {
        "console_strip_bottom": {"x_pct": 0, "y_pct": 0.5, "w_pct": 1.0, "h_pct": 0.01}}})");
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3440, 1440}}) {
        use_size(w, h);
        // Without this the second pass would still hold the first size's rectangle and the list
        // comparison would fail.
        desk->clear_captures();
        console_output::output_mean_colour();
        EXPECT_EQ(desk->captures(), (std::vector<cv::Rect>{{0, 1059, 1920, 2}})) << w << "x" << h;
    }
}

TEST_F(colour_checks, the_orange_printer_gives_hsv_right_aligned_in_brackets) {
    cv::Mat screen(1440, 2560, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(12, 230, 75));
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    // The matrix is indexed row first, so this is the pixel at x 705, y 290.
    screen.at<cv::Vec3b>(290, 705) = bgr.at<cv::Vec3b>(0, 0);
    show(screen);
    const auto values = orange_pixel::get_orange_pixel();
    cv::Mat expected;
    cv::cvtColor(bgr, expected, cv::COLOR_BGR2HSV);  // the round trip may move a value by one
    const auto e = expected.at<cv::Vec3b>(0, 0);
    EXPECT_EQ(values, (std::array<std::uint8_t, 3>{e[0], e[1], e[2]}));
    ASSERT_EQ(lines.size(), 1u);
    // Pads to three characters: 12 becomes " 12" and 230 stays "230".
    const auto cell = [](int v) { return (v < 10 ? "  " : v < 100 ? " " : "") + std::to_string(v); };
    EXPECT_EQ(lines[0], "[" + cell(e[0]) + " " + cell(e[1]) + " " + cell(e[2]) +
                            "] -> these colours should be put into xxxxxx location in xxxx file");

    lines.clear();
    // On a black screen the line is "[0 0 0]" with no padding, so the column width follows the
    // widest value and is not fixed at three.
    show(cv::Mat(1440, 2560, CV_8UC3, cv::Scalar(0, 0, 0)));
    orange_pixel::get_orange_pixel();
    EXPECT_EQ(lines, std::vector<std::string>{"[0 0 0] -> these colours should be put into xxxxxx location in xxxx file"});
}

TEST_F(colour_checks, the_orange_printer_reads_528_217_at_1080_and_705_290_elsewhere) {
    struct point_case {
        int width;
        int height;
        cv::Rect pixel;
    };
    // The 1080 point is the other one times 0.75 with the fraction dropped: 705 gives 528.75 and
    // 290 gives 217.5.
    for (const auto& c : {point_case{1920, 1080, {528, 217, 1, 1}}, point_case{3440, 1440, {705, 290, 1, 1}},
                          point_case{2560, 1440, {705, 290, 1, 1}}}) {
        use_size(c.width, c.height);
        desk->clear_captures();
        orange_pixel::get_orange_pixel();
        EXPECT_EQ(desk->captures(), std::vector<cv::Rect>{c.pixel}) << c.width << "x" << c.height;
    }
}

TEST_F(colour_checks, printers_on_another_thread_do_not_disturb_the_scheduler_s_matching) {
    const cv::Mat screen = noise(2560, 1440, 41);
    show(screen);
    // The crop starts at (1500, 900) but the match is expected at (700, 700), so locations count
    // from an origin at (800, 200) and not from the screen's corner.
    write_template("bed_icon", screen(cv::Rect(1500, 900, 120, 80)).clone());
    std::atomic<bool> stop{false};
    std::atomic<int> printed{0};
    std::thread discord([&] {
        while (!stop) {
            console_output::output_mean_colour();
            orange_pixel::get_orange_pixel();
            ++printed;
        }
    });
    // A slow machine may start the printer late: match on until it has printed.
    for (int i = 0; i < 10 || printed.load() == 0; ++i) {
        const auto m = tpl::pipeline::run({"bed_icon", "bed_icon", "bed_icon", tpl::pipeline::everything});
        // EXPECT, not ASSERT: an early return here would destroy a thread that is still joinable,
        // which ends the process.
        EXPECT_EQ(m.location, cv::Point(700, 700));
        EXPECT_NEAR(m.score, 1.0, 1e-5);
    }
    // Must come before the join, as the printer loop ends only on this flag.
    stop = true;
    discord.join();
    EXPECT_GT(printed.load(), 0);
}

}  // namespace
}  // namespace vision_test
