// Regions and click points at window sizes other than 2560x1440 and 1920x1080, from the
// rejoin's own capture files or the fixed fallback, and the files' read-once rules.
#include "common/testing/read_cases.hpp"
#include "rejoin_fixture.hpp"

namespace rejoin_test {
namespace {

class RejoinCustomSizes : public rejoin_fixture {
protected:
    // Builds the whole message, with the size as "<width>x<height>", so that tests compare the
    // full text and not just a part of it.
    std::string not_captured(const std::string& name, const std::string& key) {
        return "join_sim: no captured template/coordinates for '" + name + "' at " + key +
               " - this menu-navigation template hasn't been captured for this resolution yet";
    }
    // The message of the error the region lookup raises, or "" when it returns.
    std::string region_error(const std::string& name) {
        // Any standard exception is turned into its text, so this says nothing about the type.
        // Tests that depend on the type check it separately.
        try {
            recon_utils::_resolve_custom_roi(name);
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }
};

struct fallback_case {
    int width;
    int height;
    const char* name;
    // The coordinate in the 2560x1440 layout. The name's suffix says whether it is measured along
    // the width or the height.
    int default_1440;
    int expected;
};

// The value's distance from the 1440p centre is scaled by height / 1440 and added to the new
// centre. For x 1255 at 3840x2160 that is 1920 - 25 * 1.5 = 1882.5, which goes to the even 1882.
// The centre itself, 1280, stays the centre: 1720 at a width of 3440.
TEST_F(RejoinCustomSizes, WithoutACaptureAClickPointKeepsItsDistanceFromTheCentreScaledByTheHeight) {
    const std::vector<fallback_case> cases{
        {3440, 1440, "accept_x", 1255, 1695}, {3440, 1440, "accept_y", 980, 980},
        {3440, 1440, "start_x", 1280, 1720},  {3840, 2160, "accept_x", 1255, 1882},
        {3840, 2160, "accept_y", 980, 1470},  {1600, 900, "start_x", 1270, 794},
        {1600, 900, "start_y", 1150, 719},    {2560, 1080, "accept_x", 1255, 1261},
        {2560, 1080, "accept_y", 980, 735},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
        use_size(c.width, c.height);
        EXPECT_EQ(recon_utils::custom_pixel_loc(c.name, c.default_1440), c.expected);
    }
}

// A fraction applies to the full width for "_x" and to the full height for "_y", so 0.5 gives 1720
// and 720. The 1440p default passed in plays no part once a capture exists.
TEST_F(RejoinCustomSizes, ACapturedClickPointIsItsFractionOfTheWidthOrHeight) {
    use_size(3440, 1440);
    write_file(recon_utils::CUSTOM_POINTS_FILE,
               R"({"3440x1440": {"start_x": {"pct": 0.5}, "start_y": {"pct": 0.5}, "accept_x": {}},
                   "1920x1080": {"accept_y": {"pct": 0.1}}})");
    EXPECT_EQ(recon_utils::custom_pixel_loc("start_x", 1270), 1720);
    EXPECT_EQ(recon_utils::custom_pixel_loc("start_y", 1150), 720);
    EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 1695);  // an empty entry falls back
    // Had the fraction stored for 1920x1080 been used, this would be 0.1 * 1440 = 144.
    EXPECT_EQ(recon_utils::custom_pixel_loc("accept_y", 980), 980);    // another size's capture is not used
}

// The odd width is there to produce a tie: 0.5 * 3441 = 1720.5 goes to the even 1720. The region's
// width is 0.25 * 3441 = 860.25, hence 860.
TEST_F(RejoinCustomSizes, ACapturedRegionIsItsFractionsInPixelsWithHalvesToEven) {
    use_size(3441, 1440);
    write_file(recon_utils::CUSTOM_ROI_FILE,
               R"({"3441x1440": {"join_game": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.25, "h_pct": 0.1}}})");
    EXPECT_EQ(recon_utils::_resolve_custom_roi("join_game"), cv::Rect(1720, 720, 860, 144));
}

// Every empty JSON value, be it {}, null, false, 0, "" or [], counts as no capture, just like a
// size or name that is not there. "accept" is captured, but for 3840x2160 only.
TEST_F(RejoinCustomSizes, AnAbsentOrEmptyCaptureIsTheNotCapturedError) {
    use_size(3440, 1440);
    write_file(recon_utils::CUSTOM_ROI_FILE, R"({"3840x2160": {"accept": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.1,
        "h_pct": 0.1}}, "3440x1440": {"escape": {}, "join_game": null, "req_mods": false, "search": 0,
        "download": "", "beds_title": []}})");
    for (const char* name : {"accept", "escape", "join_game", "req_mods", "search", "download", "beds_title"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(recon_utils::_resolve_custom_roi(name), recon_utils::not_captured_error);
        EXPECT_EQ(region_error(name), not_captured(name, "3440x1440"));
    }
}

// Blank and cut-off files are treated like a missing one: regions report the not-captured error
// and click points use the fallback.
TEST_F(RejoinCustomSizes, AnEmptyFileOrOneThatIsNotJsonHoldsNoCaptureForTheRun) {
    use_size(3440, 1440);
    for (const char* text : {"", "{\"3440x1440\": {\"accept\": "}) {
        SCOPED_TRACE(text);
        // What was read is remembered, so without this the second text would never be looked at.
        recon_utils::testing::forget_custom_files();
        write_file(recon_utils::CUSTOM_ROI_FILE, text);
        write_file(recon_utils::CUSTOM_POINTS_FILE, text);
        EXPECT_EQ(region_error("accept"), not_captured("accept", "3440x1440"));
        EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 1695);
    }
}

// A missing file is remembered too. The first two lookups make that happen, which is why the files
// written afterwards change nothing until the memory is dropped; then 0.1 * 3440 gives 344 in
// place of the fallback 1695.
TEST_F(RejoinCustomSizes, AFileIsReadOnceSoACaptureSavedLaterWaitsForTheNextStart) {
    use_size(3440, 1440);
    EXPECT_EQ(region_error("accept"), not_captured("accept", "3440x1440"));  // no file yet
    EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 1695);
    write_file(recon_utils::CUSTOM_ROI_FILE,
               R"({"3440x1440": {"accept": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.1, "h_pct": 0.1}}})");
    write_file(recon_utils::CUSTOM_POINTS_FILE, R"({"3440x1440": {"accept_x": {"pct": 0.1}}})");
    EXPECT_EQ(region_error("accept"), not_captured("accept", "3440x1440"));
    EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 1695);

    recon_utils::testing::forget_custom_files();  // the next start
    EXPECT_EQ(region_error("accept"), "");
    EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 344);
}

// Bytes that are not UTF-8 are an error, unlike malformed JSON, and the error is not remembered.
// The mended files are therefore read without forget_custom_files.
TEST_F(RejoinCustomSizes, AFileThatIsNotUtf8FailsEachLookupUntilItIsMended) {
    use_size(3440, 1440);
    write_file(recon_utils::CUSTOM_ROI_FILE, "{\"3440x1440\": {\"accept\": \"\xff\xfe\"}}");
    write_file(recon_utils::CUSTOM_POINTS_FILE, "{\"3440x1440\": {\"accept_x\": \"\xc3\"}}");
    // The second pass shows that a failed read is tried again and fails in the same way, not
    // turning into "no capture".
    for (int i = 0; i < 2; ++i) {
        EXPECT_THAT(region_error("accept"), ::testing::HasSubstr("roi_regions_custom_joinsim.json"));
        EXPECT_THAT(region_error("accept"), ::testing::HasSubstr("UTF-8"));
        EXPECT_THROW(recon_utils::custom_pixel_loc("accept_x", 1255), std::runtime_error);
        // The matcher catches only the not-captured error.
        EXPECT_THROW(recon_utils::check_template_no_bounds("accept", 0.7), std::runtime_error);
    }
    write_file(recon_utils::CUSTOM_ROI_FILE,
               R"({"3440x1440": {"accept": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.1, "h_pct": 0.1}}})");
    write_file(recon_utils::CUSTOM_POINTS_FILE, R"({"3440x1440": {"accept_x": {"pct": 0.25}}})");
    EXPECT_EQ(recon_utils::_resolve_custom_roi("accept"), cv::Rect(1720, 720, 344, 144));
    EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 860);
}

// Runs the shared table of file states through both lookups. An unreadable file raises an error
// and is read again next time, while a missing, blank or malformed one settles the answer for the
// run.
TEST_F(RejoinCustomSizes, EachReadOutcomeOfTheStoreMeansNoCaptureOrAnErrorThatIsReadAgain) {
    use_size(3440, 1440);
    const bool bits_bind = common::testing::permission_bits_bind();
    const std::string good_roi =
        R"({"3440x1440": {"accept": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.1, "h_pct": 0.1}}})";
    const std::string good_points = R"({"3440x1440": {"accept_x": {"pct": 0.25}}})";
    for (const auto& c : common::testing::read_cases()) {
        // These rows rely on file permissions to block the read, so they are skipped where
        // permission bits do not restrict the running process.
        if (c.needs_permission_bits && !bits_bind) continue;
        SCOPED_TRACE(c.name);
        recon_utils::testing::forget_custom_files();
        c.lay_out(recon_utils::CUSTOM_ROI_FILE);
        c.lay_out(recon_utils::CUSTOM_POINTS_FILE);
        switch (c.outcome(common::white_space::json)) {
            case common::read_outcome::unreadable:
                EXPECT_THAT(region_error("accept"), ::testing::HasSubstr("roi_regions_custom_joinsim.json"));
                EXPECT_NE(region_error("accept"), not_captured("accept", "3440x1440"));
                EXPECT_THROW(recon_utils::custom_pixel_loc("accept_x", 1255), std::runtime_error);
                // What the row laid out is removed first, so that a good file can be written at
                // the same path. The lookups then succeed with no reset in between.
                common::testing::clear_case(recon_utils::CUSTOM_ROI_FILE);
                common::testing::clear_case(recon_utils::CUSTOM_POINTS_FILE);
                write_file(recon_utils::CUSTOM_ROI_FILE, good_roi);
                write_file(recon_utils::CUSTOM_POINTS_FILE, good_points);
                EXPECT_EQ(region_error("accept"), "");  // nothing was cached
                EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 860);
                break;
            case common::read_outcome::document:
                break;  // none of the table's documents holds the size
            default:  // missing, blank, malformed: no capture for the run
                EXPECT_EQ(region_error("accept"), not_captured("accept", "3440x1440"));
                EXPECT_EQ(recon_utils::custom_pixel_loc("accept_x", 1255), 1695);
        }
        // Leaves both paths clear for the next row's layout.
        common::testing::clear_case(recon_utils::CUSTOM_ROI_FILE);
        common::testing::clear_case(recon_utils::CUSTOM_POINTS_FILE);
    }
}

struct unusable_case {
    const char* what;
    const char* file;
};

// These files are valid JSON with non-empty content of the wrong shape, so they must not pass for
// "no capture". Each text goes into both files and is unusable for the region and the click point
// alike. A fraction of 1e12 times 3440 is one that no int can hold.
TEST_F(RejoinCustomSizes, ACaptureTheLookupCannotUseIsAnErrorNamingTheFileThatTheMatcherPassesOn) {
    const std::vector<unusable_case> cases{
        {"a list at the top", "[1, 2]"},
        {"a size that is not an object", R"({"3440x1440": 5})"},
        {"an entry that is not an object", R"({"3440x1440": {"accept": 0.5, "accept_x": 0.5}})"},
        {"a missing member", R"({"3440x1440": {"accept": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.1},
            "accept_x": {"fraction": 0.5}}})"},
        {"a member that is no number", R"({"3440x1440": {"accept": {"x_pct": "0.5", "y_pct": 0.5, "w_pct": 0.1,
            "h_pct": 0.1}, "accept_x": {"pct": true}}})"},
        {"a pixel beyond int", R"({"3440x1440": {"accept": {"x_pct": 1e300, "y_pct": 0.5, "w_pct": 0.1,
            "h_pct": 0.1}, "accept_x": {"pct": 1e12}}})"},
    };
    use_size(3440, 1440);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recon_utils::testing::forget_custom_files();
        write_file(recon_utils::CUSTOM_ROI_FILE, c.file);
        write_file(recon_utils::CUSTOM_POINTS_FILE, c.file);
        EXPECT_THROW(recon_utils::_resolve_custom_roi("accept"), recon_utils::custom_file_error);
        EXPECT_THAT(region_error("accept"), ::testing::HasSubstr(recon_utils::CUSTOM_ROI_FILE));
        // The matcher must let this error through; taking it for "template not on screen" would
        // hide a broken file behind a wait that never ends in a match.
        EXPECT_THROW(recon_utils::check_template_no_bounds("accept", 0.7), recon_utils::custom_file_error);
        // A try block is used because the message must be inspected as well as the type: it has to
        // name the points file, not the regions file.
        try {
            recon_utils::custom_pixel_loc("accept_x", 1255);
            ADD_FAILURE() << "the click point was read";
        } catch (const recon_utils::custom_file_error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(recon_utils::CUSTOM_POINTS_FILE));
        }
    }
}

}  // namespace
}  // namespace rejoin_test
