/*
 * Checks when a template counts as usable: it needs a screen region at the current size and an
 * image file for that size. At 1920x1080 and 2560x1440 the region comes from a built-in table, at
 * other sizes from a file of captured regions. A missing region or image gives a silent false,
 * while a malformed capture throws.
 */
#include "source/dudez_bot/polymer.hpp"
#include "utility/vision_test_support.hpp"

namespace vision_test {
namespace {

namespace polymer = source::dudez_bot::polymer;

class tmpl_available : public vision_fixture {
protected:
    // The same noise serves for each name, as only the file's presence matters here.
    void write_icon(const std::string& name) { write_template(name, noise(20, 20, 7)); }
    void expect_no_records() { EXPECT_TRUE(logs::captured_records().empty()); }
};

struct table_case {
    int width;
    int height;
    const char* name;
    bool image;
    bool expected;
};

TEST_F(tmpl_available, at_1080_and_1440_the_region_table_decides_then_the_image) {
    const table_case cases[] = {
        {2560, 1440, "cancel_queue_replicator", true, true},
        {2560, 1440, "cancel_queue_replicator", false, false},
        {1920, 1080, "grinder_storage_empty", true, true},
        {1920, 1080, "grinder_storage_empty", false, false},
        {2560, 1440, "polymer_icon_replicator", true, false},  // no region of its own
        {1920, 1080, "polymer_icon_replicator", true, false},
    };
    for (const auto& c : cases) {
        // The size is set before the icon is written, because the icon goes into the folder of the
        // current size.
        use_size(c.width, c.height);
        std::error_code ec;
        // Removes the image left by the row before, which would otherwise make a row without an
        // image pass as available. The error code keeps a missing folder from throwing.
        fs::remove_all("assets", ec);
        if (c.image) write_icon(c.name);
        logs::clear_captured_records();
        EXPECT_EQ(polymer::_tmpl_available(c.name), c.expected) << c.name << " at " << c.width << "x" << c.height
                                                               << (c.image ? " with" : " without") << " its image";
        expect_no_records();
    }
}

// Both sizes have a region for cancel_queue, so only the missing 1440 image can make this false.
TEST_F(tmpl_available, the_image_of_another_resolution_does_not_count) {
    use_size(1920, 1080);
    write_icon("cancel_queue");
    use_size(2560, 1440);
    EXPECT_FALSE(polymer::_tmpl_available("cancel_queue"));
}

TEST_F(tmpl_available, a_custom_size_needs_a_captured_region_and_the_image) {
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {
        "cancel_queue_replicator": {"x_pct": 0.5, "y_pct": 0.6, "w_pct": 0.1, "h_pct": 0.05},
        "craft_all_menu": {}}})");
    use_size(3440, 1440);
    write_icon("cancel_queue_replicator");
    write_icon("craft_all_menu");
    write_icon("cancel_queue");
    logs::clear_captured_records();
    EXPECT_TRUE(polymer::_tmpl_available("cancel_queue_replicator"));
    EXPECT_FALSE(polymer::_tmpl_available("craft_all_menu"));  // an empty capture is no region
    EXPECT_FALSE(polymer::_tmpl_available("cancel_queue"));    // not captured at this size
    expect_no_records();

    // The region is still captured, so this shows that the image is needed too and that the
    // earlier true was not remembered.
    fs::remove(fs::path(icon_folder()) / "cancel_queue_replicator.png");
    EXPECT_FALSE(polymer::_tmpl_available("cancel_queue_replicator"));
}

TEST_F(tmpl_available, a_custom_size_without_a_capture_file_has_no_regions) {
    use_size(3440, 1440);
    write_icon("cancel_queue");
    EXPECT_FALSE(polymer::_tmpl_available("cancel_queue"));
    expect_no_records();
}

// Only a region that was not captured is turned into false. A broken entry must reach the caller,
// or a damaged file would look like a template nobody has set up.
TEST_F(tmpl_available, other_errors_of_the_custom_lookup_reach_the_caller) {
    write_file(tpl::CUSTOM_ROI_FILE, R"({"3440x1440": {"cancel_queue": {"x_pct": 0.5}, "grinder": [1, 2]}})");
    use_size(3440, 1440);
    write_icon("cancel_queue");
    EXPECT_THROW(polymer::_tmpl_available("cancel_queue"), std::runtime_error);  // a fraction missing
    EXPECT_THROW(polymer::_tmpl_available("grinder"), std::runtime_error);       // not an object
    // EXPECT_THROW also accepts derived exceptions, so the type is told apart here. Handlers are
    // tried in order, which is why the narrower one stands first.
    try {
        polymer::_tmpl_available("grinder");
    } catch (const tpl::region_not_captured_error&) {
        ADD_FAILURE() << "a malformed capture is not an uncaptured one";
    } catch (const std::runtime_error&) {
    }
}

}  // namespace
}  // namespace vision_test
