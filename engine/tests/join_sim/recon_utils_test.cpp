// The rejoin's matcher on drawn screens and templates: where it captures, the strict
// threshold, what the colour filter leaves out, the waits' counts, missing images and names,
// and flat templates.
#include <opencv2/imgproc.hpp>

#include "rejoin_fixture.hpp"

namespace rejoin_test {
namespace {

using vision_test::noise;

// Tests start at 2560x1440, where images come from icons1440 and the built-in regions apply
// unscaled. Two kinds of check are compared below: check_template matches after the colour filter,
// check_template_no_bounds matches the unfiltered grey images.
class RejoinMatcher : public rejoin_fixture {
protected:
    void SetUp() override {
        rejoin_fixture::SetUp();
        use_size(2560, 1440);
    }
    // A screen of noise with the template pasted at (x, y).
    cv::Mat screen_with(const cv::Mat& templ, int x, int y, unsigned seed = 7) {
        // The picture stays 2560x1440 even in tests that switch to 1920x1080. use_size keeps the
        // fake monitor at least that large, so a template may be pasted at any point of it.
        cv::Mat screen = noise(2560, 1440, seed);
        // The inner Rect makes a view into screen, so copyTo writes through to the picture when
        // size and type agree. It has to lie wholly inside the picture, or OpenCV throws.
        templ.copyTo(screen(cv::Rect(x, y, templ.cols, templ.rows)));
        return screen;
    }
    std::vector<cv::Rect> captures() const { return desk->captures(); }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& r : dudezlogs::captured_records()) {
            // Other loggers and levels are dropped, so tests can count warnings exactly. The
            // routine's name goes in front because the two checks word their flat-template
            // warnings differently.
            if (r.logger == "reconnect" && r.level == dudezlogs::WARNING_LEVEL) out.push_back(r.function + ": " + r.message);
        }
        return out;
    }
};

struct capture_case {
    int width;
    int height;
    const char* item;
    cv::Rect expected;
};

// Each number of a region is scaled and truncated on its own. For "accept" at 1920x1080 the factor
// is 0.75: 1220 gives 915, 958 gives 718.5 and so 718, 100 gives 75, and 30 gives 22.5 and so 22.
TEST_F(RejoinMatcher, CapturesTheRegionScaledForTheWindowSize) {
    const std::vector<capture_case> cases{
        {2560, 1440, "accept", {1220, 958, 100, 30}},
        {1920, 1080, "accept", {915, 718, 75, 22}},
        {1920, 1080, "loading_screen", {0, 0, 375, 375}},
        {2560, 1440, "join_game", {400, 800, 1000, 500}},
        {1920, 1080, "join_last_session", {851, 937, 225, 37}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
        use_size(c.width, c.height);
        // Captures pile up on the desktop, and ElementsAre wants exactly one rectangle, so the
        // previous row's capture has to go first.
        desk->clear_captures();
        EXPECT_FALSE(recon_utils::check_template_no_bounds(c.item, 0.7));  // no template image: not on screen
        EXPECT_THAT(captures(), ::testing::ElementsAre(c.expected));
    }
}

// The saved fractions are taken of the window's size: 0.5 x 3440 = 1720, 0.25 x 1440 = 360, 0.05 x
// 3440 = 172 and 0.125 x 1440 = 180. The template pasted at (1730, 370) therefore lies inside the
// region.
TEST_F(RejoinMatcher, AtACustomSizeACapturedRegionIsUsedAndAnUncapturedOneIsNotOnScreen) {
    use_size(3440, 1440);
    write_file(recon_utils::CUSTOM_ROI_FILE,
               R"({"3440x1440": {"accept": {"x_pct": 0.5, "y_pct": 0.25, "w_pct": 0.05, "h_pct": 0.125}}})");
    const cv::Mat templ = noise(40, 30, 3);
    show(screen_with(templ, 1730, 370));
    write_template("accept", templ);
    // This name gets an image as well, so its misses below can only come from having no saved
    // region at this size.
    write_template("mod_join", templ);

    EXPECT_TRUE(recon_utils::check_template_no_bounds("accept", 0.7));
    EXPECT_THAT(captures(), ::testing::ElementsAre(cv::Rect(1720, 360, 172, 180)));

    desk->clear_captures();
    EXPECT_FALSE(recon_utils::check_template_no_bounds("mod_join", 0.7));
    EXPECT_FALSE(recon_utils::check_template("mod_join", 0.7));
    EXPECT_TRUE(captures().empty());
}

TEST_F(RejoinMatcher, AScoreEqualToTheThresholdIsAMiss) {
    const cv::Mat templ = noise(60, 50, 11);
    cv::Mat shown = templ.clone();
    // The black box covers 20 x 15 = 300 of the 3000 pixels, enough to pull the score clearly
    // under 1 while the place stays recognisable.
    cv::rectangle(shown, cv::Rect(10, 10, 20, 15), cv::Scalar(0, 0, 0), cv::FILLED);  // spoils the match a little
    show(screen_with(shown, 2330, 110));
    write_template("escape", templ);

    // The same score as the matcher computes, from the same grey images.
    cv::Mat region_grey;
    cv::Mat templ_grey;
    cv::Mat scores;
    cv::cvtColor(shown, region_grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(templ, templ_grey, cv::COLOR_BGR2GRAY);
    // Both images are 60 by 50, so the result holds a single score and minMaxLoc simply reads it
    // out.
    cv::matchTemplate(region_grey, templ_grey, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::minMaxLoc(scores, nullptr, &best);
    // Guards the premise: were the damage too small, the threshold would sit at the top of the
    // scale and the two checks below would prove little.
    ASSERT_LT(best, 0.99);

    EXPECT_FALSE(recon_utils::check_template_no_bounds("escape", best));
    // nextafter gives the closest double below the score, so the pair of checks pins the
    // comparison to "greater than", with no room for a tolerance.
    EXPECT_TRUE(recon_utils::check_template_no_bounds("escape", std::nextafter(best, 0.0)));
}

TEST_F(RejoinMatcher, PixelsTheColourFilterDropsLowerOnlyTheUnfilteredScore) {
    // Bright red strokes on a dark ground; the screen's ground differs, but stays dark.
    cv::Mat templ(50, 300, CV_8UC3, cv::Scalar(20, 20, 20));
    cv::rectangle(templ, cv::Rect(20, 10, 60, 30), cv::Scalar(0, 0, 255), cv::FILLED);
    cv::rectangle(templ, cv::Rect(150, 5, 40, 20), cv::Scalar(0, 220, 255), cv::FILLED);
    cv::Mat shown = templ.clone();
    // An 8-bit channel reaches at most 255 x 0.3 = 76.5, so the new ground is dropped by the
    // filter just as the template's flat 20 is.
    cv::Mat ground = noise(300, 50, 5) * 0.3;  // value well below 200 everywhere
    cv::Mat dark_mask;
    cv::inRange(templ, cv::Scalar(20, 20, 20), cv::Scalar(20, 20, 20), dark_mask);
    // The mask is set only where the template is exactly (20, 20, 20), so the strokes keep their
    // pixels and just the ground turns to noise.
    ground.copyTo(shown, dark_mask);
    show(screen_with(shown, 1135, 1250));
    write_template("join_last_session", templ);

    // With the ground filtered out of both images the strokes agree almost perfectly. The
    // unfiltered check still sees flat ground against noise and falls short of 0.99.
    EXPECT_TRUE(recon_utils::check_template("join_last_session", 0.99));
    EXPECT_FALSE(recon_utils::check_template_no_bounds("join_last_session", 0.99));
}

TEST_F(RejoinMatcher, AMissingImageIsNotOnScreenAfterTheCapture) {
    show(noise(2560, 1440, 1));
    EXPECT_FALSE(recon_utils::check_template_no_bounds("red_fail", 0.1));
    EXPECT_FALSE(recon_utils::check_template("red_fail", 0.1));
    // One capture for each of the two calls: the region is grabbed before the image turns out to
    // be absent.
    EXPECT_EQ(captures().size(), 2u);
    // A file that exists but can't be decoded gives the same answer as no file, a miss and not an
    // exception.
    write_file(fs::path(icon_folder()) / "red_fail.png", "not a picture");
    EXPECT_FALSE(recon_utils::check_template_no_bounds("red_fail", 0.1));
}

TEST_F(RejoinMatcher, AnUnknownNameFailsBeforeAnyCaptureAtEverySize) {
    // 3440x1440 has no saved regions here, yet the error is still location_missing_error: the name
    // is checked before the size's regions matter. A mistyped name thus can't pass for a template
    // that is merely not on screen.
    for (const auto& [width, height] : std::vector<point>{{2560, 1440}, {1920, 1080}, {3440, 1440}}) {
        use_size(width, height);
        EXPECT_THROW(recon_utils::check_template_no_bounds("escpae", 0.7), recon_utils::location_missing_error);
        EXPECT_THROW(recon_utils::check_template("escpae", 0.7), recon_utils::location_missing_error);
        EXPECT_THROW(recon_utils::template_sleep_no_bounds("escpae", 0.7, 1), recon_utils::location_missing_error);
        EXPECT_THROW(recon_utils::template_find("escpae"), recon_utils::location_missing_error);
    }
    EXPECT_TRUE(captures().empty());
    EXPECT_TRUE(sleeps().empty());
}

// In each row tests is pauses + 2: one test before the first pause, one after each pause, and the
// final one that gives the answer. A wait of 1 s makes 10 pauses and so 1 + 10 + 1 = 12 tests.
struct wait_case {
    const char* what;
    bool sleep_wait;  // template_sleep_no_bounds, else window_still_open_no_bounds
    // Either 0.1 or 0.9, on the two sides of the 0.7 threshold used in the loop.
    double score;
    double seconds;
    int pauses;
    int tests;
    bool result;
};

TEST_F(RejoinMatcher, WaitsPauseATenthOfASecondUpToTheirBudgetAndAnswerWithOneFinalTest) {
    const std::vector<wait_case> cases{
        {"appear, 0 s", true, 0.1, 0, 0, 2, false},
        {"appear, never shown, 1 s", true, 0.1, 1, 10, 12, false},
        {"appear, already shown", true, 0.9, 1, 0, 2, true},
        {"appear, never shown, 0.25 s", true, 0.1, 0.25, 3, 5, false},
        {"appear, never shown, 60 s", true, 0.1, 60, 600, 602, false},
        {"still open, not shown", false, 0.1, 1, 0, 2, false},
        {"still open, never goes, 2 s", false, 0.9, 2, 20, 22, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The test counter starts over with the scores, and clear_events drops the earlier row's
        // pauses, so both counts belong to one wait.
        recon_utils::testing::clear_scores();
        desk->clear_events();
        // A set score replaces the matching, which is why no screen or image is prepared here.
        recon_utils::testing::set_score("network_failure", c.score);
        const bool result = c.sleep_wait ? recon_utils::template_sleep_no_bounds("network_failure", 0.7, c.seconds)
                                         : recon_utils::window_still_open_no_bounds("network_failure", 0.7, c.seconds);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(recon_utils::testing::tests_made("network_failure"), c.tests);
        const auto pauses = sleeps();
        EXPECT_EQ(static_cast<int>(pauses.size()), c.pauses);
        // Pauses are not shortened to fit the budget: 0.25 s takes three full ones and ends at 0.3
        // s.
        for (const double pause : pauses) EXPECT_DOUBLE_EQ(pause, 0.1);
    }
}

TEST_F(RejoinMatcher, AWaitEndsWhenTheTemplateShowsAndTakesTheFinalTestsAnswer) {
    // Shows after the third pause; the final test sees it.
    const double start = desk->now();
    recon_utils::testing::set_score_source([this, start](const std::string&) -> std::optional<double> {
        // The clock moves on with the fake pauses. The 1e-9 absorbs rounding, as three steps of
        // 0.1 need not add up to exactly 0.3.
        return desk->now() - start >= 0.3 - 1e-9 ? 0.9 : 0.1;
    });
    EXPECT_TRUE(recon_utils::template_sleep_no_bounds("join_last_session", 0.7, 60));
    EXPECT_EQ(sleeps().size(), 3u);
    // One test at the start, three after the pauses, and the final one. The last of the three ends
    // the wait but doesn't supply the answer.
    EXPECT_EQ(recon_utils::testing::tests_made(), 5);
}

TEST_F(RejoinMatcher, AFlatTemplateIsNeverFoundUnfilteredAndFoundFilteredWithOneWarningEach) {
    // The screen has the same grey as the "escape" template, so the unfiltered check has to say no
    // even where the pixels are identical.
    show(cv::Mat(1440, 2560, CV_8UC3, cv::Scalar(128, 128, 128)));
    write_template("escape", cv::Mat(50, 60, CV_8UC3, cv::Scalar(128, 128, 128)));
    // A white button: the colour filter leaves nothing of it.
    write_template("join_last_session", cv::Mat(50, 300, CV_8UC3, cv::Scalar(255, 255, 255)));

    // Repeated passes show that a warning is written once per template, not once per check.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(recon_utils::check_template_no_bounds("escape", 0.7));
        EXPECT_TRUE(recon_utils::check_template("join_last_session", 0.7));
    }
    EXPECT_FALSE(recon_utils::check_template("join_last_session", 1.0));  // 1.0 is not above 1.0

    const auto written = warnings();
    // ASSERT stops the test here, so the indexing below can't run past a shorter list. The count
    // also covers the check at 1.0, which adds no warning.
    ASSERT_EQ(written.size(), 2u) << ::testing::PrintToString(written);
    EXPECT_EQ(written[0],
              "check_template_no_bounds: template source/join_sim/assets/icons1440/escape.png is one flat grey level: "
              "it would score 1.0 everywhere, so this test never counts it as found");
    EXPECT_EQ(written[1],
              "check_template: template source/join_sim/assets/icons1440/join_last_session.png is one flat grey "
              "level after the colour filter: it scores 1.0 everywhere, so this test counts it as found at "
              "threshold 0.7 on every screen");
}

// The centre is the matched corner plus half the template, in whole numbers: 400 + 101 / 2 = 450
// and 800 + 40 / 2 = 820.
TEST_F(RejoinMatcher, TemplateFindReturnsTheCentreOfTheBestPlaceAndPrintsItsScore) {
    const cv::Mat templ = noise(101, 40, 21);
    show(screen_with(templ, 400, 800));
    write_template("join_game", templ);

    EXPECT_EQ(recon_utils::template_find("join_game"), point(450, 820));
    // The score is printed first and the point second.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_NEAR(std::stod(printed[0]), 1.0, 1e-4) << printed[0];
    EXPECT_EQ(printed[1], "(450, 820)");
    EXPECT_THAT(captures(), ::testing::ElementsAre(cv::Rect(400, 800, 1000, 500)));
}

TEST_F(RejoinMatcher, TemplateFindAt1080CapturesTheTruncatedRegion) {
    use_size(1920, 1080);
    const cv::Mat templ = noise(80, 30, 9);
    show(screen_with(templ, 500, 700));
    write_template("join_game", templ);

    // The match is reported in desktop coordinates, not within the region that starts at (300,
    // 600): 500 + 80 / 2 = 540 and 700 + 30 / 2 = 715.
    EXPECT_EQ(recon_utils::template_find("join_game"), point(540, 715));
    EXPECT_THAT(captures(), ::testing::ElementsAre(cv::Rect(300, 600, 750, 375)));
}

// An image the launcher captured under the window's size is found where the built-in folder of
// the size has none.
TEST_F(RejoinMatcher, ACapturedImageStandsInForAMissingBuiltInOne) {
    use_size(1920, 1080);
    const cv::Mat templ = noise(80, 30, 9);
    show(screen_with(templ, 500, 700));
    // cv::imwrite doesn't create folders. Captured images live under the full size,
    // icons1920x1080, and built-in ones under icons1080.
    std::filesystem::create_directories("source/join_sim/assets/icons1920x1080");
    ASSERT_TRUE(cv::imwrite("source/join_sim/assets/icons1920x1080/join_game.png", templ));
    EXPECT_EQ(recon_utils::template_path("join_game"), "source/join_sim/assets/icons1920x1080/join_game.png");
    EXPECT_EQ(recon_utils::template_find("join_game"), point(540, 715));
    // The built-in one first, once there.
    write_template("join_game", templ);
    // The earlier answer isn't kept: the same name resolves to the built-in file as soon as that
    // exists.
    EXPECT_EQ(recon_utils::template_path("join_game"), "source/join_sim/assets/icons1080/join_game.png");
}

// An image captured at a built-in size is matched in the region saved with it, a built-in image
// in the built-in box.
TEST_F(RejoinMatcher, ACapturedImageAtABuiltInSizeIsMatchedInTheRegionSavedWithIt) {
    struct row {
        const char* what;
        bool built_in, region;
        cv::Rect box;
    };
    // The saved region is 0.5 x 1920 = 960, 0.5 x 1080 = 540, 192 and 108. It holds the template
    // pasted at (1000, 600), while the built-in box at (915, 718) doesn't, so the box used decides
    // whether the check succeeds.
    const std::vector<row> rows{
        {"captured, with its region", false, true, {960, 540, 192, 108}},
        {"captured, no region saved", false, false, {915, 718, 75, 22}},
        {"built-in beside a capture", true, true, {915, 718, 75, 22}},
    };
    use_size(1920, 1080);
    const cv::Mat templ = noise(40, 20, 5);
    cv::Mat screen = noise(2560, 1440, 6);
    templ.copyTo(screen(cv::Rect(1000, 600, templ.cols, templ.rows)));
    show(screen);
    for (const auto& r : rows) {
        // Images and regions of the previous row must both go, or the built-in or captured state
        // would leak into the next.
        std::filesystem::remove_all("source/join_sim/assets");
        recon_utils::testing::forget_custom_files();
        write_file(recon_utils::CUSTOM_ROI_FILE,
                   r.region ? R"({"1920x1080": {"accept": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.1, "h_pct": 0.1}}})"
                            : "{}");
        std::filesystem::create_directories("source/join_sim/assets/icons1920x1080");
        ASSERT_TRUE(cv::imwrite("source/join_sim/assets/icons1920x1080/accept.png", templ));
        // An unrelated 8 by 8 picture: it takes precedence over the capture but matches nothing at
        // 0.99.
        if (r.built_in) write_template("accept", noise(8, 8, 1));
        desk->clear_captures();
        EXPECT_EQ(recon_utils::check_template_no_bounds("accept", 0.99), !r.built_in && r.region) << r.what;
        // template_find applies no threshold, so it returns its best place even in the rows where
        // the check misses. Its capture is the second r.box below.
        EXPECT_NO_THROW(recon_utils::template_find("accept")) << r.what;
        EXPECT_THAT(captures(), ::testing::ElementsAre(r.box, r.box)) << r.what;
    }
}

TEST_F(RejoinMatcher, TemplateFindNamesAMissingImageAfterTheCaptureAndAMissingRegionBeforeIt) {
    show(noise(2560, 1440, 2));
    try {
        recon_utils::template_find("join_game");
        // Reached only if the call returns, which would otherwise let the test pass without
        // checking the message.
        ADD_FAILURE() << "a missing image was located";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("source/join_sim/assets/icons1440/join_game.png"));
    }
    EXPECT_EQ(captures().size(), 1u);

    use_size(3440, 1440);
    desk->clear_captures();
    // With no region for this size template_find throws, whereas the checks answer false in the
    // same situation.
    EXPECT_THROW(recon_utils::template_find("join_game"), recon_utils::not_captured_error);
    EXPECT_TRUE(captures().empty());
}

}  // namespace
}  // namespace rejoin_test
