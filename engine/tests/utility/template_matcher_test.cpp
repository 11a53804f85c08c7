/*
 * Checks the template matching behind the detectors: which rectangle each one captures, how the
 * colour mask prepares the pixels, and when a score counts as found. A detector picks its region
 * for the current screen size, captures it, loads the template for that size, turns both into
 * masked grey and compares the best score with the threshold. The rectangle tests only read the
 * list of captures and ignore the result, while the scoring tests put a known picture on the fake
 * screen. Broken input, such as a missing image, a failed capture or an uncaptured region, has to
 * throw and never pass as "not found".
 */
#include <cmath>
#include <functional>

#include <opencv2/imgproc.hpp>

#include "common/paths.hpp"
#include "platform/screen.hpp"
#include "vision_test_support.hpp"

namespace vision_test {
namespace {

using ::testing::HasSubstr;
namespace pl = tpl::pipeline;

class matcher : public vision_fixture {
protected:
    // Runs the detector and returns the rectangles it captured.
    std::vector<cv::Rect> captured_by(const std::function<void()>& detector) {
        desk->clear_captures();
        detector();
        return desk->captures();
    }

    // Writes a stand-alone 4 x 4 picture per name, small enough to fit the regions used with it.
    // Without the files the detectors would throw. The files go to the folder of the current
    // screen size, so use_size() has to come first.
    void small_templates(const std::vector<std::string>& names) {
        for (const auto& name : names) write_template(name, noise(4, 4, 7));
    }
};

struct capture_case {
    const char* what;
    std::function<void()> detector;
    cv::Rect box;
};

const std::vector<std::string> DETECTOR_TEMPLATES{"teleporter_title", "teleporter_icon", "crop_seed_found", "wood",
                                                  "starving", "inventory"};

// Fixes the base boxes that the other standard size is derived from. One box per detector is
// expected, so a second capture would fail the test too. roi_brightness works without an image for
// polymer_disabled, as it has no template to match.
TEST_F(matcher, capture_rectangles_at_2560x1440) {
    small_templates(DETECTOR_TEMPLATES);
    const std::vector<capture_case> cases{
        {"check_template", [] { tpl::check_template("teleporter_title", 0.7); }, {200, 135, 405, 185}},
        {"no_bounds shifted", [] { tpl::check_template_no_bounds("teleporter_title", 0.7, 10, -5); },
         {210, 130, 405, 185}},
        {"teleport_icon", [] { tpl::teleport_icon(0.55); }, {800, 200, 1690, 1100}},
        {"first slot, own box", [] { tpl::inventory_first_slot("crop_seed_found", 0.7); }, {1600, 311, 131, 131}},
        {"first slot, fallback", [] { tpl::inventory_first_slot("wood", 0.7); }, {220, 305, 130, 130}},
        {"check_buffs", [] { tpl::check_buffs("starving", 0.7); }, {1120, 240, 300, 900}},
        {"item_counter", [] { tpl::item_counter("wood", 0.7); }, {0, 0, 150, 1440}},
        {"return_location", [] { tpl::return_location("inventory", 0.7); }, {200, 125, 360, 150}},
        {"roi_brightness", [] { tpl::roi_brightness("polymer_disabled"); }, {1610, 320, 112, 112}},
        {"orange", [] { tpl::check_teleporter_orange(); }, {705, 290, 1, 1}},
        {"white_flash", [] { tpl::white_flash(); }, {500, 500, 100, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(captured_by(c.detector), std::vector<cv::Rect>{c.box}) << c.what;
}

// Each value is multiplied by 0.75 and cut, not rounded: 135 becomes 101.25 and then 101, 405
// becomes 303.75 and then 303.
TEST_F(matcher, capture_rectangles_at_1920x1080_shift_after_scaling) {
    use_size(1920, 1080);
    small_templates(DETECTOR_TEMPLATES);
    const std::vector<capture_case> cases{
        {"check_template", [] { tpl::check_template("teleporter_title", 0.7); }, {150, 101, 303, 138}},
        {"no_bounds shifted", [] { tpl::check_template_no_bounds("teleporter_title", 0.7, 10, -5); },
         {160, 96, 303, 138}},
        {"teleport_icon", [] { tpl::teleport_icon(0.55); }, {600, 150, 1267, 825}},
        {"first slot, fallback", [] { tpl::inventory_first_slot("wood", 0.7); }, {165, 228, 97, 97}},
        {"check_buffs", [] { tpl::check_buffs("starving", 0.7); }, {840, 180, 225, 675}},
        {"item_counter", [] { tpl::item_counter("wood", 0.7); }, {0, 0, 112, 1080}},
        {"item_save", [] { tpl::item_save(); }, {0, 0, 112, 1080}},
        {"roi_brightness", [] { tpl::roi_brightness("polymer_disabled"); }, {1207, 240, 84, 84}},
        {"orange keeps 1x1", [] { tpl::check_teleporter_orange(); }, {528, 217, 1, 1}},
        {"white_flash unscaled", [] { tpl::white_flash(); }, {500, 500, 100, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(captured_by(c.detector), std::vector<cv::Rect>{c.box}) << c.what;
}

TEST_F(matcher, capture_rectangles_at_a_custom_size_come_from_each_name_s_own_capture) {
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {
        "teleporter_title": {"x_pct": 0.1, "y_pct": 0.1, "w_pct": 0.2, "h_pct": 0.2},
        "starving": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.05, "h_pct": 0.05},
        "wood": {"x_pct": 0.25, "y_pct": 0.5, "w_pct": 0.05, "h_pct": 0.1},
        "orange": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.001, "h_pct": 0.001}}})");
    use_size(3440, 1440);
    small_templates(DETECTOR_TEMPLATES);
    const std::vector<capture_case> cases{
        {"check_template", [] { tpl::check_template("teleporter_title", 0.7); }, {344, 144, 688, 288}},
        {"no_bounds shifted", [] { tpl::check_template_no_bounds("teleporter_title", 0.7, 10, -5); },
         {354, 139, 688, 288}},
        {"check_buffs by buff", [] { tpl::check_buffs("starving", 0.7); }, {1720, 720, 172, 72}},
        {"first slot by item", [] { tpl::inventory_first_slot("wood", 0.7); }, {860, 720, 172, 144}},
        {"orange", [] { tpl::check_teleporter_orange(); }, {1720, 720, 3, 1}},
        {"white_flash", [] { tpl::white_flash(); }, {500, 500, 100, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(captured_by(c.detector), std::vector<cv::Rect>{c.box}) << c.what;
    // No fallback to the table's boxes, and nothing captured before the error.
    for (const auto& detector : std::vector<std::function<void()>>{
             [] { tpl::teleport_icon(0.55); }, [] { tpl::check_buffs("dehydration", 0.7); },
             [] { tpl::inventory_first_slot("crop_seed_found", 0.7); }, [] { tpl::item_counter("wood", 0.7); }}) {
        desk->clear_captures();
        EXPECT_THROW(detector(), tpl::region_not_captured_error);
        // The region is looked up before the screen is touched. A missing template, by contrast,
        // is noticed only after the capture.
        EXPECT_TRUE(desk->captures().empty());
    }
}

TEST_F(matcher, a_score_equal_to_the_threshold_is_not_found) {
    const cv::Mat screen = noise(2560, 1440, 11);
    show(screen);
    write_template("inventory", screen(cv::Rect(300, 160, 60, 40)).clone());
    // Uses bright_colour, the mask check_template itself applies; with another mask the score
    // could differ in its last digits and the equality case would no longer be tested.
    const double score = pl::run({"inventory", "inventory", "inventory", pl::bright_colour}).score;
    // Guards the setup: the patch was cut from the screen, so anything but a near-perfect score
    // means the region or the picture is wrong.
    EXPECT_NEAR(score, 1.0, 1e-5);
    EXPECT_FALSE(tpl::check_template("inventory", score));
    // The next lower double is enough for a hit, which shows that only exact equality turned the
    // same match down above.
    EXPECT_TRUE(tpl::check_template("inventory", std::nextafter(score, 0.0)));
}

// A template that is one flat colour after masking has no contrast to correlate, so it is treated
// as not found and logged, not as an error.
TEST_F(matcher, the_bright_colour_mask_hides_white_icons_and_a_flat_template_is_never_found) {
    cv::Mat screen(1440, 2560, CV_8UC3, cv::Scalar(30, 30, 30));
    cv::circle(screen, {400, 200}, 20, cv::Scalar(255, 255, 255), cv::FILLED);
    show(screen);
    const fs::path path = write_template("inventory", screen(cv::Rect(370, 170, 60, 60)).clone());

    // Under (0, 30, 200) white (no saturation) and the dark ground both turn black.
    EXPECT_FALSE(tpl::check_template("inventory", -1.0));
    EXPECT_FALSE(tpl::check_template("inventory", 0.7));
    const auto warnings = records_at(logs::WARNING_LEVEL);
    // Both calls above met the same flat template but only one warning is kept, which stops a
    // polling loop from flooding the log.
    ASSERT_EQ(warnings.size(), 1u) << "once per file";
    EXPECT_THAT(warnings[0].message, HasSubstr(path.generic_string()));

    // Under (0, 0, 0) the same file is plain grey and matches.
    EXPECT_TRUE(tpl::check_template_no_bounds("inventory", 0.9));
}

TEST_F(matcher, a_coloured_icon_survives_the_mask) {
    cv::Mat screen(1440, 2560, CV_8UC3, cv::Scalar(30, 30, 30));
    // Pure orange has full saturation and a brightness of 255, so it passes the limits of 30 and
    // 200, while the ground is too dark and has no saturation.
    cv::circle(screen, {400, 200}, 20, cv::Scalar(0, 140, 255), cv::FILLED);  // bright orange
    // The white square is masked to black inside the disc. It disappears in the template and on
    // the screen alike, so the match still holds.
    cv::rectangle(screen, {390, 190, 8, 8}, cv::Scalar(255, 255, 255), cv::FILLED);
    show(screen);
    write_template("inventory", screen(cv::Rect(370, 170, 60, 60)).clone());
    EXPECT_TRUE(tpl::check_template("inventory", 0.9));
}

// Captures arrive with four channels and templates can have three, so both forms must lead to the
// same grey image.
TEST_F(matcher, a_bgra_capture_and_its_bgr_copy_score_the_same) {
    const cv::Mat bgr = noise(300, 200, 5);
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    cv::Mat alpha(bgra.size(), CV_8UC1);
    // Fills the fourth channel with random values from 0 to 255 (the upper limit is exclusive) and
    // puts it in place of the opaque one. If alpha leaked into the mask or the grey value, the
    // scores would differ.
    cv::randu(alpha, 0, 256);
    cv::insertChannel(alpha, bgra, 3);
    const cv::Mat templ = bgr(cv::Rect(40, 50, 30, 20)).clone();
    for (const auto lower : {pl::bright_colour, pl::everything, pl::hsv_bound{0, 0, 150}}) {
        const cv::Mat grey_template = pl::masked_grey(templ, lower);
        const auto from_bgra = pl::match_single(pl::masked_grey(bgra, lower), grey_template);
        const auto from_bgr = pl::match_single(pl::masked_grey(bgr, lower), grey_template);
        // Exact equality of doubles is fair here: identical grey pixels go through identical
        // arithmetic.
        EXPECT_EQ(from_bgra.score, from_bgr.score);
        EXPECT_EQ(from_bgra.location, from_bgr.location);
    }
}

// The literal steps: HSV, inRange, bitwise_and of the colour image, then grey.
cv::Mat literal_masked_grey(const cv::Mat& image, pl::hsv_bound lower) {
    cv::Mat hsv, mask, masked, grey;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    // Both ends are inclusive. The upper limits cut nothing, as 8-bit hue stays below 180 and the
    // other two channels end at 255.
    cv::inRange(hsv, cv::Scalar(lower.h, lower.s, lower.v), cv::Scalar(255, 255, 255), mask);
    // masked starts out empty, so pixels outside the mask come out black rather than with old
    // content.
    cv::bitwise_and(image, image, masked, mask);
    cv::cvtColor(masked, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The order can be swapped because the mask keeps a pixel whole or blacks it out, and the grey
// value of black is 0. Converting first leaves one channel to mask instead of three or four.
TEST_F(matcher, masking_after_the_grey_conversion_gives_the_literal_image) {
    cv::Mat bgra;
    cv::cvtColor(noise(640, 480, 9), bgra, cv::COLOR_BGR2BGRA);
    for (const auto lower : {pl::bright_colour, pl::everything, pl::hsv_bound{0, 0, 150}, pl::hsv_bound{0, 0, 180}}) {
        const cv::Mat ours = pl::masked_grey(bgra, lower);
        const cv::Mat literal = literal_masked_grey(bgra, lower);
        // The comparison yields a non-zero mark for each differing pixel, so a count of 0 means
        // the images are identical, not merely close.
        EXPECT_EQ(cv::countNonZero(ours != literal), 0);
    }
}

TEST_F(matcher, a_missing_template_is_an_error_naming_the_path_after_the_capture) {
    try {
        tpl::check_template("inventory", 0.7);
        ADD_FAILURE();
    } catch (const tpl::template_image_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("assets/icons1440/inventory.png"));
    }
    EXPECT_EQ(desk->captures().size(), 1u);
    // Present for 1440 only: at 1080 the 1080 folder is asked.
    write_template("inventory", noise(8, 8, 1));
    // Switching the size also switches the icon folder. There is no fallback to the picture for
    // 1440, whose icon would have the wrong scale.
    use_size(1920, 1080);
    try {
        tpl::check_template("inventory", 0.7);
        ADD_FAILURE();
    } catch (const tpl::template_image_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("assets/icons1080/inventory.png"));
    }
}

// The file exists but holds plain text, so this covers decoding apart from the missing-file case.
TEST_F(matcher, an_image_that_does_not_decode_is_an_error) {
    write_file(fs::path(icon_folder()) / "inventory.png", "not a png");
    EXPECT_THROW(tpl::check_template("inventory", 0.7), tpl::template_image_error);
}

TEST_F(matcher, a_failed_capture_is_an_error_not_a_miss) {
    // The template is valid, so the capture is the only step that can fail.
    write_template("inventory", noise(8, 8, 1));
    desk->set_capture_fails(true);
    EXPECT_THROW(tpl::check_template("inventory", 0.7), platform::capture_error);
    EXPECT_THROW(tpl::white_flash(), platform::capture_error);
}

// A template has to fit inside its region to be slid over it. At 200 pixels it is wider than the
// 120 available, and this raises an error instead of a miss that would never go away.
TEST_F(matcher, a_template_larger_than_its_region_is_an_error) {
    write_template("search", noise(200, 20, 1));  // search is 120 x 40
    EXPECT_THROW(tpl::check_template_no_bounds("search", 0.7), std::runtime_error);
}

// Users can capture a template again while the program runs, so a picture kept from an earlier
// call must not outlive its file.
TEST_F(matcher, a_replaced_template_file_is_used_at_the_next_call) {
    const cv::Mat screen = noise(2560, 1440, 21);
    show(screen);
    const fs::path path = write_template("inventory", screen(cv::Rect(300, 160, 60, 40)).clone());
    EXPECT_TRUE(tpl::check_template_no_bounds("inventory", 0.99));
    const auto before = fs::last_write_time(path);
    write_template("inventory", noise(60, 40, 99));
    // Two quick writes can get the same file time on a coarse clock. Moving it one second past the
    // first makes the change visible to a check that goes by modification time.
    fs::last_write_time(path, before + std::chrono::seconds(1));  // a later capture
    EXPECT_FALSE(tpl::check_template_no_bounds("inventory", 0.99));
    // With the file gone the call must fail; going on with the picture loaded before would hide
    // the loss.
    fs::remove(path);
    EXPECT_THROW(tpl::check_template_no_bounds("inventory", 0.99), tpl::template_image_error);
}

// A capture the user named in Arabic: its UTF-8 path names the file, on Windows too, where
// OpenCV's own file calls would look for another name.
TEST_F(matcher, a_template_named_in_arabic_is_read_from_its_file) {
    const std::string name = "\xd9\x85\xd8\xad\xd8\xb7\xd8\xa9 \xd9\xa1";  // "محطة ١"
    const cv::Mat picture = noise(12, 9, 3);
    std::vector<unsigned char> png;
    // Encodes in memory and leaves the writing to write_file(), so the test does not depend on
    // OpenCV handling the name either.
    ASSERT_TRUE(cv::imencode(".png", picture, png));
    fs::create_directories(icon_folder());
    write_file(fs::path(icon_folder()) / common::path_from_utf8(name + ".png"), std::string(png.begin(), png.end()));
    const auto templ = pl::load_template(tpl::template_path(name), pl::everything);
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->grey.size(), cv::Size(12, 9));
    EXPECT_EQ(pl::read_image_file(tpl::template_path(name)).size(), cv::Size(12, 9));
    // read_image_file() answers a missing file with an empty image and does not throw, so its
    // callers have to check for that.
    EXPECT_TRUE(pl::read_image_file(tpl::template_path(name + "x")).empty());
}

}  // namespace
}  // namespace vision_test
