/*
 * Checks that template matching split into bands gives the same answer as one call over the whole
 * image, and that the thread pool behind it handles batches and errors. The scenes are seeded
 * noise, so a failure can be repeated. Locations must be equal, while scores may differ by 1e-5.
 */
#include <atomic>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "source/utility/band_pool.hpp"
#include "vision_test_support.hpp"

namespace vision_test {
namespace {

namespace pl = tpl::pipeline;

// Noise with the template cut from it, so the best place is unambiguous.
struct scene {
    cv::Mat image;
    cv::Mat templ;
};

scene make_scene(int width, int height, int tw, int th, unsigned seed) {
    cv::Mat image(height, width, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    // The upper bound of uniform is exclusive, hence the + 1: width 1690 with a template of 169
    // gives x from 0 to 1521, and the last one still fits.
    const int x = rng.uniform(0, width - tw + 1);
    const int y = rng.uniform(0, height - th + 1);
    return {image, image(cv::Rect(x, y, tw, th)).clone()};
}

TEST(banded_match, every_band_count_gives_the_single_call_s_location_and_score) {
    struct size_case {
        int width, height, tw, th;
    };
    const size_case sizes[] = {
        {1690, 1100, 169, 110}, {1670, 880, 167, 88}, {600, 600, 60, 60}, {300, 900, 30, 90},
        {150, 1440, 24, 144},   {400, 120, 40, 24},   {200, 60, 24, 24},  {97, 300, 97, 40},
    };
    unsigned seed = 1;
    for (const auto& s : sizes) {
        for (int round = 0; round < 2; ++round) {
            const auto sc = make_scene(s.width, s.height, s.tw, s.th, seed++);
            const auto single = pl::match_single(sc.image, sc.templ);
            // There are height - th + 1 rows of positions, 991 for the first size, so 10000 asks
            // for more bands than rows and must still find the same place.
            for (const int bands : {2, 3, 5, 8, 13, 10000}) {
                const auto banded = pl::match_banded(sc.image, sc.templ, bands);
                EXPECT_EQ(banded.location, single.location) << s.width << "x" << s.height << " bands " << bands;
                EXPECT_NEAR(banded.score, single.score, 1e-5) << s.width << "x" << s.height << " bands " << bands;
            }
            const auto ours = pl::best_match(sc.image, pl::masked_template{sc.templ, false, "", ""});
            EXPECT_EQ(ours.location, single.location);
            EXPECT_NEAR(ours.score, single.score, 1e-5);
        }
    }
}

// Nothing stands out here, so the best scores lie close together. A row of positions lost or
// scored differently at a band edge could make another place win.
TEST(banded_match, pure_noise_without_a_planted_template_agrees_too) {
    for (unsigned seed = 100; seed < 106; ++seed) {
        cv::Mat image(700, 1000, CV_8UC1);
        cv::Mat templ(70, 100, CV_8UC1);
        cv::RNG rng(seed);
        rng.fill(image, cv::RNG::UNIFORM, 0, 256);
        rng.fill(templ, cv::RNG::UNIFORM, 0, 256);
        const auto single = pl::match_single(image, templ);
        const auto banded = pl::match_banded(image, templ, 8);
        EXPECT_EQ(banded.location, single.location) << seed;
        EXPECT_NEAR(banded.score, single.score, 1e-5) << seed;
    }
}

TEST(banded_match, two_callers_share_the_pool) {
    const auto a = make_scene(1690, 1100, 169, 110, 77);
    const auto b = make_scene(1670, 880, 167, 88, 78);
    const auto expect_a = pl::match_single(a.image, a.templ);
    const auto expect_b = pl::match_single(b.image, b.templ);
    std::thread other([&] {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pl::match_banded(b.image, b.templ, 8).location, expect_b.location);
    });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pl::match_banded(a.image, a.templ, 8).location, expect_a.location);
    other.join();
}

TEST(banded_match, wrong_images_are_errors) {
    const cv::Mat image(100, 100, CV_8UC1, cv::Scalar(0));
    // With 101 rows the template is taller than the image and has no position at all. The next
    // case fails on its three channels, with a different exception type.
    EXPECT_THROW(pl::match_banded(image, cv::Mat(101, 10, CV_8UC1, cv::Scalar(0)), 4), std::runtime_error);
    EXPECT_THROW(pl::match_banded(cv::Mat(100, 100, CV_8UC3), cv::Mat(10, 10, CV_8UC3), 4), std::invalid_argument);
}

}  // namespace
}  // namespace vision_test

namespace vision_test {
namespace {

TEST(band_pool, a_finished_batch_is_never_touched_again) {
    // Workers that wake late find the batch done; its jobs are gone by then.
    auto& pool = tpl::pipeline::band_pool::instance();
    // Atomic because the jobs run on several threads. The exact total shows that each batch ran
    // completely, with no job skipped or repeated.
    std::atomic<int> ran{0};
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::function<void()>> jobs(static_cast<std::size_t>(pool.width()), [&] { ++ran; });
        pool.run_all(jobs);
    }
    EXPECT_EQ(ran.load(), 5000 * pool.width());
}

TEST(band_pool, the_first_error_of_a_batch_reaches_the_caller) {
    // The pool has to carry the exception back to the calling thread; one that escaped a
    // std::thread's own function would end the process.
    std::vector<std::function<void()>> jobs{[] {}, [] { throw std::runtime_error("band failed"); }, [] {}};
    EXPECT_THROW(tpl::pipeline::band_pool::instance().run_all(jobs), std::runtime_error);
}

}  // namespace
}  // namespace vision_test
