/*
 * Checks how the game's console is recognised by the grey level of thin screen strips, and how the
 * two bounds for that grey are stored. set_bounds() writes the bounds to a JSON file, load() reads
 * them into memory, and the strip tests use the values in memory, so a new file has no effect
 * until the next load(). The strips themselves are two-row captures at fixed places for the
 * standard sizes and at user-captured places for custom sizes. Most tests feed in synthetic
 * strips; the last ones go through the fake desktop's captures.
 */
#include <fstream>
#include <sstream>

#include "vision_test_support.hpp"

namespace vision_test {
namespace {

using ::testing::HasSubstr;

class console : public vision_fixture {
protected:
    std::string file_text() const {
        // Binary mode keeps "\r\n" as it is on disk, which the layout test needs to check the line
        // ends on Windows.
        std::ifstream in(tpl::CONSOLE_FILE, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // A 2-row strip image whose grey levels are `inside` for the first pixels, 0 after.
    static cv::Mat strip_of(int width, int inside_pixels, std::uint8_t level) {
        cv::Mat strip(2, width, CV_8UC4, cv::Scalar(0, 0, 0, 255));
        // Maps a running pixel number to row and column: with width 2560, 4096 pixels cover all of
        // row 0 and the first 1536 of row 1. inside_pixels must not exceed 2 * width, as at() does
        // not check its range in release builds.
        for (int i = 0; i < inside_pixels; ++i) {
            strip.at<cv::Vec4b>(i / width, i % width) = cv::Vec4b(level, level, level, 255);
        }
        return strip;
    }
};

// The arguments go lower first, upper second, while the file lists upper first. The exact text is
// compared, so indentation, key order and the absence of a final line end are all part of the
// format.
TEST_F(console, set_bounds_writes_the_file_layout_and_keeps_the_loaded_bounds) {
    tpl::set_bounds(40, 50);
#if defined(_WIN32)
    const std::string n = "\r\n";  // the system's line end
#else
    const std::string n = "\n";
#endif
    EXPECT_EQ(file_text(), "[" + n + "    {" + n + "        \"upper_bound\": 50," + n + "        \"lower_bound\": 40" + n +
                               "    }" + n + "]");
    // Writes values that differ from those in memory. get_bounds() shows the new ones, while the
    // two bound getters still return what load() read earlier.
    tpl::set_bounds(12, 250);
    const auto bounds = tpl::get_bounds();
    ASSERT_TRUE(bounds.is_array());
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0]["upper_bound"], 250);
    EXPECT_EQ(bounds[0]["lower_bound"], 12);
    EXPECT_EQ(tpl::upper_console_bound(), 50);  // loaded at the start
    EXPECT_EQ(tpl::lower_console_bound(), 40);
    // Looks for leftover temporary files: after a successful write the folder must hold no name
    // containing ".tmp".
    for (const auto& entry : fs::directory_iterator("json_files")) {
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".tmp")));
    }
}

// The folder is not created on demand; a failed write is reported to the caller and not swallowed.
TEST_F(console, set_bounds_without_the_folder_is_an_error) {
    fs::remove_all("json_files");
    EXPECT_THROW(tpl::set_bounds(40, 50), common::write_error);
}

// Each row damages the file in a different way, and load() must refuse it with a reason specific
// to that damage and the file's path. A quoted "50" and a null are refused as well, since neither
// is converted to a number.
TEST_F(console, an_unusable_bounds_file_stops_the_load) {
    struct bad_file {
        const char* text;  // nullptr: no file
        const char* says;
    };
    const bad_file cases[] = {
        {nullptr, "missing"},
        {"   \n\t ", "empty"},
        {"[]", "no record"},
        {"[{\"upper_bound\": 50, \"lower_bound\": ", "parse error"},
        {"{\"upper_bound\": 50, \"lower_bound\": 40}", "not a list"},
        {"[42]", "not an object"},
        {"[{\"lower_bound\": 40}]", "\"upper_bound\""},
        {"[{\"upper_bound\": 50}]", "\"lower_bound\""},
        {"[{\"upper_bound\": \"50\", \"lower_bound\": 40}]", "\"upper_bound\" is not a number"},
        {"[{\"upper_bound\": 50, \"lower_bound\": null}]", "\"lower_bound\" is not a number"},
    };
    for (const auto& c : cases) {
        // Removing the file first makes the nullptr row a true "no file" case and keeps one row's
        // text from reaching the next.
        fs::remove(tpl::CONSOLE_FILE);
        if (c.text != nullptr) write_file(tpl::CONSOLE_FILE, c.text);
        try {
            tpl::load();
            // Reached only if load() accepted the bad file. ADD_FAILURE does not leave the test,
            // so the remaining rows still run.
            ADD_FAILURE() << c.says;
        } catch (const tpl::console_bounds_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
            EXPECT_THAT(e.what(), HasSubstr("json_files/console.json"));
        }
    }
    // get_file() is the lenient way in: text that does not parse yields an empty list here,
    // whereas load() throws on broken JSON.
    write_file(tpl::CONSOLE_FILE, "[{");
    EXPECT_EQ(tpl::get_file(), common::json::array());
}

// Unknown keys such as "note" are tolerated, and later records are ignored rather than merged or
// checked.
TEST_F(console, only_the_first_record_counts) {
    write_file(tpl::CONSOLE_FILE, R"([{"upper_bound": 60, "lower_bound": 30, "note": 1}, {"upper_bound": 1, "lower_bound": 0}])");
    tpl::load();
    EXPECT_EQ(tpl::upper_console_bound(), 60);
    EXPECT_EQ(tpl::lower_console_bound(), 30);
}

TEST_F(console, eighty_percent_of_the_strip_within_the_bounds_is_the_console) {
    // 2560 x 2 = 5120 pixels; 80 % is 4096.
    EXPECT_TRUE(tpl::console_strip_check(strip_of(2560, 4096, 45)));
    // One pixel below the limit: 4095 / 5120 is just under 80 %, so the comparison must not round.
    EXPECT_FALSE(tpl::console_strip_check(strip_of(2560, 4095, 45)));
    // Both bounds belong to the range.
    EXPECT_TRUE(tpl::console_strip_check(strip_of(2560, 5120, 40)));
    EXPECT_TRUE(tpl::console_strip_check(strip_of(2560, 5120, 50)));
    EXPECT_FALSE(tpl::console_strip_check(strip_of(2560, 5120, 39)));
    EXPECT_FALSE(tpl::console_strip_check(strip_of(2560, 5120, 51)));
}

// With a lower bound of 50 and an upper one of 40, no grey level can be at least 50 and at most
// 40, so even 45 fails. load() accepts such a pair without an error.
TEST_F(console, bounds_the_wrong_way_round_match_nothing) {
    write_console_bounds(50, 40);
    tpl::load();
    EXPECT_FALSE(tpl::console_strip_check(strip_of(2560, 5120, 45)));
    EXPECT_FALSE(tpl::check_if_same_colour(strip_of(2560, 5120, 45)));
    // One record for two calls: the flat strip of 45 is reported as outside the range, and the
    // share test adds no record of its own.
    EXPECT_EQ(records_at(logs::DEBUG_LEVEL).size(), 1u);
}

// Two conditions have to hold: the strip has one grey level throughout, and that level lies within
// the bounds. Only a flat strip of the wrong level is logged; a strip that is not flat fails
// silently.
TEST_F(console, the_same_colour_test_needs_a_flat_strip_of_console_grey) {
    EXPECT_TRUE(tpl::check_if_same_colour(strip_of(2560, 5120, 40)));
    EXPECT_TRUE(records_at(logs::DEBUG_LEVEL).empty());

    EXPECT_FALSE(tpl::check_if_same_colour(strip_of(2560, 5120, 200)));
    const auto debug = records_at(logs::DEBUG_LEVEL);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0].message, "strip is flat at 200 but outside the console colour range [40,50] - not the console, ignoring");

    // Drops the record just checked, so that the emptiness test below sees only what the next call
    // logs.
    logs::clear_captured_records();
    EXPECT_FALSE(tpl::check_if_same_colour(strip_of(2560, 2560, 45)));  // half 45, half 0
    EXPECT_TRUE(records_at(logs::DEBUG_LEVEL).empty());
}

// The rows for 1080 are not the 1440 rows scaled by 0.75: 1419 would become 1064 and 1065 would
// become 798, but 1059 and 795 are expected. Deriving one set from the other would break this.
TEST_F(console, strips_come_from_their_own_rows_at_each_size) {
    struct strip_case {
        int width;
        int height;
        cv::Rect bottom;
        cv::Rect middle;
    };
    const strip_case cases[] = {
        {2560, 1440, {0, 1419, 2560, 2}, {0, 1065, 2560, 2}},
        {1920, 1080, {0, 1059, 1920, 2}, {0, 795, 1920, 2}},
    };
    for (const auto& c : cases) {
        use_size(c.width, c.height);
        desk->clear_captures();
        EXPECT_EQ(tpl::console_strip_bottom().size(), cv::Size(c.width, 2));
        tpl::console_strip_middle();
        EXPECT_EQ(desk->captures(), (std::vector<cv::Rect>{c.bottom, c.middle}));
    }
}

TEST_F(console, custom_sizes_take_the_strips_from_the_capture_file_only) {
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {
        "console_strip_bottom": {"x_pct": 0, "y_pct": 0.985, "w_pct": 1.0, "h_pct": 0.003}}})");
    use_size(3440, 1440);
    // The fractions are multiplied by the screen size and cut to whole pixels: 0.985 * 1440 =
    // 1418.4 gives row 1418, and 0.003 * 1440 = 4.32 gives 4 rows. A custom strip need not be 2
    // rows high.
    EXPECT_EQ(tpl::console_strip_bottom().size(), cv::Size(3440, 4));
    EXPECT_EQ(desk->captures(), (std::vector<cv::Rect>{{0, 1418, 3440, 4}}));
    EXPECT_THROW(tpl::console_strip_middle(), tpl::region_not_captured_error);
    use_size(2000, 1440);  // 1440 rows high but not 2560 wide
    EXPECT_THROW(tpl::console_strip_bottom(), tpl::region_not_captured_error);
}

// The count of two holds although the bottom strip already matches, so both strips are taken up
// front and the answer does not depend on a later capture.
TEST_F(console, check_both_strips_captures_both_before_testing) {
    cv::Mat screen(1440, 2560, CV_8UC3, cv::Scalar(45, 45, 45));
    show(screen);
    EXPECT_TRUE(tpl::check_both_strips());
    EXPECT_EQ(desk->captures().size(), 2u);

    screen.setTo(cv::Scalar(0, 0, 0));
    // rowRange excludes its end, so this paints rows 1065 and 1066, exactly the middle strip. The
    // bottom strip stays black, which shows that one matching strip is enough.
    screen.rowRange(1065, 1067).setTo(cv::Scalar(45, 45, 45));
    show(screen);
    EXPECT_TRUE(tpl::check_both_strips());  // the middle bar
    screen.setTo(cv::Scalar(0, 0, 0));
    show(screen);
    EXPECT_FALSE(tpl::check_both_strips());
}

}  // namespace
}  // namespace vision_test
