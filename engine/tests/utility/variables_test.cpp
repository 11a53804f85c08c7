/*
 * Checks how a click point's name and the screen size turn into a pixel coordinate. At 2560x1440
 * the table's value is expected as it stands, at 1920x1080 three quarters of it, and at the other
 * sizes tested a captured fraction of the width or height from pixel_locs_custom.json. The fixture
 * gives that relative path a private folder, and failure_of() turns an exception into text to
 * compare. The geometry and the cached custom file both outlive a lookup, so a test that swaps the
 * file must forget the cache before it expects the new content.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/testing/read_cases.hpp"
#include "fixture.hpp"

namespace {

namespace variables = source::utility::variables;
namespace screen = source::utility::screen;

// Runs in a working directory of its own, where json_files/ is the engine's.
class ClickPoints : public qv_test::window_and_input_test {
protected:
    // The old directory is remembered before the change, since TearDown needs it. json_files must
    // exist before write_custom() runs, because an ofstream creates a file but no folders.
    void SetUp() override {
        window_and_input_test::SetUp();
        previous_ = qv_test::fs::current_path();
        qv_test::fs::create_directories(work_.root() / "json_files");
        qv_test::fs::current_path(work_.root());
    }
    // Leaves the private folder before the base class cleans up and before work_ is destroyed;
    // Windows refuses to remove a directory that is still current.
    void TearDown() override {
        qv_test::fs::current_path(previous_);
        window_and_input_test::TearDown();
    }
    // Binary mode keeps "\r\n" as given on every platform. The temporary stream closes at the end
    // of the statement, so the text is on disk before the next lookup.
    void write_custom(const std::string& text) {
        std::ofstream(work_.root() / "json_files" / "pixel_locs_custom.json", std::ios::binary) << text;
    }
    // Only std::runtime_error is caught, so the std::logic_error of an unset geometry would escape
    // and fail the test. A lookup that succeeds returns a text no expected message equals, which
    // makes the comparison fail.
    std::string failure_of(const std::string& name) {
        try {
            variables::get_pixel_loc(name);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no failure)";
    }
    static std::string missing_message(const std::string& name, const std::string& size) {
        return "no captured click point for '" + name + "' at " + size +
               " - open the control panel's \"Template Capture Tool\" page (نقاط الضغط) and capture it first";
    }

    qv_test::game_install work_;  // any private folder serves as the working directory
    // Kept because the current directory belongs to the whole process, not to the test object.
    qv_test::fs::path previous_;
};

// Two fixed figures pin the table itself; the loop alone would still pass if an entry were changed
// by mistake.
TEST_F(ClickPoints, At2560x1440TheTableValueIsReturned) {
    screen::testing::set_geometry(2560, 1440);
    EXPECT_EQ(variables::get_pixel_loc("close_inv_x"), 2400);
    EXPECT_EQ(variables::get_pixel_loc("close_inv_y"), 90);
    for (const auto& [name, value] : variables::data) EXPECT_EQ(variables::get_pixel_loc(name), value) << name;
}

// The expected values are written out, so the rounding is tested too: close_inv_y is 90 in the
// table, 90 * 0.75 = 67.5, and the even neighbour is 68, where truncation would give 67.
TEST_F(ClickPoints, At1920x1080EveryPointIsThreeQuartersRoundedHalfToEven) {
    // The table's own 1920x1080 column.
    const std::map<std::string, int> at_1080 = {
        {"transfer_all_from_x", 1451}, {"transfer_all_y", 202}, {"transfer_all_inventory_x", 412},
        {"drop_all_x", 458}, {"search_inventory_x", 240}, {"search_object_x", 1260}, {"dedi_withdraw_x", 968},
        {"dedi_withdraw_y", 838}, {"search_bar_bed_y", 975}, {"search_bar_bed_dead_x", 225},
        {"search_bar_bed_alive_x", 375}, {"spawn_button_x", 1650}, {"spawn_button_y", 975}, {"implant_eat_x", 221},
        {"implant_eat_y", 285}, {"radical_laydown_x", 1162}, {"radical_laydown_y", 465}, {"first_bed_slot_x", 338},
        {"first_bed_slot_y", 225}, {"close_inv_x", 1800}, {"close_inv_y", 68}, {"inv_slot_start_x", 172},
        {"inv_slot_start_y", 236}, {"inv_slot_end_x", 262}, {"inv_slot_end_y", 326}, {"buff_button_x", 960},
        {"buff_button_y", 885}, {"drop_all_obj_x", 1484}, {"back_button_tp_x", 180}, {"back_button_tp_y", 964},
        {"craft_search_slot_x", 1342}, {"craft_search_slot_y", 282}, {"craft_all_option_x", 1355},
        {"craft_all_option_y", 387}, {"craft_search_slot_replicator_x", 1248},
        {"craft_search_slot_replicator_y", 282}, {"craft_all_option_replicator_x", 1266},
        {"craft_all_option_replicator_y", 387}, {"craft_amount_option_x", 1618}, {"craft_amount_option_y", 444},
        {"craft_amount_field_x", 1764}, {"craft_amount_field_y", 454}, {"craft_amount_ok_x", 1748},
        {"craft_amount_ok_y", 485}, {"bulk_confirm_accept_x", 850}, {"bulk_confirm_accept_y", 730},
    };
    screen::testing::set_geometry(1920, 1080);
    // The loop visits only the expected names, so a point added to the table would go unnoticed
    // without these size checks.
    ASSERT_EQ(variables::data.size(), 46u);
    ASSERT_EQ(at_1080.size(), variables::data.size());
    for (const auto& [name, value] : at_1080) EXPECT_EQ(variables::get_pixel_loc(name), value) << name;
}

// The file's 0.1 would give 192 at a width of 1920, so 1800 shows that the scaled table value was
// used.
TEST_F(ClickPoints, BuiltInSizesNeverOpenTheCustomFile) {
    write_custom("{\"1920x1080\": {\"close_inv_x\": {\"pct\": 0.1}}}");
    screen::testing::set_geometry(1920, 1080);
    EXPECT_EQ(variables::get_pixel_loc("close_inv_x"), 1800);
}

// The name picks the side that is multiplied: 0.9375 * 3440 = 3225 for an "_x" name, 0.5 * 1440 =
// 720 for a "_y" name. Further keys such as "source" do no harm.
TEST_F(ClickPoints, CustomSizeUsesTheCapturedFractions) {
    write_custom(R"({"3440x1440": {"close_inv_x": {"pct": 0.9375, "source": "capture"},
                                   "spawn_button_y": {"pct": 0.5}},
                    "2560x1080": {"close_inv_y": {"pct": 0.1}}})");
    screen::testing::set_geometry(3440, 1440);
    EXPECT_EQ(variables::get_pixel_loc("close_inv_x"), 3225);
    EXPECT_EQ(variables::get_pixel_loc("spawn_button_y"), 720);
    // Captured for another size only: no help here.
    EXPECT_EQ(failure_of("close_inv_y"), missing_message("close_inv_y", "3440x1440"));
}

// The two halves go opposite ways, 341.5 up to 342 and 1024.5 down to 1024, which neither constant
// rounding up nor down would give. The names are not in the table, so at a captured size the file
// alone decides which points exist.
TEST_F(ClickPoints, CustomFractionsRoundHalvesToEven) {
    write_custom(R"({"1366x768": {"a_x": {"pct": 0.25}, "b_x": {"pct": 0.75}, "c_y": {"pct": 0}, "d_y": {"pct": 1}}})");
    screen::testing::set_geometry(1366, 768);
    EXPECT_EQ(variables::get_pixel_loc("a_x"), 342);   // 341.5
    EXPECT_EQ(variables::get_pixel_loc("b_x"), 1024);  // 1024.5
    EXPECT_EQ(variables::get_pixel_loc("c_y"), 0);
    EXPECT_EQ(variables::get_pixel_loc("d_y"), 768);   // a name without "_x" is vertical
}

// Absent, blank, malformed and null content all count as "not captured" and give the one message
// that tells the user what to do.
TEST_F(ClickPoints, MissingCapturesFailWithTheMessage) {
    struct row {
        const char* what;
        const char* file;  // nullptr: no file
    };
    const row rows[] = {
        {"no file", nullptr},
        {"empty file", ""},
        {"white space only", "  \r\n"},
        {"invalid JSON", "{\"1920x1200\": {"},
        {"no object for the size", "{}"},
        {"size is null", "{\"1920x1200\": null}"},
        {"no entry", "{\"1920x1200\": {\"other_x\": {\"pct\": 0.5}}}"},
        {"empty entry", "{\"1920x1200\": {\"close_inv_x\": {}}}"},
        {"null entry", "{\"1920x1200\": {\"close_inv_x\": null}}"},
    };
    for (const auto& r : rows) {
        // Without this, later rows would be answered from what the first row left in the cache.
        variables::testing::forget_custom_pixel_locs();
        std::error_code ec;
        qv_test::fs::remove(work_.root() / "json_files" / "pixel_locs_custom.json", ec);
        // An empty string is not a null pointer, so the "empty file" row does create a file, of
        // zero bytes.
        if (r.file) write_custom(r.file);
        screen::testing::set_geometry(1920, 1200);
        EXPECT_EQ(failure_of("close_inv_x"), missing_message("close_inv_x", "1920x1200")) << r.what;
    }
}

// Absence is cached just like content, so the file written after the first lookup stays unseen
// until the cache is forgotten. Then 0.5 * 1920 = 960, and the later 0.25, which would give 480,
// changes nothing.
TEST_F(ClickPoints, FileIsReadOnceForTheRun) {
    screen::testing::set_geometry(1920, 1200);
    EXPECT_EQ(failure_of("close_inv_x"), missing_message("close_inv_x", "1920x1200"));
    write_custom(R"({"1920x1200": {"close_inv_x": {"pct": 0.5}}})");  // captured while the engine runs
    EXPECT_EQ(failure_of("close_inv_x"), missing_message("close_inv_x", "1920x1200"));
    variables::testing::forget_custom_pixel_locs();  // the next start
    EXPECT_EQ(variables::get_pixel_loc("close_inv_x"), 960);
    write_custom(R"({"1920x1200": {"close_inv_x": {"pct": 0.25}}})");
    EXPECT_EQ(variables::get_pixel_loc("close_inv_x"), 960);
}

// A read error, unlike a missing file, must not be cached: once the file is replaced, the next
// lookup gives 960 with no forget call in between.
TEST_F(ClickPoints, AFileThatCannotBeReadRaisesAndIsReadAgainOnceFixed) {
    const auto file = work_.root() / "json_files" / "pixel_locs_custom.json";
    const bool bits_bind = common::testing::permission_bits_bind();
    screen::testing::set_geometry(1920, 1200);
    for (const auto& c : common::testing::read_cases()) {
        // Where permission bits do not bind the process, a case built on denied access could not
        // produce its failure.
        if (c.needs_permission_bits && !bits_bind) continue;
        SCOPED_TRACE(c.name);
        variables::testing::forget_custom_pixel_locs();
        c.lay_out(file);
        const std::string failure = failure_of("close_inv_x");
        switch (c.outcome(common::white_space::json)) {
            case common::read_outcome::unreadable:
                // A folder, no access, bytes that are not UTF-8: the file's own error, nothing cached.
                EXPECT_NE(failure.find("pixel_locs_custom.json"), std::string::npos) << failure;
                EXPECT_NE(failure, missing_message("close_inv_x", "1920x1200"));
                // The case may have put a folder at this path, and no file can be written there
                // until it is gone.
                common::testing::clear_case(file);
                write_custom(R"({"1920x1200": {"close_inv_x": {"pct": 0.5}}})");
                EXPECT_EQ(variables::get_pixel_loc("close_inv_x"), 960);
                break;
            case common::read_outcome::document:
                break;  // none of the table's documents holds the size
            default:  // missing, blank, malformed: an empty table
                EXPECT_EQ(failure, missing_message("close_inv_x", "1920x1200"));
        }
        common::testing::clear_case(file);
    }
}

// A value of the wrong type must neither succeed nor pass for a missing capture; the wording of
// the error is left open, but it has to be a std::runtime_error for failure_of() to catch it. Note
// the line drawn here: an empty entry counts as missing, while {"x": 3}, filled but without pct,
// is an error.
TEST_F(ClickPoints, FilesOfAnotherShapeFailWithoutFallingBack) {
    struct row {
        const char* what;
        const char* file;
    };
    const row rows[] = {
        {"top level is a list", "[1, 2]"},
        {"size is a number", "{\"1920x1200\": 5}"},
        {"entry without pct", "{\"1920x1200\": {\"close_inv_x\": {\"x\": 3}}}"},
        {"pct is text", "{\"1920x1200\": {\"close_inv_x\": {\"pct\": \"0.5\"}}}"},
        {"entry is a number", "{\"1920x1200\": {\"close_inv_x\": 0.5}}"},
    };
    for (const auto& r : rows) {
        variables::testing::forget_custom_pixel_locs();
        write_custom(r.file);
        screen::testing::set_geometry(1920, 1200);
        const std::string failure = failure_of("close_inv_x");
        EXPECT_NE(failure, "(no failure)") << r.what;
        EXPECT_NE(failure, missing_message("close_inv_x", "1920x1200")) << r.what;
    }
}

// The table alone decides at these sizes, so the message does not send the user to the capture
// tool.
TEST_F(ClickPoints, ANameOutsideTheTableFailsAtTheBuiltInSizes) {
    for (const auto& [w, h] : {std::pair{2560, 1440}, std::pair{1920, 1080}}) {
        screen::testing::set_geometry(w, h);
        EXPECT_EQ(failure_of("no_such_point_x"), "there is no click point named 'no_such_point_x'");
    }
}

// No geometry is set first, so there is no size to work from.
TEST_F(ClickPoints, LookupsNeedTheMeasuredGeometry) {
    EXPECT_THROW(variables::get_pixel_loc("close_inv_x"), std::logic_error);
}

}  // namespace
