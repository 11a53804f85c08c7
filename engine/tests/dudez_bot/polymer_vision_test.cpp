// The crafting panel's grid: geometry at both sizes, the stack count and the slot icon
// search on screens and correlation maps drawn here.
#include <opencv2/imgproc.hpp>

#include "../engine_test_support.hpp"
#include "../utility/vision_test_support.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/polymer_grid.hpp"
#include "source/settings.hpp"
#include "source/utility/variables.hpp"

namespace vision_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace polymer = source::dudez_bot::polymer;
namespace grid = source::dudez_bot::polymer::grid;
namespace industry_seams = source::dudez_bot::industry_seams;

// Pixels of v - d and v + d in a checkerboard: a population deviation of exactly d.
void checker(cv::Mat& picture, cv::Rect box, int d, int v = 50) {
    // Both levels must stay within 0 to 255, since the cast to uchar would wrap: with v = 50, d
    // may go up to 50. The deviation is exact when a box holds as many even as odd pixels, as the
    // 12 x 20 and 54 x 54 boxes do. With d = 0 the box stays flat.
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const int level = ((x + y) % 2 == 0) ? v - d : v + d;
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(level), static_cast<uchar>(level),
                                                    static_cast<uchar>(level));
        }
    }
}

// Replaces the mouse mover with a recorder, so a test can compare the cursor positions the grid
// code asked for. Settings are installed and custom pixel locations forgotten before every test,
// which keeps one test's set-up from moving another's coordinates.
class Grid : public vision_fixture {
protected:
    void SetUp() override {
        vision_fixture::SetUp();
        source::settings::install(engine_test::settings_with());
        source::utility::variables::testing::forget_custom_pixel_locs();
        industry_seams::services s;
        s.move_mouse = [this](int x, int y) { moves.emplace_back(x, y); };
        industry_seams::install(s);
    }
    void TearDown() override {
        // The installed hook captures this, so it has to go before the fixture does; left in
        // place, a later mouse move would write into a destroyed vector.
        industry_seams::restore_defaults();
        vision_fixture::TearDown();
    }
    // Flat grey has a deviation of 0, so a slot that is not drawn on has neither an icon nor a
    // patterned strip. The level equals the default v of checker(), which therefore changes the
    // spread of a region and not its mean.
    cv::Mat screen() const { return cv::Mat(1440, 2560, CV_8UC3, cv::Scalar(50, 50, 50)); }

    std::vector<std::pair<int, int>> moves;
};

TEST_F(Grid, GeometryAtBothSizes) {
    // The arguments are the centre of the first slot. Slots are 124 pixels apart, so the box
    // starts half a slot earlier, at 1664 - 62 = 1602 and 376 - 62 = 314, and measures 6 * 124 =
    // 744 by 4 * 124 = 496.
    EXPECT_EQ(grid::capture_box(1664, 376, 6, 4), cv::Rect(1602, 314, 744, 496));
    EXPECT_EQ(grid::capture_box(1789, 376, 5, 3), cv::Rect(1727, 314, 620, 372));
    EXPECT_EQ(grid::engram_strip(0, 0), cv::Rect(102, 50, 12, 20));
    const auto cell = grid::count_parts(1, 2);
    // The inner rectangle is the slot less 10 pixels on every side: x = 2 * 124 + 10 = 258, y =
    // 124 + 10 = 134, side 124 - 20 = 104. The icon area and strip are relative to it, so the
    // strip at 102, 50 in the slot becomes 92, 40.
    EXPECT_EQ(cell.inner, cv::Rect(258, 134, 104, 104));
    EXPECT_EQ(cell.icon_area, cv::Rect(25, 25, 54, 54));
    EXPECT_EQ(cell.strip, cv::Rect(92, 40, 12, 20));

    use_size(1920, 1080);
    EXPECT_EQ(grid::capture_box(1248, 282, 6, 4), cv::Rect(1201, 235, 558, 372));
    EXPECT_EQ(grid::capture_box(1342, 282, 5, 3), cv::Rect(1295, 235, 465, 279));
    // At three quarters of the size a slot is 93 pixels and the strip's offset 76.5. The halves
    // round to the even neighbour: 76.5 gives 76 and 76.5 + 93 = 169.5 gives 170. The steps
    // therefore alternate between 94 and 92, and adding a rounded step per slot would drift from
    // these values.
    const int columns[] = {76, 170, 262, 356, 448, 542};
    const int rows[] = {38, 130, 224, 316};
    for (int col = 0; col < 6; ++col) EXPECT_EQ(grid::engram_strip(0, col).x, columns[col]) << col;
    for (int row = 0; row < 4; ++row) EXPECT_EQ(grid::engram_strip(row, 0).y, rows[row]) << row;
    EXPECT_EQ(grid::engram_strip(0, 0).size(), cv::Size(9, 15));
    const auto small = grid::count_parts(0, 0);
    // The margin 7.5 rounds to 8 and is taken off both sides, 93 - 2 * 8 = 77, where scaling 104
    // directly would give 78.
    EXPECT_EQ(small.inner, cv::Rect(8, 8, 77, 77));
    EXPECT_EQ(small.icon_area, cv::Rect(19, 19, 39, 39));
    EXPECT_EQ(small.strip, cv::Rect(68, 30, 9, 15));
}

TEST_F(Grid, CountParksTheCursorAndCapturesTheGrid) {
    struct row {
        int width, height;
        std::pair<int, int> cursor;
        cv::Rect box;
    };
    // The cursor is parked 250 pixels above the first slot's centre at both sizes, 376 - 250 = 126
    // and 282 - 250 = 32; this distance does not scale with the screen.
    for (const row& r : {row{2560, 1440, {1789, 126}, {1727, 314, 620, 372}},
                         row{1920, 1080, {1342, 32}, {1295, 235, 465, 279}}}) {
        use_size(r.width, r.height);
        moves.clear();
        desk->clear_captures();
        desk->clear_events();
        show(screen());
        EXPECT_EQ(polymer::_count_result_items(), 0);
        EXPECT_THAT(moves, ElementsAre(r.cursor));
        EXPECT_THAT(desk->captures(), ElementsAre(r.box));
        const auto sleeps = desk->events_of(platform::fake::event_kind::sleep);
        ASSERT_EQ(sleeps.size(), 1u);
        // One sleep in total, between them the moves, captures and sleeps pin the whole cost of a
        // count on an empty grid.
        EXPECT_DOUBLE_EQ(sleeps[0].seconds, 0.3);
    }
    moves.clear();
    use_size(2560, 1440);
    polymer::_count_result_items("_replicator");
    EXPECT_THAT(moves, ElementsAre(std::pair{1664, 126}));
}

TEST_F(Grid, CountJudgesEachSlotByItsTwoDeviations) {
    struct row {
        int background, icon;
        int counted;
    };
    // The rows sit on both sides of the two limits. A strip deviation of 2 still counts and 3 does
    // not; an icon deviation of 13 counts and 12 does not. Both conditions must hold, so a strong
    // icon of 20 is refused when its strip reaches 3.
    for (const row& r : {row{0, 20, 1}, row{2, 13, 1}, row{3, 20, 0}, row{0, 12, 0}, row{6, 20, 0}, row{0, 0, 0}}) {
        cv::Mat picture = screen();
        const cv::Point corner(1727 + 2 * 124, 314 + 124);  // row 1, column 2
        // Offsets from the slot's corner: the inner margin of 10 plus the part's own offset, 10 +
        // 25 = 35 for the icon area and 10 + 92 = 102 for the strip.
        checker(picture, {corner.x + 35, corner.y + 35, 54, 54}, r.icon);
        checker(picture, {corner.x + 102, corner.y + 50, 12, 20}, r.background);
        show(picture);
        EXPECT_EQ(polymer::_count_result_items(), r.counted) << r.background << " " << r.icon;
    }
}

TEST_F(Grid, CountSeesFifteenSlotsAtMost) {
    cv::Mat picture = screen();
    // Draws 4 * 5 = 20 countable slots. The captured box is 372 pixels high, three rows, so the
    // fourth row falls outside it and 15 remain.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            checker(picture, {1727 + col * 124 + 35, 314 + row * 124 + 35, 54, 54}, 20);
        }
    }
    show(picture);
    EXPECT_EQ(polymer::_count_result_items(), 15);
}

// A 6 x 4 capture whose listed cells are engrams, and a map of zeros with the given peaks.
struct drawn_map {
    cv::Mat capture = cv::Mat(496, 744, CV_8UC3, cv::Scalar(50, 50, 50));
    // Held as doubles so a peak of exactly 0.88 can be drawn; OpenCV's own maps are floats.
    cv::Mat scores = cv::Mat(496 - 60 + 1, 744 - 60 + 1, CV_64F, cv::Scalar(0));
    void engram(int row, int col, int deviation = 10) { checker(capture, grid::engram_strip(row, col), deviation); }
    void peak(int row, int col, double value, int dx = 0, int dy = 0) {
        // A score belongs to the top left corner of a match. A 60 pixel icon centred in a 124
        // pixel slot starts at (124 - 60) / 2 = 32, and dx and dy shift the peak away from there.
        scores.at<double>(row * 124 + 32 + dy, col * 124 + 32 + dx) = value;
    }
    std::optional<std::pair<int, int>> choose() const {
        return grid::choose_slot("polymer_icon_replicator", scores, capture, {60, 60}, 1664, 376);
    }
};

std::string choice_line(const std::string& tail) {
    return "DEBUG _find_slot_by_icon(polymer_icon_replicator): best slot " + tail + " (need 0.88)";
}

// Takes records of every level, despite the name, so an ElementsAre on the result also proves that
// nothing else was logged.
std::vector<std::string> debug_lines() {
    std::vector<std::string> out;
    for (const auto& r : logs::captured_records()) out.push_back(logs::level_name(r.level) + " " + r.message);
    return out;
}

TEST_F(Grid, ChoiceOnAGivenMap) {
    struct row {
        const char* name;
        std::function<void(drawn_map&)> draw;
        std::optional<std::pair<int, int>> result;
        std::string line;
    };
    // The result is the slot's centre on the screen: for (0, 4), x = 1664 + 4 * 124 = 2160 and y =
    // 376. The log line rounds to two decimals, so 0.8799 reads 0.88 and is refused all the same.
    // A slot past the tolerance reports 0.00, the best score left inside its search window.
    const std::vector<row> rows = {
        {"the fifth result",
         [](drawn_map& m) {
             m.engram(0, 0);
             m.engram(0, 4);
             m.peak(0, 0, 0.80);
             m.peak(0, 4, 0.93);
         },
         std::pair{2160, 376}, "(0, 4) match 0.93"},
        {"0.88 kept", [](drawn_map& m) { m.engram(2, 1), m.peak(2, 1, 0.88);  }, std::pair{1788, 624}, "(2, 1) match 0.88"},
        {"0.8799 not", [](drawn_map& m) { m.engram(2, 1), m.peak(2, 1, 0.8799);  }, std::nullopt, "(2, 1) match 0.88"},
        {"equal peaks: the lower row",
         [](drawn_map& m) {
             m.engram(1, 1), m.engram(0, 3);
             m.peak(1, 1, 0.9), m.peak(0, 3, 0.9);
         },
         std::pair{2036, 376}, "(0, 3) match 0.90"},
        {"equal peaks: further left",
         [](drawn_map& m) {
             m.engram(3, 5), m.engram(3, 2);
             m.peak(3, 5, 0.9), m.peak(3, 2, 0.9);
         },
         std::pair{1912, 748}, "(3, 2) match 0.90"},
        {"a stack is never chosen",
         [](drawn_map& m) {
             m.engram(0, 1, 5);
             m.peak(0, 1, 0.99);
             m.engram(1, 0, 6);  // exactly 6.0: an engram
             m.peak(1, 0, 0.9);
         },
         std::pair{1664, 500}, "(1, 0) match 0.90"},
        {"within the tolerance", [](drawn_map& m) { m.engram(0, 2), m.peak(0, 2, 0.95, 12, -12); }, std::pair{1912, 376},
         "(0, 2) match 0.95"},
        {"past the tolerance", [](drawn_map& m) { m.engram(0, 2), m.peak(0, 2, 0.95, 13, 0); }, std::nullopt,
         "(0, 2) match 0.00"},
        {"no engram", [](drawn_map& m) { m.peak(0, 0, 0.99);  }, std::nullopt, "None match -1.00"},
    };
    for (const auto& r : rows) {
        logs::clear_captured_records();
        drawn_map map;
        r.draw(map);
        EXPECT_EQ(map.choose(), r.result) << r.name;
        EXPECT_THAT(debug_lines(), ElementsAre(choice_line(r.line))) << r.name;
    }
}

TEST_F(Grid, FindsTheIconOnTheScreen) {
    const cv::Mat wanted = noise(60, 60, 5);
    const cv::Mat other = noise(60, 60, 6);
    write_template("polymer_icon_replicator", wanted);
    cv::Mat picture = screen();
    const auto corner = [](int row, int col) { return cv::Point(1602 + col * 124, 314 + row * 124); };
    // Both slots get a patterned strip and so pass as engrams; the decision is left to the icon
    // match, and taking the first engram would give the wrong slot.
    for (const auto& [row, col, icon] : {std::tuple{0, 0, &other}, std::tuple{0, 4, &wanted}}) {
        const cv::Point at = corner(row, col);
        icon->copyTo(picture(cv::Rect(at.x + 32, at.y + 32, 60, 60)));
        checker(picture, {at.x + 102, at.y + 50, 12, 20}, 10);
    }
    show(picture);
    EXPECT_EQ(polymer::_find_slot_by_icon("polymer_icon_replicator", 1664, 376), (std::pair{2160, 376}));
    EXPECT_THAT(desk->captures(), ElementsAre(cv::Rect(1602, 314, 744, 496)));
    EXPECT_THAT(debug_lines(), ElementsAre(choice_line("(0, 4) match 1.00")));
}

TEST_F(Grid, AMissingIconCapturesNothing) {
    desk->clear_captures();
    // No template was written, and the lookup fails before the screen is captured, so the missing
    // file costs one error record and no capture.
    EXPECT_EQ(polymer::_find_slot_by_icon("polymer_icon_replicator", 1664, 376), std::nullopt);
    EXPECT_THAT(desk->captures(), IsEmpty());
    EXPECT_THAT(debug_lines(),
                ElementsAre("ERROR _find_slot_by_icon(): missing template assets/icons1440/polymer_icon_replicator.png"));
}

TEST_F(Grid, TemplateAvailability) {
    EXPECT_FALSE(polymer::_tmpl_available("cancel_queue_replicator"));
    write_template("cancel_queue_replicator", noise(20, 20, 1));
    EXPECT_TRUE(polymer::_tmpl_available("cancel_queue_replicator"));
    write_template("polymer_icon_replicator", noise(20, 20, 1));
    EXPECT_FALSE(polymer::_tmpl_available("polymer_icon_replicator"));  // no region of its own

    use_size(3440, 1440);
    write_template("cancel_queue_replicator", noise(20, 20, 1));
    EXPECT_FALSE(polymer::_tmpl_available("cancel_queue_replicator"));  // no region captured at this size
    EXPECT_THAT(debug_lines(), IsEmpty());
}

}  // namespace
}  // namespace vision_test
