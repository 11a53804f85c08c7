/*
 * Checks how a region name and a window size become a pixel box and an image path. At 2560x1440
 * and 1920x1080 the box comes from the built-in table, unless a captured image stands in; at other
 * sizes it comes from fractions in the capture file, which is cached until tpl::load(). Tests
 * therefore write the file before the first lookup or call tpl::load() after changing it. Separate
 * error types tell an unknown name, an uncaptured region, an empty region, a refused name and a
 * missing image apart. Several tests also read desk->captures() to prove that a refusal came
 * before the screen was touched.
 */
#include <set>

#include "common/testing/read_cases.hpp"
#include "vision_test_support.hpp"

namespace vision_test {
namespace {

using ::testing::HasSubstr;

class regions : public vision_fixture {};

// Compared as part of the whole message, so a change to the wording or the page name in the engine
// has to be repeated here.
const std::string NOT_CAPTURED_TAIL = " - open the control panel's \"Template Capture Tool\" page and capture it first";

TEST_F(regions, the_table_has_47_distinct_rows_in_2560x1440_pixels) {
    std::set<std::string_view> names;
    // A set drops repeats, so two rows with the same name would leave fewer than 47 names here.
    for (const auto& [name, row] : tpl::roi_region_rows) names.insert(name);
    EXPECT_EQ(names.size(), 47u);
    EXPECT_EQ(tpl::roi_regions.size(), 47u);
    EXPECT_EQ(tpl::region("bed_radical"), (tpl::RoiRegion{1120, 345, 250, 250}));
    EXPECT_EQ(tpl::region("bulk_confirm"), (tpl::RoiRegion{980, 930, 600, 88}));
    EXPECT_EQ(tpl::region("orange"), (tpl::RoiRegion{705, 290, 1, 1}));
    // This name has no table row, yet tpl::console_strip_bottom() finds its region in the capture
    // file at a custom size, as the last test of this suite relies on.
    EXPECT_THROW(tpl::region("console_strip_bottom"), tpl::region_missing_error);
}

struct box_case {
    int width;
    int height;
    const char* name;
    cv::Rect box;
};

// The four numbers of a box are multiplied by 0.75 and cut separately. For "bed_radical" 345
// becomes 258.75 and then 258, and 250 becomes 187.5 and then 187; rounding to nearest would give
// 259 and 188.
TEST_F(regions, boxes_scale_by_truncation_at_1080_and_stay_at_1440) {
    const box_case cases[] = {
        {2560, 1440, "bed_radical", {1120, 345, 250, 250}},
        {2560, 1440, "item_locations", {0, 0, 150, 1440}},
        {1920, 1080, "bed_radical", {840, 258, 187, 187}},
        {1920, 1080, "bulk_confirm", {735, 697, 450, 66}},
        {1920, 1080, "grinder_storage_empty", {1064, 518, 99, 38}},
        {1920, 1080, "teleporter_title", {150, 101, 303, 138}},
        {1920, 1080, "item_locations", {0, 0, 112, 1080}},
        {1920, 1080, "orange", {528, 217, 0, 0}},  // the general rule; the orange detector keeps 1x1
    };
    for (const auto& c : cases) {
        use_size(c.width, c.height);
        EXPECT_EQ(tpl::region_box(c.name), c.box) << c.name << " at " << c.width << "x" << c.height;
    }
}

// The two odd widths are needed together. 640.5 -> 640 rules out rounding halves up, and 641.5 ->
// 642 rules out truncation. All sizes sit in one file because it is read once, and an extra key
// such as "note" does no harm.
TEST_F(regions, custom_sizes_use_captured_fractions_rounded_half_to_even) {
    write_file(tpl::CUSTOM_ROI_FILE, R"({
        "3440x1440": {"inventory": {"x_pct": 0.5, "y_pct": 0.25, "w_pct": 0.1, "h_pct": 0.05, "note": "ignored"}},
        "1281x720": {"inventory": {"x_pct": 0.5, "y_pct": 0.0, "w_pct": 0.5, "h_pct": 0.5}},
        "1283x720": {"inventory": {"x_pct": 0.5, "y_pct": 0.0, "w_pct": 0.5, "h_pct": 0.5}}
    })");
    use_size(3440, 1440);
    EXPECT_EQ(tpl::_resolve_custom_roi("inventory"), cv::Rect(1720, 360, 344, 72));
    EXPECT_EQ(tpl::region_box("inventory"), cv::Rect(1720, 360, 344, 72));
    use_size(1281, 720);  // 640.5 -> 640
    EXPECT_EQ(tpl::_resolve_custom_roi("inventory"), cv::Rect(640, 0, 640, 360));
    use_size(1283, 720);  // 641.5 -> 642
    EXPECT_EQ(tpl::_resolve_custom_roi("inventory"), cv::Rect(642, 0, 642, 360));
}

TEST_F(regions, an_uncaptured_region_is_an_error_naming_it_and_the_size) {
    // Three ways of being uncaptured are covered at 3440x1440: an empty object, a null and an
    // absent name. The later lookup at 1920x1200 adds a fourth, a size with no entry at all.
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {"inventory": {}, "bed_icon": null}, "1600x900": {}})");
    use_size(3440, 1440);
    for (const std::string name : {"inventory", "bed_icon", "beds_title"}) {
        try {
            tpl::_resolve_custom_roi(name);
            ADD_FAILURE() << name;
        } catch (const tpl::region_not_captured_error& e) {
            EXPECT_EQ(std::string(e.what()), "no captured template/coordinates for '" + name + "' at 3440x1440" +
                                                 NOT_CAPTURED_TAIL);
        }
    }
    use_size(1920, 1200);
    EXPECT_THROW(tpl::_resolve_custom_roi("inventory"), tpl::region_not_captured_error);
}

TEST_F(regions, an_entry_missing_a_fraction_names_the_field) {
    // Three of the four fractions are present. Unlike the empty object above, which counts as
    // uncaptured, a partly filled entry is reported as damaged, with the absent field in the
    // message.
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {"inventory": {"x_pct": 0.5, "y_pct": 0.25, "w_pct": 0.1}}})");
    use_size(3440, 1440);
    try {
        tpl::_resolve_custom_roi("inventory");
        // Reached only when nothing was thrown; without it a lookup that wrongly succeeds would
        // let the test pass.
        ADD_FAILURE();
    } catch (const tpl::region_not_captured_error&) {
        ADD_FAILURE() << "a missing field is not an uncaptured region";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("h_pct"));
    }
}

TEST_F(regions, the_capture_file_is_read_once_per_run) {
    use_size(3440, 1440);
    // The failed lookup matters for what follows: it makes the cache remember that there was no
    // file, so the file written next stays unseen until tpl::load().
    EXPECT_THROW(tpl::_resolve_custom_roi("inventory"), tpl::region_not_captured_error);  // no file yet
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {"inventory": {"x_pct": 0, "y_pct": 0, "w_pct": 0.1, "h_pct": 0.1}}})");
    EXPECT_THROW(tpl::_resolve_custom_roi("inventory"), tpl::region_not_captured_error);  // until the next start
    tpl::load();
    EXPECT_EQ(tpl::_resolve_custom_roi("inventory"), cv::Rect(0, 0, 344, 144));
}

TEST_F(regions, an_empty_capture_file_counts_as_no_captures_without_a_warning) {
    // A file of zero length is treated like a missing one, while text that breaks off, as in the
    // next test, is logged.
    write_file(tpl::CUSTOM_ROI_FILE, "");
    use_size(3440, 1440);
    EXPECT_THROW(tpl::_resolve_custom_roi("inventory"), tpl::region_not_captured_error);
    EXPECT_TRUE(records_at(logs::WARNING_LEVEL).empty());
}

TEST_F(regions, a_capture_file_that_does_not_parse_is_warned_about_once) {
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {"inventory": )");
    use_size(3440, 1440);
    EXPECT_THROW(tpl::_resolve_custom_roi("inventory"), tpl::region_not_captured_error);
    // The second lookup uses another name but the same cached result. The failed parse is
    // remembered as an empty map, so the file is not parsed again and one warning remains.
    EXPECT_THROW(tpl::_resolve_custom_roi("bed_icon"), tpl::region_not_captured_error);
    const auto warnings = records_at(logs::WARNING_LEVEL);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0].message, HasSubstr("json_files/roi_regions_custom.json"));
    EXPECT_THAT(warnings[0].message, HasSubstr("parse error"));
}

// An unreadable file differs from a missing or malformed one in two ways: the lookup throws an
// error that is not region_not_captured_error, and the failure is not cached. Treating it as empty
// would hide real captures behind a message asking the user to capture again.
TEST_F(regions, a_capture_file_that_cannot_be_read_raises_and_is_read_again_once_fixed) {
    const fs::path file = tpl::CUSTOM_ROI_FILE;
    const bool bits_bind = common::testing::permission_bits_bind();
    use_size(3440, 1440);
    for (const auto& c : common::testing::read_cases()) {
        // Some cases depend on file permissions, which do not bind for every user or platform, so
        // they are left out where they would have no effect.
        if (c.needs_permission_bits && !bits_bind) continue;
        SCOPED_TRACE(c.name);
        tpl::load();  // a fresh start: the cache is not loaded
        c.lay_out(file);
        switch (c.outcome(common::white_space::json)) {
            case common::read_outcome::unreadable:
                try {
                    // The size is a custom one, so this lookup has to open the file.
                    tpl::_resolve_custom_roi("inventory");
                    ADD_FAILURE() << "resolved";
                } catch (const tpl::region_not_captured_error& e) {
                    ADD_FAILURE() << "taken for an empty file: " << e.what();
                } catch (const std::runtime_error& e) {
                    EXPECT_THAT(e.what(), HasSubstr("json_files/roi_regions_custom.json"));
                }
                common::testing::clear_case(file);
                write_file(file, R"({"3440x1440": {"inventory": {"x_pct": 0, "y_pct": 0, "w_pct": 0.1, "h_pct": 0.1}}})");
                // No tpl::load() stands between the failed read and this lookup, so success proves
                // that the file was opened again.
                EXPECT_EQ(tpl::_resolve_custom_roi("inventory"), cv::Rect(0, 0, 344, 144));
                break;
            case common::read_outcome::document:
                break;  // none of the table's documents holds the size
            default:  // missing, blank, malformed: an empty map
                EXPECT_THROW(tpl::_resolve_custom_roi("inventory"), tpl::region_not_captured_error);
        }
        common::testing::clear_case(file);
    }
}

TEST_F(regions, built_in_sizes_never_open_the_capture_file) {
    // The text serves as a tripwire: opening and parsing it would log a warning, so an empty
    // warning list shows that the file was left alone.
    write_file(tpl::CUSTOM_ROI_FILE, "not json");
    for (const auto& [w, h] : {std::pair{2560, 1440}, std::pair{1920, 1080}}) {
        use_size(w, h);
        EXPECT_NO_THROW(tpl::region_box("inventory"));
    }
    EXPECT_TRUE(records_at(logs::WARNING_LEVEL).empty());
}

TEST_F(regions, the_table_is_consulted_before_the_capture_file) {
    // The file offers a complete region for the name, so the error can come only from the table
    // being asked first. At a custom size the table still decides which names exist, and the file
    // supplies the numbers.
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {"no_such_row": {"x_pct": 0, "y_pct": 0, "w_pct": 0.1, "h_pct": 0.1}}})");
    use_size(3440, 1440);
    EXPECT_THROW(tpl::region_box("no_such_row"), tpl::region_missing_error);
    EXPECT_THROW(tpl::check_template("no_such_row", 0.7), tpl::region_missing_error);
    EXPECT_TRUE(desk->captures().empty());
}

TEST_F(regions, template_paths_follow_the_window_size) {
    use_size(2560, 1440);
    EXPECT_EQ(tpl::template_path("inventory"), "assets/icons1440/inventory.png");
    use_size(1920, 1080);
    EXPECT_EQ(tpl::template_path("inventory"), "assets/icons1080/inventory.png");
    use_size(3440, 1440);
    EXPECT_EQ(tpl::template_path("inventory"), "assets/icons3440x1440/inventory.png");
    // Shares its width with a built-in size but not its height, so it gets a folder of its own.
    // Both dimensions have to match for the short folder name.
    use_size(1920, 1200);
    EXPECT_EQ(tpl::template_path("inventory"), "assets/icons1920x1200/inventory.png");
}

// No image ships: at the built-in sizes an image captured under the window's size is used
// where the built-in folder has none, and the built-in one wins where both are there.
TEST_F(regions, a_captured_image_stands_in_for_a_missing_built_in_one) {
    struct row {
        int width, height;
        bool built_in, captured;
        std::string expected;
    };
    const std::vector<row> rows{
        {1920, 1080, false, false, "assets/icons1080/inventory.png"},
        {1920, 1080, false, true, "assets/icons1920x1080/inventory.png"},
        {1920, 1080, true, true, "assets/icons1080/inventory.png"},
        {1920, 1080, true, false, "assets/icons1080/inventory.png"},
        {2560, 1440, false, true, "assets/icons2560x1440/inventory.png"},
        {2560, 1440, true, true, "assets/icons1440/inventory.png"},
        {1920, 1200, false, true, "assets/icons1920x1200/inventory.png"},
    };
    for (const auto& r : rows) {
        // Images from the previous row would otherwise still be found and change which folder
        // wins.
        fs::remove_all("assets");
        use_size(r.width, r.height);
        const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
        // The image goes into the engine's folder for the current window size, so use_size() has
        // to run first.
        if (r.built_in) write_template("inventory", noise(8, 8, 1));
        // The content is not a real image; the path is chosen by the file being there, without a
        // need to decode it.
        if (r.captured) write_file("assets/icons" + size + "/inventory.png", "png");
        EXPECT_EQ(tpl::template_path("inventory"), r.expected)
            << size << (r.built_in ? ", built-in" : "") << (r.captured ? ", captured" : "");
    }
}

// An image and the box it is matched in come from one capture: a captured image at a built-in
// size takes the region saved with it, the built-in image keeps the built-in box.
TEST_F(regions, at_a_built_in_size_a_captured_image_is_matched_in_the_region_saved_with_it) {
    struct row {
        const char* what;
        int width, height;
        bool built_in, captured, region;
        cv::Rect box;
    };
    const cv::Rect saved_1080(960, 540, 192, 108);  // the fractions below at 1920x1080
    // The box {150, 93, 270, 112} is the 1440 row {200, 125, 360, 150} times 0.75, cut down. The
    // second row of the table shows the fallback: a captured image without a saved region is
    // matched in the built-in box.
    const std::vector<row> rows{
        {"captured, with its region", 1920, 1080, false, true, true, saved_1080},
        {"captured, no region saved", 1920, 1080, false, true, false, {150, 93, 270, 112}},
        {"built-in beside a capture", 1920, 1080, true, true, true, {150, 93, 270, 112}},
        {"captured at 1440, with its region", 2560, 1440, false, true, true, {1280, 720, 256, 144}},
        {"built-in at 1440", 2560, 1440, true, false, true, {200, 125, 360, 150}},
    };
    for (const auto& r : rows) {
        fs::remove_all("assets");
        // Each row rewrites the capture file, so the cached map of the row before has to be
        // dropped or its region would be used again.
        tpl::load();
        use_size(r.width, r.height);
        const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
        write_file(tpl::CUSTOM_ROI_FILE,
                   r.region ? "{\"" + size + R"(": {"inventory": {"x_pct": 0.5, "y_pct": 0.5, "w_pct": 0.1, "h_pct": 0.1}}})"
                            : std::string("{}"));
        if (r.built_in) write_template("inventory", noise(8, 8, 1));
        if (r.captured) {
            fs::create_directories("assets/icons" + size);
            ASSERT_TRUE(cv::imwrite("assets/icons" + size + "/inventory.png", noise(8, 8, 2)));
        }
        desk->clear_captures();
        show(noise(2560, 1440, 3));
        EXPECT_NO_THROW(tpl::check_template_no_bounds("inventory", 0.7)) << r.what;
        EXPECT_NO_THROW(tpl::return_location("inventory", 0.7)) << r.what;
        // Each of the two calls above captures once, and both have to use the same box. The score
        // plays no part, since the image is unrelated noise.
        EXPECT_THAT(desk->captures(), ::testing::ElementsAre(r.box, r.box)) << r.what;
    }
}

// The error names the folder the capture page writes to as well as the engine's own, after the
// capture as ever.
TEST_F(regions, a_missing_image_at_a_built_in_size_names_both_folders) {
    const std::pair<int, int> sizes[] = {{1920, 1080}, {2560, 1440}};
    for (const auto& [w, h] : sizes) {
        use_size(w, h);
        desk->clear_captures();
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        try {
            tpl::check_template("inventory", 0.7);
            ADD_FAILURE() << size;
        } catch (const tpl::template_image_error& e) {
            EXPECT_EQ(std::string(e.what()), "template image not found: " + icon_folder() +
                                                 "/inventory.png, nor a captured one at assets/icons" + size +
                                                 "/inventory.png");
        }
        EXPECT_EQ(desk->captures().size(), 1u) << size;
    }
    // At a custom size the engine's folder and the capture folder are the same, so the message
    // names one path. The region has to be saved first, or the lookup would stop with the
    // uncaptured error before an image is looked for.
    use_size(1600, 900);
    write_file(tpl::CUSTOM_ROI_FILE, R"({"1600x900": {"inventory": {"x_pct": 0, "y_pct": 0, "w_pct": 0.1, "h_pct": 0.1}}})");
    tpl::load();
    try {
        tpl::check_template("inventory", 0.7);
        ADD_FAILURE();
    } catch (const tpl::template_image_error& e) {
        EXPECT_EQ(std::string(e.what()), "template image not found: assets/icons1600x900/inventory.png");
    }
}

TEST_F(regions, names_that_would_leave_the_icon_folder_are_refused) {
    // The last name needs its explicit length of 5: built from the literal alone it would end at
    // the zero byte and become the harmless "inv". The backslash and drive forms are refused on
    // every platform the test runs on.
    const std::vector<std::string> refused{"../settings",  "..",          "sub/inventory",
                                           "sub\\inventory", "/etc/passwd", "C:inventory",
                                           "inv\nentory", std::string("inv\0x", 5)};
    for (const auto& name : refused) {
        EXPECT_THROW(tpl::template_path(name), tpl::template_name_error) << name;
    }
    // The refusal comes before anything is captured.
    EXPECT_THROW(tpl::inventory_first_slot("../../secret", 0.7), tpl::template_name_error);
    EXPECT_THROW(tpl::item_counter("../secret", 0.7), tpl::template_name_error);
    EXPECT_TRUE(desk->captures().empty());
    EXPECT_NO_THROW(tpl::template_path("crop_seed_found"));
}

TEST_F(regions, a_region_that_resolves_to_no_pixels_is_refused_by_name_and_size) {
    // 1000 x 0.0004 = 0.4 rounds to a width of 0, while 800 x 0.2 gives a height of 160, hence "0
    // x 160" below. The second entry has a height of exactly 0.
    write_file(tpl::CUSTOM_ROI_FILE,
               R"({"1000x800": {"inventory": {"x_pct": 0.1, "y_pct": 0.1, "w_pct": 0.0004, "h_pct": 0.2},
                               "console_strip_bottom": {"x_pct": 0, "y_pct": 0.9, "w_pct": 1.0, "h_pct": 0.0}}})");
    use_size(1000, 800);
    // With an image in place the error cannot be about a missing template.
    write_template("inventory", noise(4, 4, 1));
    try {
        tpl::check_template("inventory", 0.7);
        ADD_FAILURE();
    } catch (const tpl::region_empty_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("'inventory'"));
        EXPECT_THAT(e.what(), HasSubstr("0 x 160"));
    }
    EXPECT_THROW(tpl::roi_brightness("inventory"), tpl::region_empty_error);
    EXPECT_THROW(tpl::console_strip_bottom(), tpl::region_empty_error);
    EXPECT_TRUE(desk->captures().empty());
}

}  // namespace
}  // namespace vision_test
