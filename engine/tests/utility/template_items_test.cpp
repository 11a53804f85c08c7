/*
 * Checks the search for item icons in the narrow strip at the left of the screen and in an item's
 * own region. Patches cut from a noise image are saved as templates, so the right answer is known
 * to the pixel. item_counter() captures the strip and matches in one call, while item_save() and
 * item_load() split those steps so that one capture can serve many items. return_location()
 * searches the item's own region instead and reports a miss as an empty optional.
 */
#include "vision_test_support.hpp"

namespace vision_test {
namespace {

using ::testing::HasSubstr;

class items : public vision_fixture {
protected:
    // The base SetUp must run first, since show() needs what it prepares. Noise makes a patch
    // match well only at the place it was cut from, which a plain or repeating background would
    // not.
    void SetUp() override {
        vision_fixture::SetUp();
        screen = noise(2560, 1440, 31);
        show(screen);
    }
    cv::Mat screen;
};

// The strip starts at the screen's corner, so strip and screen positions agree here. The second
// half puts an icon at (0, 0), which is also the location given for a miss; callers must look at
// found, not at the location.
TEST_F(items, item_counter_finds_the_icon_in_the_left_strip_by_strip_position) {
    write_template("wood", screen(cv::Rect(40, 700, 32, 32)).clone());
    const auto hit = tpl::item_counter("wood", 0.9);
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.location, cv::Point(40, 700));

    write_template("corner", screen(cv::Rect(0, 0, 32, 32)).clone());
    const auto corner = tpl::item_counter("corner", 0.9);
    EXPECT_TRUE(corner.found);
    EXPECT_EQ(corner.location, cv::Point(0, 0));
}

// The icon at x = 300 lies inside the inventory region but outside the 150 pixel wide strip, so a
// hit would mean the wrong area was searched.
TEST_F(items, item_counter_looks_only_in_the_strip) {
    // inventory has a region of its own, but item_counter searches item_locations.
    write_template("inventory", screen(cv::Rect(300, 160, 32, 32)).clone());
    const auto miss = tpl::item_counter("inventory", 0.9);
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.location, cv::Point(0, 0));
    EXPECT_EQ(desk->captures(), (std::vector<cv::Rect>{{0, 0, 150, 1440}}));
}

TEST_F(items, a_score_equal_to_the_threshold_is_a_miss_for_every_item_operation) {
    write_template("wood", screen(cv::Rect(40, 700, 32, 32)).clone());
    write_template("inventory", screen(cv::Rect(300, 160, 32, 32)).clone());
    // Computes the score along the same path as the code under test, with the same strip and the
    // same mask. Only then is it the identical double, which the equality case depends on.
    const double strip_score =
        tpl::pipeline::best_match(tpl::item_save(), *tpl::pipeline::load_template("assets/icons1440/wood.png",
                                                                                  tpl::pipeline::everything))
            .score;
    const auto miss = tpl::item_counter("wood", strip_score);
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.location, cv::Point(0, 0));
    EXPECT_FALSE(tpl::item_load(tpl::item_save(), "wood", strip_score).found);

    const double own_score = tpl::pipeline::run({"inventory", "inventory", "inventory", tpl::pipeline::everything}).score;
    EXPECT_FALSE(tpl::return_location("inventory", own_score).has_value());
    // nextafter gives the closest double below the score. The same match is a hit there and a miss
    // at the score itself, so the comparison is strictly greater.
    EXPECT_TRUE(tpl::return_location("inventory", std::nextafter(own_score, 0.0)).has_value());
}

TEST_F(items, return_location_is_relative_to_the_item_s_own_region) {
    write_template("inventory", screen(cv::Rect(300, 160, 32, 32)).clone());
    // The icon's screen position less the region's start: 300 - 200 = 100 and 160 - 125 = 35. A
    // caller that wants to click must add the region's origin back.
    EXPECT_EQ(tpl::return_location("inventory", 0.9), cv::Point(100, 35));  // region starts at 200, 125
    write_template("inventory", screen(cv::Rect(200, 125, 32, 32)).clone());
    EXPECT_EQ(tpl::return_location("inventory", 0.9), cv::Point(0, 0));  // a hit, not the miss
    // wood has no region of its own at this size. That raises an error, so it cannot be mistaken
    // for "item not on screen".
    EXPECT_THROW(tpl::return_location("wood", 0.9), tpl::region_missing_error);
}

// The split calls must agree with item_counter() for hits and misses alike; inventory is included
// because its patch lies outside the strip.
TEST_F(items, one_saved_strip_serves_several_items_like_item_counter) {
    write_template("wood", screen(cv::Rect(40, 700, 32, 32)).clone());
    write_template("stone", screen(cv::Rect(90, 20, 24, 40)).clone());
    write_template("inventory", screen(cv::Rect(300, 160, 32, 32)).clone());
    const cv::Mat strip = tpl::item_save();
    EXPECT_EQ(strip.type(), CV_8UC1);
    EXPECT_EQ(strip.size(), cv::Size(150, 1440));
    // Forgets the capture made by item_save(). The three counted below are then one for each
    // item_counter() call.
    desk->clear_captures();
    for (const std::string item : {"wood", "stone", "inventory"}) {
        const auto loaded = tpl::item_load(strip, item, 0.9);
        const auto counted = tpl::item_counter(item, 0.9);
        EXPECT_EQ(loaded.found, counted.found) << item;
        EXPECT_EQ(loaded.location, counted.location) << item;
    }
    EXPECT_EQ(desk->captures().size(), 3u) << "item_load captures nothing";
}

TEST_F(items, failures_are_errors) {
    // The screen is captured before the template is read, so a missing image still costs one
    // capture.
    EXPECT_THROW(tpl::item_counter("wood", 0.7), tpl::template_image_error);
    EXPECT_EQ(desk->captures().size(), 1u) << "after the capture";
    desk->clear_captures();
    EXPECT_THROW(tpl::item_load(tpl::item_save(), "wood", 0.7), tpl::template_image_error);
    EXPECT_EQ(desk->captures().size(), 1u);
    // With the image in place, the channel count is the only thing wrong: the saved strip has to
    // be single-channel grey, and a colour image is refused rather than converted.
    write_template("wood", screen(cv::Rect(40, 700, 32, 32)).clone());
    cv::Mat colour(1440, 150, CV_8UC3, cv::Scalar(0, 0, 0));
    EXPECT_THROW(tpl::item_load(colour, "wood", 0.7), std::invalid_argument);
    // An empty object holds no entry for 3440x1440, and the strip has no default place at a custom
    // size.
    write_file(tpl::CUSTOM_ROI_FILE, "{}");
    use_size(3440, 1440);
    EXPECT_THROW(tpl::item_save(), tpl::region_not_captured_error);
}

}  // namespace
}  // namespace vision_test
