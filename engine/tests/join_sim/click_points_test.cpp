// The one click-point rule of the menu modules, over each module's own table.
#include "rejoin_fixture.hpp"
#include "source/join_sim/source/menus/click_points.hpp"
#include "source/join_sim/source/menus/failure.hpp"
#include "source/join_sim/source/menus/mod_menu.hpp"
#include "source/join_sim/source/menus/multiplayer_menu.hpp"
#include "source/join_sim/source/menus/start_menu.hpp"

namespace rejoin_test {
namespace {

namespace menus = source::join_sim::source::menus;

using pixel_loc = int (*)(const std::string&);

// One row checks both coordinates of one point: the test appends "_x" and "_y" to the point's name
// to form the two table keys. The module name is used in the failure trace only.
struct point_case {
    const char* module;
    pixel_loc lookup;
    int width;
    int height;
    const char* point;
    int x;
    int y;
};

class RejoinClickPoints : public rejoin_fixture {};

// The rows pin the scaling of points whose values at 2560x1440 come out unchanged. The distance
// from the window's centre is scaled by height / 1440, so x 1255 becomes 1255 + 440 = 1695 at
// 3440x1440, and 1280 - 25 * 0.75 = 1261.25, hence 1261, at 2560x1080.
TEST_F(RejoinClickPoints, EachModulesPointsAtEachSize) {
    const std::vector<point_case> cases{
        {"start_menu", &menus::start_menu::get_pixel_loc, 1920, 1080, "accept", 941, 735},
        {"start_menu", &menus::start_menu::get_pixel_loc, 1920, 1080, "start", 952, 862},
        {"start_menu", &menus::start_menu::get_pixel_loc, 1920, 1080, "join_last_session", 938, 945},
        {"start_menu", &menus::start_menu::get_pixel_loc, 2560, 1440, "accept", 1255, 980},
        {"start_menu", &menus::start_menu::get_pixel_loc, 2560, 1440, "start", 1270, 1150},
        {"start_menu", &menus::start_menu::get_pixel_loc, 3440, 1440, "accept", 1695, 980},
        {"start_menu", &menus::start_menu::get_pixel_loc, 3440, 1440, "start", 1710, 1150},
        {"start_menu", &menus::start_menu::get_pixel_loc, 2560, 1080, "accept", 1261, 735},
        {"failure", &menus::failure::get_pixel_loc, 1920, 1080, "cancel", 1070, 728},
        {"failure", &menus::failure::get_pixel_loc, 1920, 1080, "back", 172, 885},
        {"failure", &menus::failure::get_pixel_loc, 1920, 1080, "red_okay", 952, 660},
        {"failure", &menus::failure::get_pixel_loc, 2560, 1440, "cancel", 1426, 970},
        {"multiplayer_menu", &menus::multiplayer_menu::get_pixel_loc, 1920, 1080, "search", 1672, 195},
        {"multiplayer_menu", &menus::multiplayer_menu::get_pixel_loc, 1920, 1080, "first_server", 1672, 328},
        {"multiplayer_menu", &menus::multiplayer_menu::get_pixel_loc, 1920, 1080, "back", 172, 885},
        {"multiplayer_menu", &menus::multiplayer_menu::get_pixel_loc, 2560, 1440, "join", 2230, 1260},
        {"mod_menu", &menus::mod_menu::get_pixel_loc, 2560, 1440, "mod_join", 700, 1250},
        {"mod_menu", &menus::mod_menu::get_pixel_loc, 1920, 1080, "mod_join", 525, 938},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.point + " at " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        // The lookups take nothing but a key, so the window size has to be in place before they
        // are called.
        use_size(c.width, c.height);
        EXPECT_EQ(c.lookup(std::string(c.point) + "_x"), c.x);
        EXPECT_EQ(c.lookup(std::string(c.point) + "_y"), c.y);
    }
}

TEST_F(RejoinClickPoints, At1080HalvesGoToTheEvenNeighbour) {
    use_size(1920, 1080);
    const menus::click_points::table table{{"a_x", 710}, {"b_y", 1250}, {"c_y", 919}, {"d_x", 1280}};
    EXPECT_EQ(menus::click_points::get_pixel_loc(table, "test", "a_x"), 532);
    EXPECT_EQ(menus::click_points::get_pixel_loc(table, "test", "b_y"), 938);
    EXPECT_EQ(menus::click_points::get_pixel_loc(table, "test", "c_y"), 689);
    EXPECT_EQ(menus::click_points::get_pixel_loc(table, "test", "d_x"), 960);
}

TEST_F(RejoinClickPoints, TheFailureAndServerListTablesHoldTheSameValues) {
    EXPECT_EQ(menus::failure::buttons, menus::multiplayer_menu::buttons);
    // Equality alone would also hold for two empty tables, so the number of entries is pinned too.
    EXPECT_EQ(menus::failure::buttons.size(), 16u);
}

// The menu's table has no "cancel_x", and the lookup must throw rather than return a made-up
// coordinate that would then be clicked. The message is checked for both names because several
// modules share the one rule.
TEST_F(RejoinClickPoints, AKeyTheTableLacksNamesTheKeyAndTheModule) {
    use_size(2560, 1440);
    try {
        menus::mod_menu::get_pixel_loc("cancel_x");
        ADD_FAILURE() << "a point outside the table was given";
    } catch (const std::out_of_range& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("'cancel_x'"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("mod_menu"));
    }
}

}  // namespace
}  // namespace rejoin_test
