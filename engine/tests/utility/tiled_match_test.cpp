// The poll's fast path against the plain pipeline: the one-pass mask on every colour, the
// tiled match on every size the table and the benchmark use, ties, and the plan it keeps.
#include <opencv2/imgproc.hpp>

#include "source/utility/band_pool.hpp"
#include "source/utility/template_tiles.hpp"
#include "vision_test_support.hpp"

namespace vision_test {
namespace {

namespace pl = tpl::pipeline;

// The literal steps: HSV, inRange, bitwise_and of the colour image, then grey.
cv::Mat literal_masked_grey(const cv::Mat& image, pl::hsv_bound lower) {
    // Accepts BGR and BGRA alike, as both conversions ignore alpha. The masked image starts empty,
    // so OpenCV clears it when allocating and pixels outside the mask come out black.
    cv::Mat hsv, mask, masked, grey;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, cv::Scalar(lower.h, lower.s, lower.v), cv::Scalar(255, 255, 255), mask);
    cv::bitwise_and(image, image, masked, mask);
    cv::cvtColor(masked, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

pl::match_result literal_match(const cv::Mat& grey, const cv::Mat& templ) {
    cv::Mat scores;
    cv::matchTemplate(grey, templ, scores, cv::TM_CCOEFF_NORMED);
    double low = 0, high = 0;
    cv::Point low_at, high_at;
    // Among equal maxima minMaxLoc reports the first in row-major order, and the tiled match has
    // to reproduce that choice.
    cv::minMaxLoc(scores, &low, &high, &low_at, &high_at);
    return {high, high_at};
}

pl::masked_template as_template(const cv::Mat& grey) { return pl::masked_template{grey, false, "", ""}; }

TEST(fused_mask, every_colour_is_masked_and_greyed_as_the_literal_steps_do) {
    // All 2^24 colours once, with a random alpha that must not matter.
    cv::Mat bgra(4096, 4096, CV_8UC4);
    cv::RNG rng(3);
    for (int i = 0; i < 4096 * 4096; ++i) {
        auto* p = bgra.ptr<uchar>() + static_cast<std::size_t>(i) * 4;
        // The three low bytes of i become blue, green and red, so i = 66051 (0x010203) gives blue
        // 3, green 2, red 1. Counting through 4096 x 4096 values visits each colour exactly once.
        p[0] = static_cast<uchar>(i & 255);
        p[1] = static_cast<uchar>((i >> 8) & 255);
        p[2] = static_cast<uchar>((i >> 16) & 255);
        p[3] = static_cast<uchar>(rng.uniform(0, 256));
    }
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    // All of these have a lower hue of 0, which the one-pass mask requires. The last three differ
    // in kind: value alone, full saturation alone, and a bound that drops just pure greys and
    // black.
    const pl::hsv_bound bounds[] = {pl::bright_colour, pl::everything, {0, 0, 150}, {0, 0, 180}, {0, 255, 0}, {0, 1, 1}};
    for (const auto lower : bounds) {
        const cv::Mat literal = literal_masked_grey(bgr, lower);
        cv::Mat fused;
        ASSERT_TRUE(pl::tiles::fused_masked_grey(bgra, lower, fused)) << lower.s << " " << lower.v;
        // Comparing gives 255 where two pixels differ, so zero means equality to the last bit; no
        // rounding difference is allowed for the mask.
        EXPECT_EQ(cv::countNonZero(fused != literal), 0) << "bgra, bound " << lower.s << " " << lower.v;
        if (lower == pl::bright_colour) {
            ASSERT_TRUE(pl::tiles::fused_masked_grey(bgr, lower, fused));
            EXPECT_EQ(cv::countNonZero(fused != literal), 0) << "bgr";
        }
    }
}

TEST(fused_mask, a_bound_on_hue_is_left_to_the_full_conversion) {
    const cv::Mat image(10, 10, CV_8UC4, cv::Scalar(1, 2, 3, 255));
    cv::Mat grey;
    // A false return means that nothing was written, and the caller has to take the slower
    // conversion itself. The rest of the test checks that best_match_in_capture does so.
    EXPECT_FALSE(pl::tiles::fused_masked_grey(image, pl::hsv_bound{10, 30, 200}, grey));
    EXPECT_TRUE(grey.empty());
    // The whole poll still agrees with the literal steps for such a bound.
    cv::Mat scene;
    cv::cvtColor(noise(300, 200, 8), scene, cv::COLOR_BGR2BGRA);
    const pl::hsv_bound hue{20, 30, 100};
    const cv::Mat templ = literal_masked_grey(scene(cv::Rect(50, 60, 40, 30)), hue);
    const auto ours = pl::best_match_in_capture(scene, hue, as_template(templ));
    const auto literal = literal_match(literal_masked_grey(scene, hue), templ);
    EXPECT_EQ(ours.location, literal.location);
    EXPECT_NEAR(ours.score, literal.score, 1e-5);
}

// Noise with the template cut from it, so the best place is unambiguous.
struct scene {
    cv::Mat image;
    cv::Mat templ;
};

scene make_scene(int width, int height, int tw, int th, unsigned seed) {
    cv::Mat image(height, width, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    // The upper end of uniform() is exclusive, so the + 1 allows the last position. With a 24x24
    // template in a 24x24 image it leaves 0 as the one choice.
    const int x = rng.uniform(0, width - tw + 1);
    const int y = rng.uniform(0, height - th + 1);
    return {image, image(cv::Rect(x, y, tw, th)).clone()};
}

TEST(tiled_match, every_size_gives_the_single_call_s_location_and_score) {
    struct size_case {
        int width, height, tw, th;
    };
    // Besides large regions the list holds the narrow shapes: {97, 300, 97, 40} has a single
    // column of positions and {24, 24, 24, 24} a single position.
    const size_case sizes[] = {
        {1690, 1100, 169, 110}, {1670, 880, 167, 88}, {600, 600, 60, 60}, {300, 900, 30, 90}, {150, 1440, 24, 144},
        {400, 120, 40, 24},     {200, 60, 24, 24},    {97, 300, 97, 40},  {740, 180, 74, 24}, {50, 40, 24, 24},
        {24, 24, 24, 24},       {2560, 1440, 256, 144}, {1060, 250, 106, 25},
    };
    unsigned seed = 1;
    for (const auto& s : sizes) {
        for (int round = 0; round < 2; ++round) {
            const auto sc = make_scene(s.width, s.height, s.tw, s.th, seed++);
            const auto single = pl::match_single(sc.image, sc.templ);
            // Made outside the poll loop because the plans live in the template. A new one per
            // poll would never reach the kept plan.
            const auto templ = as_template(sc.templ);
            for (int poll = 0; poll < 2; ++poll) {  // the second poll uses the kept plan
                const auto ours = pl::best_match(sc.image, templ);
                EXPECT_EQ(ours.location, single.location) << s.width << "x" << s.height;
                // The location has to be identical, but the score gets a tolerance, because sums
                // over tiles of another size round differently in floating point.
                EXPECT_NEAR(ours.score, single.score, 1e-5) << s.width << "x" << s.height;
            }
        }
    }
}

// The template does not occur in the image, so the best score is low and rivals lie close
// together, which is harder on the choice of location than a clear hit.
TEST(tiled_match, pure_noise_and_a_view_into_a_larger_image_agree_too) {
    for (unsigned seed = 100; seed < 106; ++seed) {
        cv::Mat image(760, 1100, CV_8UC1);
        cv::Mat templ(70, 100, CV_8UC1);
        cv::RNG rng(seed);
        rng.fill(image, cv::RNG::UNIFORM, 0, 256);
        rng.fill(templ, cv::RNG::UNIFORM, 0, 256);
        // The view is 1000 wide inside rows of 1100, so code that assumed tightly packed rows
        // would read the wrong pixels.
        const cv::Mat view = image(cv::Rect(37, 23, 1000, 700));
        const auto single = pl::match_single(view, templ);
        const auto ours = pl::best_match(view, as_template(templ));
        EXPECT_EQ(ours.location, single.location) << seed;
        EXPECT_NEAR(ours.score, single.score, 1e-5) << seed;
    }
}

TEST(tiled_match, a_template_drawn_twice_gives_the_single_call_s_location) {
    // Both copies score above any threshold; the first in row-major order wins, as in one
    // call, wherever the tiles cut. The second copy is a little dimmed in some cases.
    struct twice_case {
        cv::Point first, second;
        int dim;
    };
    const twice_case cases[] = {
        {{1400, 100}, {20, 900}, 0},   // later row, earlier column: another tile column
        {{20, 900}, {1400, 100}, 0},   // the same, drawn in the other order
        {{100, 500}, {1300, 500}, 0},  // one row, far apart
        {{800, 400}, {810, 400}, 0},   // one row, close
        {{50, 50}, {1450, 950}, 3},    // a weaker second copy
        {{1450, 950}, {50, 50}, 3},    // a weaker first copy
    };
    const cv::Size t(169, 110);
    for (const auto& c : cases) {
        cv::Mat screen = noise(1690, 1100, 21);
        const cv::Mat icon = noise(t.width, t.height, 22);
        icon.copyTo(screen(cv::Rect(c.first, t)));
        cv::Mat dimmed;
        // Subtracting 3 from every value shifts the mean, which this score ignores. Without a mask
        // only values below 3, clipped to 0, weaken the copy, so the two scores stay very close.
        icon.convertTo(dimmed, -1, 1, -c.dim);
        // Drawn after the first copy and over it. In the case with 800 and 810 it leaves just the
        // left 10 of the first copy's 169 columns visible.
        dimmed.copyTo(screen(cv::Rect(c.second, t)));
        cv::Mat bgra;
        cv::cvtColor(screen, bgra, cv::COLOR_BGR2BGRA);
        for (const auto lower : {pl::everything, pl::bright_colour}) {
            const cv::Mat templ = literal_masked_grey(icon, lower);
            const auto literal = literal_match(literal_masked_grey(screen, lower), templ);
            const auto ours = pl::best_match_in_capture(bgra, lower, as_template(templ));
            EXPECT_GT(literal.score, 0.9);
            EXPECT_EQ(ours.location, literal.location) << c.first << " " << c.second;
            EXPECT_NEAR(ours.score, literal.score, 1e-5);
        }
    }
}

TEST(tiled_match, small_regions_stay_on_the_calling_thread_and_plans_are_kept_per_size) {
    const auto small = make_scene(200, 60, 24, 24, 5);
    const auto large = make_scene(1690, 1100, 169, 110, 6);
    const auto templ = as_template(small.templ);
    // Asking for the plan here already creates and keeps the one for 200x60, which the five polls
    // below then reuse.
    EXPECT_FALSE(pl::tiles::uses_pool(*templ.plans->get(templ.grey, small.image.size())));
    // With a pool of width 1 there is nothing to share the work with, so the claim about the large
    // region is made for wider pools alone.
    if (pl::band_pool::instance().width() > 1) {
        const auto big = as_template(large.templ);
        EXPECT_TRUE(pl::tiles::uses_pool(*big.plans->get(big.grey, large.image.size())));
    }
    for (int i = 0; i < 5; ++i) pl::best_match(small.image, templ);
    // The same pixels seen through a 150x60 view count as a new size and add the second plan.
    pl::best_match(small.image(cv::Rect(0, 0, 150, 60)), templ);
    EXPECT_EQ(templ.plans->made.size(), 2u) << "one per capture size";
}

class held_captures : public vision_fixture {};

TEST_F(held_captures, a_capture_still_held_keeps_its_pixels_while_later_captures_reuse_buffers) {
    const cv::Mat first = noise(400, 300, 31), second = noise(400, 300, 32);
    show(first);
    const cv::Mat held = seams::grab_region(10, 20, 200, 100);
    show(second);
    for (int i = 0; i < 3; ++i) {
        const cv::Mat later = seams::grab_region(10, 20, 200, 100);
        cv::Mat later_bgr;
        cv::cvtColor(later, later_bgr, cv::COLOR_BGRA2BGR);
        EXPECT_EQ(cv::countNonZero(cv::Mat(later_bgr != second(cv::Rect(10, 20, 200, 100))).reshape(1)), 0);
        // The held image still owns its buffer, so a later capture has to take another one. Each
        // later image is released at the end of its pass, which frees its buffer for reuse.
        EXPECT_NE(later.data, held.data);
    }
    cv::Mat held_bgr;
    cv::cvtColor(held, held_bgr, cv::COLOR_BGRA2BGR);
    // The comparison yields three channels but countNonZero accepts one, hence the reshape.
    // Changed pixels here would mean that a later capture wrote into the held buffer.
    EXPECT_EQ(cv::countNonZero(cv::Mat(held_bgr != first(cv::Rect(10, 20, 200, 100))).reshape(1)), 0);
}

// The benchmark's screen: a 2560x1440 noise frame, one template per table region cut from it
// (a tenth of the region, at least 24 pixels), each polled through the whole pipeline.
class benchmark_images : public vision_fixture {};

TEST_F(benchmark_images, every_table_region_answers_as_the_literal_pipeline) {
    cv::Mat screen(1440, 2560, CV_8UC3);
    cv::RNG rng(2024);
    rng.fill(screen, cv::RNG::UNIFORM, 0, 256);
    show(screen);
    int compared = 0;
    for (const auto& [name, row] : tpl::roi_region_rows) {
        const cv::Rect box(row.start_x, row.start_y, row.width, row.height);
        // "bulk_confirm" at 600x88 gets a 60x24 template: a tenth of the width, but the minimum
        // for the height.
        const cv::Size t(std::max(24, box.width / 10), std::max(24, box.height / 10));
        // Skips regions smaller than the 24 pixel minimum, such as the 1x1 "orange", and any that
        // reach beyond the screen, where cutting a template would fail.
        if (t.width > box.width || t.height > box.height || (box & cv::Rect(0, 0, 2560, 1440)) != box) continue;
        const int x = box.x + rng.uniform(0, box.width - t.width + 1);
        const int y = box.y + rng.uniform(0, box.height - t.height + 1);
        const cv::Mat icon = screen(cv::Rect(cv::Point(x, y), t)).clone();
        const std::string key(name);
        write_template(key, icon);
        const auto literal = literal_match(literal_masked_grey(screen(box), pl::bright_colour),
                                           literal_masked_grey(icon, pl::bright_colour));
        const auto ours = pl::run({key, key, key, pl::bright_colour});
        EXPECT_EQ(ours.location, literal.location) << key;
        EXPECT_NEAR(ours.score, literal.score, 1e-5) << key;
        ++compared;
    }
    // Guards the skip above: were it to drop too many regions, the loop would pass while checking
    // almost nothing.
    EXPECT_GT(compared, 40);
}

}  // namespace
}  // namespace vision_test
