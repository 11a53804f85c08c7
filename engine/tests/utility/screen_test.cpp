/*
 * Checks how the game window is found, waited for and measured, and how a region of the screen is
 * captured, with a fake desktop in place of the real one. A test adds windows or schedules them
 * with after(), calls screen::load(), then reads back the stored handle, the measured size, the
 * printed lines and the time slept. Handle and geometry live in namespaces rather than in an
 * object, so they outlast a single call. The size getters need a successful load() or
 * set_geometry() first; after a failed load, screen_width() throws.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "platform/fake.hpp"

namespace {

namespace screen = source::utility::screen;
namespace w_handle = source::utility::w_handle;
using platform::fake::event_kind;

// Keeps the expected Arabic console lines in one place. The desk and printed members come from the
// base fixture. Tests compare whole lines, so changing one character of the program's text makes
// them fail.
class GameWindow : public qv_test::window_and_input_test {
protected:
    const std::string waiting = "بانتظار ظهور نافذة لعبة ARK: Survival Ascended...";
    // The argument is the time waited so far, not the time left: after 30 seconds the line ends in
    // "(30 ثانية)".
    static std::string still_waiting(int seconds) {
        return "لا يزال ينتظر نافذة اللعبة... (" + std::to_string(seconds) + " ثانية)";
    }
    static std::string resolution_line(const std::string& size) { return "دقة نافذة اللعبة: " + size; }
};

// Each row describes a desktop and names the window that must win. The rows pin down four rules:
// case is ignored, the title must begin with the game name (a single leading space already rules
// it out), hidden windows are skipped, and the topmost match wins.
TEST_F(GameWindow, LookupTakesTheFirstVisibleWindowWhoseTitleStartsWithTheGameName) {
    struct window {
        const char* title;
        bool visible;
    };
    struct row {
        const char* what;
        std::vector<window> windows;  // in enumeration order, topmost first
        int expected;                 // index into windows, -1 for none
    };
    const std::vector<row> rows = {
        {"exact title", {{"ARK: Survival Ascended", true}}, 0},
        {"any case", {{"ark: SURVIVAL ascended", true}}, 0},
        {"text after the prefix", {{"ARK: Survival Ascended  v58.1", true}}, 0},
        {"text before the prefix", {{" ARK: Survival Ascended", true}, {"Steam", true}}, -1},
        {"the process name is no title", {{"ArkAscended", true}}, -1},
        {"hidden window", {{"ARK: Survival Ascended", false}}, -1},
        {"hidden before visible", {{"ARK: Survival Ascended", false}, {"Ark: Survival Ascended", true}}, 1},
        {"first of two", {{"ARK: SURVIVAL ASCENDED", true}, {"ARK: Survival Ascended", true}}, 0},
        {"no windows", {}, -1},
    };
    for (const auto& r : rows) {
        // Installs a new fake desktop for each row, so windows of earlier rows cannot match. The
        // local name hides the fixture's desk inside the loop.
        auto& desk = platform::fake::install();
        std::vector<platform::HWND> handles(r.windows.size());
        // A new fake window opens on top, so add them bottom first.
        for (std::size_t i = r.windows.size(); i-- > 0;) {
            handles[i] = desk.add_window({.title = r.windows[i].title, .visible = r.windows[i].visible});
        }
        // Handle 0 stands for "no window". The negative index is tested before the cast, which
        // would otherwise turn -1 into a huge subscript.
        const platform::HWND expected = r.expected < 0 ? 0 : handles[static_cast<std::size_t>(r.expected)];
        // The title passed in has no influence on the result: the rows expect a match on the
        // game's name although "ignored" is asked for.
        EXPECT_EQ(w_handle::find_window_by_title("ignored"), expected) << r.what;
    }
}

TEST_F(GameWindow, GamePresentAtLoadPrintsOnlyTheResolutionLine) {
    const auto game = desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 2560, 1440}});
    screen::load();
    EXPECT_EQ(w_handle::HWND.load(), game);
    // Comparing the whole vector also proves that the waiting line is not printed when the game is
    // already there.
    EXPECT_EQ(printed, std::vector<std::string>{resolution_line("2560x1440")});
    EXPECT_EQ(screen::screen_width(), 2560);
    EXPECT_EQ(screen::screen_height(), 1440);
    EXPECT_TRUE(screen::screen_resolution() == 1440);
    EXPECT_TRUE(screen::screen_resolution().is_number());
    EXPECT_EQ(screen::mon(), (screen::region{0, 0, 2560, 1440}));
    EXPECT_DOUBLE_EQ(desk->slept(), 0.0);
}

// Runs the full timeout on the fake clock. The waiting line comes first, then a progress line at
// 10, 20 and so on up to 110 seconds. At 120 the exception takes the place of a twelfth progress
// line.
TEST_F(GameWindow, AbsentGameFailsAfter120SecondsWithTheWaitLines) {
    try {
        screen::load();
        FAIL() << "the load should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية - شغّل اللعبة قبل أو أثناء تشغيل البوت");
    }
    std::vector<std::string> expected{waiting};
    for (int n = 10; n <= 110; n += 10) expected.push_back(still_waiting(n));
    EXPECT_EQ(printed, expected);
    // 120 sleeps that add up to 120 seconds mean one second per attempt on average. The sum is
    // compared with a tolerance because it is a floating-point value.
    EXPECT_EQ(desk->events_of(event_kind::sleep).size(), 120u);
    EXPECT_NEAR(desk->slept(), 120.0, 1e-9);
    // A failed load must leave no half-set geometry behind, so the getter throws instead of
    // returning a zero width.
    EXPECT_FALSE(screen::loaded());
    EXPECT_THROW(screen::screen_width(), std::logic_error);
}

TEST_F(GameWindow, GameStartedAfter35SecondsIsFoundAtTheNextAttempt) {
    // The callback opens the window once the fake clock reaches 35 seconds, in the middle of
    // load()'s own waiting. The last progress line is therefore the one for 30, and no time is
    // slept after 35.
    desk->after(35, [](platform::fake::desktop& d) {
        d.add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 1920, 1080}});
    });
    screen::load();
    EXPECT_EQ(printed, (std::vector<std::string>{waiting, still_waiting(10), still_waiting(20), still_waiting(30),
                                                 resolution_line("1920x1080")}));
    EXPECT_NEAR(desk->slept(), 35.0, 1e-9);
    EXPECT_TRUE(screen::screen_resolution() == 1080);
    EXPECT_NE(w_handle::HWND.load(), 0u);
}

// Closing the window does not clear the stored handle, so a non-zero value alone proves nothing.
// find_screen_size() has to notice that the window is gone, wait the 3 seconds until the new one
// opens, and store its handle.
TEST_F(GameWindow, AStaleHandleCountsAsNoWindowAndIsLookedUpAgain) {
    const auto old_window = desk->add_window({.title = "ARK: Survival Ascended"});
    w_handle::load();
    EXPECT_EQ(w_handle::HWND.load(), old_window);
    desk->close_window(old_window);
    desk->after(3, [](platform::fake::desktop& d) {
        d.add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 2560, 1440}});
    });
    EXPECT_EQ(screen::find_screen_size(), (std::pair<int, int>{2560, 1440}));
    EXPECT_NE(w_handle::HWND.load(), old_window);
    EXPECT_NEAR(desk->slept(), 3.0, 1e-9);
}

// Only the exact pairs 1920x1080 and 2560x1440 count as numbers. Sharing one side is not enough:
// 2560x1080 and 3440x1440 stay custom sizes and keep their full text.
TEST_F(GameWindow, SizesAreClassifiedWhole) {
    struct row {
        int width, height;
        bool number;
        std::string text;
    };
    const row rows[] = {
        {1920, 1080, true, "1080"},   {2560, 1440, true, "1440"},   {1920, 1200, false, "1920x1200"},
        {2560, 1080, false, "2560x1080"}, {3440, 1440, false, "3440x1440"}, {2576, 1476, false, "2576x1476"},
    };
    for (const auto& r : rows) {
        const auto res = screen::resolution::of(r.width, r.height);
        EXPECT_EQ(res.is_number(), r.number) << r.text;
        EXPECT_EQ(res.text(), r.text);
        EXPECT_EQ(res == 1080, r.text == "1080");
        EXPECT_EQ(res == 1440, r.text == "1440");
        // The two kinds of comparison exclude each other. A standard size equals the integer 1080
        // but not the string "1080", while a custom size equals its text and neither integer.
        // Callers must compare with the right type.
        EXPECT_EQ(res == r.text, !r.number);
    }
}

// A custom size has no fixed template set, so a second line names the folder its captured
// templates are expected in. The order matters: resolution first, notice second.
TEST_F(GameWindow, CustomSizePrintsTheTemplateNoticeAfterTheResolutionLine) {
    desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 1920, 1200}});
    screen::load();
    // ASSERT rather than EXPECT, because the next lines index into printed and would read past its
    // end if a line were absent.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], resolution_line("1920x1200"));
    EXPECT_EQ(printed[1],
              "1920x1200 دقة مخصّصة - راح يعتمد على القوالب الملتقطة لها (assets/icons1920x1200/)، التقطها من صفحة "
              "\"التقاط القوالب\" أول لو ما سويتها");
    EXPECT_TRUE(screen::screen_resolution() == std::string("1920x1200"));
    EXPECT_EQ(screen::mon(), (screen::region{0, 0, 1920, 1200}));
}

// The rectangle holds left, top, right and bottom, with the borders reaching off the screen: 2568
// - (-8) = 2576 wide and 1448 - (-31) = 1479 high. A windowed game at 2560x1440 is thus treated as
// a custom size.
TEST_F(GameWindow, WindowedGameIsMeasuredByItsOuterRectangle) {
    desk->add_window({.title = "ARK: Survival Ascended", .rect = {-8, -31, 2568, 1448}});
    screen::load();
    EXPECT_EQ(screen::screen_width(), 2576);
    EXPECT_EQ(screen::screen_height(), 1479);
    EXPECT_FALSE(screen::screen_resolution().is_number());
}

// Geometry is measured once and does not follow the handle. Even with a 1920x1080 window stored in
// HWND, the second load() keeps 2560x1440 and prints nothing more.
TEST_F(GameWindow, GeometryStaysAfterTheHandleIsReplaced) {
    desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 2560, 1440}});
    screen::load();
    const auto restarted = desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 1920, 1080}});
    w_handle::HWND = restarted;
    screen::load();  // already loaded: nothing is measured again
    EXPECT_EQ(screen::screen_width(), 2560);
    EXPECT_TRUE(screen::screen_resolution() == 1440);
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(GameWindow, RegionCaptureReturnsRowsOfBgraPixelsFromTheDesktop) {
    platform::image frame(2560, 1440);
    frame.fill(0, 0, 0);
    // Marks the first and last pixel of the region requested below: 100 + 30 - 1 = 129 and 200 +
    // 10 - 1 = 209. An offset or size wrong by one would lose at least one of them.
    frame.fill_rect(100, 200, 1, 1, 10, 20, 30);
    frame.fill_rect(129, 209, 1, 1, 40, 50, 60);
    desk->set_screen(frame);
    const cv::Mat roi = screen::get_screen_roi(100, 200, 30, 10);
    EXPECT_EQ(roi.rows, 10);
    EXPECT_EQ(roi.cols, 30);
    EXPECT_EQ(roi.type(), CV_8UC4);
    // at() takes the row before the column, so the far corner of the 30 wide, 10 high region is
    // (9, 29). The fourth channel is expected to be opaque.
    EXPECT_EQ(roi.at<cv::Vec4b>(0, 0), cv::Vec4b(10, 20, 30, 255));
    EXPECT_EQ(roi.at<cv::Vec4b>(9, 29), cv::Vec4b(40, 50, 60, 255));
    EXPECT_EQ(roi.at<cv::Vec4b>(1, 1), cv::Vec4b(0, 0, 0, 255));
}

// A failed capture must surface as an exception; an empty or black image would look to a caller
// like a screen without the thing searched for.
TEST_F(GameWindow, RegionCaptureErrorsReachTheCaller) {
    desk->set_capture_fails(true);
    EXPECT_THROW(screen::get_screen_roi(0, 0, 10, 10), platform::capture_error);
}

// Other tests rely on this shortcut to pick a size with no window present. It sets the same state
// that load() fills in, prints nothing, and reset() undoes it.
TEST_F(GameWindow, TestGeometryCanBeSetWithoutAWait) {
    screen::testing::set_geometry(1920, 1080);
    EXPECT_TRUE(screen::screen_resolution() == 1080);
    EXPECT_EQ(screen::mon(), (screen::region{0, 0, 1920, 1080}));
    EXPECT_TRUE(printed.empty());
    screen::testing::reset();
    EXPECT_FALSE(screen::loaded());
}

}  // namespace
