// The main window's shell: start-up fit, pages and slides, the frame layout and its render
// debounce, the navigation looks, maximise, edge resize and drag.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QImageReader>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QWidget>

#include "common/paths.hpp"
#include "constants/default_tables.hpp"
#include "constants/palette.hpp"
#include "launcher_fixture.hpp"
#include "render_shots.hpp"
#include "platform/window_show.hpp"
#include "platform/window_style.hpp"
#include "utilities/guard.hpp"
#include "widgets/canvas.hpp"
#include "widgets/choice_box.hpp"
#include "widgets/seams.hpp"
#include "utilities/json_store.hpp"
#include "widgets/toggle_switch.hpp"
#include "window/torvanekbot.hpp"
#include "pages/about_page.hpp"
#include "rendering/hud.hpp"
#include "rendering/imaging.hpp"
#include "widgets/rounded_button.hpp"
#include "dialogs/guide_dialog.hpp"
#include "dialogs/toast.hpp"
#include <QHeaderView>
#include <QTableWidget>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using launcher::TorvanekBot;

// Each test builds its own window through make() on a faked desktop. Widgets belong to `root`, the
// shell logic to `bot`, and callbacks wait in `timers` until a test fires them, so no test depends
// on real time for the shell's own delays.
class Shell : public launcher_test::installation {
protected:
    // The base runs first because `desk` is used right after it. The default desk is a single 1920
    // by 1080 monitor whose bottom 40 pixels lie outside the work area; tests that need another
    // shape replace both lists before calling make().
    void SetUp() override {
        installation::SetUp();
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
    }
    void TearDown() override {
        // The members would otherwise live until the fixture's destructor, which runs after
        // TearDown. Resetting them here lets the window go while the base's desk and folders are
        // still set up, so the base's TearDown has to stay last.
        bot.reset();
        root.reset();
        timers.reset();
        installation::TearDown();
    }
    // Builds a fresh window and returns a reference to it. The reference, like any widget pointer
    // taken from it, ends with the next make() or bot.reset(), so a loop over cases has to take it
    // anew each time.
    TorvanekBot& make() {
        // The last window goes before its widgets and its timers, as in the program.
        bot.reset();
        root.reset();
        timers.reset();  // one set of manual timers at a time
        // The manual timers have to stand before the window is built, so that the jobs its
        // constructor schedules land in them and wait for fire_next().
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<TorvanekBot>(root.get());
        // The control page's ticks re-arm for ever: these tests fire only the shell's timers.
        for (auto* job : {bot->_stats_job.get(), bot->_pulse_job.get(), bot->_resolution_job.get()}) job->cancel();
        default_confirm = bot->confirm;
        // The real question would block in a modal loop. The replacement reads `answer` when it is
        // called, not when it is installed, so a test can refuse one close and accept the next on
        // the same window.
        bot->confirm = [this](const QString&, const QString&, const QString&, bool) { return answer; };
        return *bot;
    }
    // Runs every pending timer; the clock moves on so the clamp watch ends.
    void settle() {
        // The limit of 1000 keeps a timer that re-arms itself from hanging the test. The clock
        // advances half a second for each timer fired, so even a full run covers at most 500
        // seconds of the faked time.
        for (int i = 0; i < 1000 && timers->fire_next(); ++i) desk->advance(0.5);
    }

    // The declaration order matters: members are destroyed from the last to the first, so bot goes
    // before root and root before timers, the same order that make() and TearDown use.
    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> bot;
    bool answer = true;
    decltype(TorvanekBot::confirm) default_confirm;
    // The widget `root` above hides the base's member of the same name, which is the
    // installation's folder. Tests that need a file path in that folder go through this.
    const std::filesystem::path& root_dir() const { return installation::root; }
};

// Checks the geometry that the constructor alone gives the window; no timer is fired here, so any
// later correction by the start-up's watch plays no part.
TEST_F(Shell, StartUpFitsAndCentresTheWindowInItsWorkArea) {
    struct fit_case {
        platform::monitor monitor;
        platform::RECT work;
        QRect expected;
    };
    // A work area is given by its edges, the expected rectangle by position and size. In the first
    // case x is (1920 - 1360) / 2 = 280 and y is (1040 - 870) / 2 = 85. Spare widths of 1 and 3
    // pixels halve to 0 and 1, rounding down. The last case is the first one shifted by -1920,
    // giving -1640, which catches code that assumes an origin at zero.
    const std::vector<fit_case> cases{
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {280, 85, 1360, 870}},
        {{0, 0, 1280, 768}, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
        {{0, 0, 1920, 1080}, {0, 0, 1361, 871}, {0, 0, 1360, 870}},
        {{0, 0, 1920, 1080}, {0, 0, 1363, 873}, {1, 1, 1360, 870}},
        {{-1920, 0, 1920, 1080}, {-1920, 0, -1920 + 1920, 1040}, {-1640, 85, 1360, 870}},
    };
    for (const auto& c : cases) {
        desk->set_monitors({c.monitor});
        desk->set_work_areas({c.work});
        make();
        EXPECT_EQ(root->geometry(), c.expected) << c.work.left << " " << c.work.right;
        // The optional has to hold a value before the next line reads it; the frame is already
        // laid out for the fitted size when the constructor returns.
        ASSERT_TRUE(bot->_hud_size.has_value());
        EXPECT_EQ(*bot->_hud_size, std::make_pair(c.expected.width(), c.expected.height()));
        EXPECT_TRUE(root->isVisible());
        EXPECT_TRUE(root->windowFlags() & Qt::FramelessWindowHint);
        // The old window goes before the next case changes the monitors under it.
        bot.reset();
        root.reset();
    }
}

// Reads the state straight after construction, before any background work has run.
TEST_F(Shell, WithoutAStateFileTheDefaultsHoldAndNothingIsWritten) {
    auto& b = make();
    EXPECT_EQ(b.app_state, launcher::DEFAULT_APP_STATE());
    // The count pins the set of default settings: adding or removing one has to be matched here.
    EXPECT_EQ(b.settings.size(), 41u);
    EXPECT_FALSE(std::filesystem::exists(paths().APP_STATE_FILE));
    // The pin is applied even when it is off, as one explicit call with HWND_NOTOPMOST. Exactly
    // one event also means that start-up does not set the order twice.
    const auto pins = desk->events_of(platform::fake::event_kind::set_window_pos);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].insert_after, platform::HWND_NOTOPMOST);
    EXPECT_EQ(b.current_page, "control");
    EXPECT_EQ(b.pages.size(), 1u) << "only the control page before showing";
}

TEST_F(Shell, AStoredAlwaysOnTopPinsTheWindowFromItsFirstShowing) {
    // The file has to be written before make(), because the window reads its state while it is
    // being built. The unknown key "extra" checks that loading keeps entries the program has no
    // use for.
    write(paths().APP_STATE_FILE, R"({"always_on_top": true, "extra": 3})");
    auto& b = make();
    const auto pins = desk->events_of(platform::fake::event_kind::set_window_pos);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].insert_after, platform::HWND_TOPMOST);
    EXPECT_EQ(pins[0].hwnd, b._hwnd());
    EXPECT_TRUE(root->isVisible()) << "pinned after the first showing, not hidden again";
    EXPECT_EQ(b.app_state.at("extra"), 3);
}

// Opening a page that is still waiting to be built puts it first and must not build it twice: the
// remaining builders run in their usual order, with the early one left out.
TEST_F(Shell, PagesAreBuiltInTheBackgroundAroundOneOpenedEarly) {
    auto& b = make();
    std::vector<std::string> order;
    // Bound by reference, so the assignment replaces the window's own builder. The control page is
    // already built by now and its builder is not called again, which is why it is absent from the
    // expected order.
    for (auto& [key, builder] : b._page_builders) {
        // `key` is copied into the lambda because the loop's binding is gone by the time a builder
        // runs. `order` and `b` are taken by reference and outlive the settle() below.
        builder = [&b, &order, key = key] {
            order.push_back(key);
            return b._empty_page();
        };
    }
    b.show_page("deposit");
    settle();
    const std::vector<std::string> expected{"deposit",  "settings",  "dudez",   "pego",   "industry",
                                            "discord", "templates", "capture", "about"};
    EXPECT_EQ(order, expected);
    // Nine pages came through the replaced builders; the tenth is the control page made with the
    // window.
    EXPECT_EQ(b.pages.size(), 10u);
    EXPECT_EQ(b.current_page, "deposit");
    EXPECT_FALSE(b.pages.at("deposit")->isHidden());
    EXPECT_TRUE(b.pages.at("control")->isHidden());
}

// A drawn widget paints its corners in its parent's colour; a parent left in the toolkit's own
// light colour shows as light corners and edges on the dark pages.
TEST_F(Shell, EveryDrawnWidgetOfEveryPageSitsOnAPageColour) {
    auto& b = make();
    // Builds the pages directly instead of waiting for the background timers, so the loop below
    // sees the complete set.
    b._ensure_all_pages();
    const std::string toolkit = QApplication::palette().color(QPalette::Window).name().toStdString();
    // The comparison below proves something only while the toolkit's window colour differs from
    // the program's own background. If the two were equal, a widget on a correct page would look
    // like one left in the toolkit's colour.
    ASSERT_NE(toolkit, launcher::palette().BG_MAIN);
    for (const auto& [key, page] : b.pages) {
        for (auto* canvas : page->findChildren<launcher::widgets::Canvas*>()) {
            EXPECT_NE(canvas->background(), toolkit)
                << key << ": a " << canvas->metaObject()->className() << " under " << canvas->parentWidget()->objectName().toStdString();
        }
    }
}

// An exception from a builder has to pass out of show_page without changing the current page or
// leaving a partial page visible, and it must not mark the page as built.
TEST_F(Shell, AFailingBuilderShowsNothingAndIsTriedAgain) {
    auto& b = make();
    // The real builders run to the end first, so the only call to the replaced one comes from
    // show_page and the count below stays exact.
    settle();
    int calls = 0;
    QWidget* half_built = nullptr;
    for (auto& [key, builder] : b._page_builders) {
        if (key != "industry") continue;
        builder = [&] {
            ++calls;
            // The first call makes a page and then throws, which leaves a widget behind that no
            // entry in `pages` refers to. Its pointer is kept to check that this widget stays
            // hidden. The second call succeeds.
            if (calls == 1) {
                half_built = b._empty_page();
                throw std::runtime_error("broken page");
            }
            return b._empty_page();
        };
    }
    // Removing the entry makes the page count as not built, so the next show_page has to call the
    // builder again.
    b.pages.erase("industry");
    EXPECT_THROW(b.show_page("industry"), std::runtime_error);
    EXPECT_EQ(b.current_page, "control");
    ASSERT_NE(half_built, nullptr);
    EXPECT_TRUE(half_built->isHidden());
    EXPECT_FALSE(b.pages.at("control")->isHidden());
    b.show_page("industry");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(b.current_page, "industry");
    // A key without a builder raises out_of_range, and the page shown before stays current.
    EXPECT_THROW(b.show_page("nowhere"), std::out_of_range);
    EXPECT_EQ(b.current_page, "industry");
}

// Follows the page's x through a whole slide, one timer at a time, with the loop ending when
// nothing is left to fire.
TEST_F(Shell, ASlideMovesThePageEighteenPixelsLeftInNineSteps) {
    auto& b = make();
    settle();
    b.show_page("settings");
    QWidget* page = b.pages.at("settings");
    // The first position is read before any timer fires: show_page has already taken the first
    // step, to 13. Eight timers supply the other eight values, so the nine entries stand for nine
    // steps, the last three of them resting at 0.
    std::vector<int> xs{page->x()};
    while (timers->fire_next()) xs.push_back(page->x());
    EXPECT_EQ(xs, (std::vector<int>{13, 10, 7, 4, 2, 1, 0, 0, 0}));
    EXPECT_EQ(page->size(), b.content->size());
    // The displayed page selected again: nothing at all.
    const int updates = b.nav_button("settings")->item_updates();
    // Selecting the page already shown must not start a slide or repaint its button. The update
    // counter of the button would reveal a repaint that leaves the colours the same.
    b.show_page("settings");
    EXPECT_EQ(timers->pending(), 0u);
    EXPECT_EQ(b.nav_button("settings")->item_updates(), updates);
}

// Two steps into the first slide a second page is chosen. The steps left over from the first slide
// must neither show the old page again nor hold the new one away from x = 0.
TEST_F(Shell, ASwitchMidSlideLeavesOnlyTheNewPageShown) {
    auto& b = make();
    settle();
    b.show_page("pego");
    timers->fire_next();
    timers->fire_next();
    b.show_page("about");
    settle();
    EXPECT_TRUE(b.pages.at("pego")->isHidden());
    EXPECT_FALSE(b.pages.at("about")->isHidden());
    EXPECT_EQ(b.pages.at("about")->x(), 0);
}

// Calls the layout directly with sizes, without resizing the window, so the numbers depend on the
// two arguments alone.
TEST_F(Shell, TheFrameLayoutPlacesEveryControl) {
    auto& b = make();
    settle();
    struct layout_case {
        int w, h;
        QRect content;
        std::vector<int> buttons;
        QPointF brand;
    };
    // The content loses 100 pixels of width and 163 of height: 1360 by 870 gives 1260 by 707.
    // Buttons run from the right in steps of 57. At the odd width 1361 the exact places end in .5
    // and go to the even neighbour: 884.5 becomes 884 and 827.5 becomes 828, so the steps
    // alternate between 56 and 58. The brand's centre is not rounded and stays at 680.5.
    const std::vector<layout_case> cases{
        {1360, 870, {50, 89, 1260, 707}, {884, 827, 770, 713, 656, 599, 542, 485, 428}, {680, 838.5}},
        {1361, 870, {50, 89, 1261, 707}, {884, 828, 770, 714, 656, 600, 542, 486, 428}, {680.5, 838.5}},
        {1280, 750, {50, 89, 1180, 587}, {844, 787, 730, 673, 616, 559, 502, 445, 388}, {640, 718.5}},
    };
    for (const auto& c : cases) {
        b._layout_hud(c.w, c.h);
        EXPECT_EQ(b.content->geometry(), c.content) << c.w;
        std::vector<int> xs;
        // The map or list of buttons is walked in its own order, so the comparison below checks
        // both the places and the order from right to left.
        for (const auto& [key, button] : b.nav_buttons) {
            xs.push_back(button->x());
            EXPECT_EQ(button->y(), 17);
        }
        EXPECT_EQ(xs, c.buttons) << c.w;
        EXPECT_EQ(b.shell->item(b._brand_id).at, c.brand) << c.w;
        EXPECT_EQ(b.status_pill->y(), 17);
        ASSERT_EQ(b.win_buttons.size(), 3u);
        EXPECT_GT(b.win_buttons[0]->x(), b.win_buttons[1]->x()) << "close is rightmost";
        // Neighbouring window buttons are 39 pixels apart, 34 for the button and 5 for the gap, at
        // whatever width the frame has.
        EXPECT_EQ(b.win_buttons[0]->x() - b.win_buttons[1]->x(), 34 + 5);
    }
    // Below 200 nothing moves; 200 is laid out.
    const QRect before = b.content->geometry();
    // One dimension below 200 is enough to refuse the layout, so each is tried with the other one
    // large. At 200 by 200 the usual margins leave 100 by 37, still a positive size.
    b._layout_hud(199, 870);
    b._layout_hud(870, 199);
    EXPECT_EQ(b.content->geometry(), before);
    b._layout_hud(200, 200);
    EXPECT_EQ(b.content->geometry(), QRect(50, 89, 100, 37));
}

// Feeds sizes to the configure handler by hand and counts renders. Each new size replaces the
// pending render, so a quick series costs one render, for the size that came last.
TEST_F(Shell, TwentyQuickSizeChangesRenderTheFrameOnceForTheLast) {
    auto& b = make();
    settle();
    const int renders = b.render_count;
    for (int i = 0; i < 20; ++i) b._on_shell_configure(1300 + i, 800);
    // Twenty calls leave one timer pending, which shows that the earlier ones were cancelled and
    // not merely ignored when they fire.
    EXPECT_EQ(timers->pending(), 1u);
    EXPECT_EQ(timers->delays().back(), 90);
    timers->fire_next();
    EXPECT_EQ(b.render_count, renders + 1);
    // The sizes run from 1300 to 1319, so the render uses the last of them and none of those
    // between.
    EXPECT_EQ(*b._hud_size, std::make_pair(1319, 800));
    // The same size again lays out and renders nothing; a small one replaces the pending render.
    b._on_shell_configure(1319, 800);
    // Whether or not a timer is pending after the unchanged size, firing must not raise the render
    // count, which is checked at the end.
    timers->fire_next();
    b._on_shell_configure(1200, 800);
    // The width 199 is below the layout's limit. It still takes the place of the render waiting
    // for 1200, so neither size is drawn and the last laid out size stays 1319 by 800.
    b._on_shell_configure(199, 800);
    timers->fire_next();
    EXPECT_EQ(b.render_count, renders + 1);
    EXPECT_EQ(*b._hud_size, std::make_pair(1319, 800));
}

// A button has three looks, decided by whether its page is current and whether the pointer is over
// it. The current page wins over the hover.
TEST_F(Shell, TheNavigationLooks) {
    auto& b = make();
    settle();
    const auto& p = launcher::palette();
    struct look {
        std::string fill, fill_outline, edge, icon;
    };
    // Reads the colours from the button's items at the time of the call, so the same helper can be
    // used before and after each repaint.
    auto look_of = [&](const std::string& key) {
        auto* button = b.nav_button(key);
        // items: edge, fill, icon in creation order
        const auto ids = button->item_ids();
        return look{button->item(ids[1]).fill, button->item(ids[1]).outline, button->item(ids[0]).outline,
                    button->item(ids[2]).fill};
    };
    const look idle{p.ARK_BTN_FILL, p.ARK_BTN_EDGE_IN, p.ARK_BTN_EDGE, p.ARK_BTN_ICON};
    const look hover{TorvanekBot::NAV_HOVER_FILL(), p.ARK_BTN_EDGE_IN, p.ARK_BTN_EDGE, p.ARK_BTN_ICON};
    const look active{TorvanekBot::NAV_ACTIVE_FILL(), TorvanekBot::NAV_ACTIVE_EDGE(), TorvanekBot::NAV_ACTIVE_EDGE(),
                      "#FFFFFF"};
    // The struct has no comparison of its own, so the four colours are compared one by one.
    auto same = [](const look& a, const look& e) {
        return a.fill == e.fill && a.fill_outline == e.fill_outline && a.edge == e.edge && a.icon == e.icon;
    };
    EXPECT_TRUE(same(look_of("control"), active));
    EXPECT_TRUE(same(look_of("pego"), idle));
    b._paint_nav("pego", true);
    EXPECT_TRUE(same(look_of("pego"), hover));
    // Hovering the button of the current page keeps the active look; the hover colour applies to
    // the others.
    b._paint_nav("control", true);
    EXPECT_TRUE(same(look_of("control"), active));
    // Without the second argument the button is painted as not hovered, which is how a leave
    // brings the idle look back.
    b._paint_nav("pego");
    EXPECT_TRUE(same(look_of("pego"), idle));
    b.show_page("pego");
    EXPECT_TRUE(same(look_of("pego"), active));
    EXPECT_TRUE(same(look_of("control"), idle));
    // The capture page has no button in the bar. Opening it therefore has to clear the active look
    // of the last page without giving it to another button.
    b.show_page("capture");
    for (const auto& [key, button] : b.nav_buttons) EXPECT_TRUE(same(look_of(key), idle)) << key;
    EXPECT_EQ(TorvanekBot::_nav_slot_count(), 9);

    // The pill starts stopped: "متوقف" in TEXT_SECONDARY, a DANGER dot.
    const auto& dot = b.status_pill->item(b.sidebar_status_dot->tag);
    // The pill draws its parts as canvas items; `tag` is the id under which the pill knows the
    // text.
    const auto& label = b.status_pill->item(b.sidebar_status_text->tag);
    EXPECT_EQ(dot.fill, p.DANGER);
    // The box is given by two opposite corners, so the dot is 8 by 8 pixels, from (67, 8) to (75,
    // 16).
    EXPECT_EQ(dot.box, QRectF(QPointF(67, 8), QPointF(75, 16)));
    EXPECT_EQ(label.text, QStringLiteral("متوقف"));
    EXPECT_EQ(label.fill, p.TEXT_SECONDARY);
    // The play triangle, its tip at (34, 24).
    const auto& triangle = b.nav_button("control")->item(b.nav_button("control")->item_ids()[2]);
    EXPECT_EQ(triangle.points, (std::vector<QPointF>{{18, 15}, {18, 33}, {34, 24}}));
}

// Runs on a monitor at the origin and on one left of and above it, because a work area with
// negative edges exposes a mix-up between edges and sizes.
TEST_F(Shell, MaximiseFillsTheWorkAreaAndRestoreReturnsExactly) {
    struct max_case {
        platform::monitor monitor;
        platform::RECT work;
    };
    const std::vector<max_case> cases{
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
        {{-1920, -200, 1920, 1080}, {-1920, -200, 0, 840}},
    };
    for (const auto& c : cases) {
        desk->set_monitors({c.monitor});
        desk->set_work_areas({c.work});
        auto& b = make();
        const QRect normal = root->geometry();
        b.toggle_maximize();
        EXPECT_TRUE(b._maximized_now());
        // Turns edges into position and size. In the second case this is (-1920, -200) with 0 +
        // 1920 = 1920 wide and 840 + 200 = 1040 high.
        const QRect work(c.work.left, c.work.top, c.work.right - c.work.left, c.work.bottom - c.work.top);
        EXPECT_EQ(root->geometry(), work);
        // Maximised in the first seconds: the start-up's watch keeps it on its monitor, not smaller.
        settle();
        EXPECT_EQ(root->geometry(), work);
        b.toggle_maximize();
        EXPECT_FALSE(b._maximized_now());
        // The geometry from before maximising has to come back to the pixel, although settle() ran
        // the start-up's timers in between.
        EXPECT_EQ(root->geometry(), normal);
        bot.reset();
        root.reset();
    }
}

TEST_F(Shell, AWindowOnNoMonitorUsesTheNearestOne) {
    desk->set_monitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    desk->set_work_areas({{0, 0, 1920, 1040}, {1920, 0, 3200, 984}});
    auto& b = make();
    // The left edge at 5000 lies beyond the second monitor, whose right edge is at 1920 + 1280 =
    // 3200. No monitor contains the window, so the choice falls on the nearer one, and its work
    // area height of 984 is expected, not the full 1024.
    root->setGeometry(5000, 100, 1360, 870);
    const auto area = b._work_area();
    EXPECT_EQ(area.x, 1920);
    EXPECT_EQ(area.w, 1280);
    EXPECT_EQ(area.h, 984);
}

// Tests both sides of each band's border, since being one pixel off decides between resizing and
// moving.
TEST_F(Shell, TheResizeBandsAndTheirCursors) {
    auto& b = make();
    settle();
    // The coordinates below belong to this size alone, so the test stops here if the fit gave
    // another one.
    ASSERT_EQ(b.shell->size(), QSize(1360, 870));
    struct edge_case {
        int x, y;
        std::string code;
        Qt::CursorShape cursor;
    };
    // On the left the band ends at x = 15, and on the right it begins at 1360 - 15 = 1345. At the
    // top it ends at y = 13, and at the bottom it begins at 870 - 15 = 855. Where two bands meet
    // the codes join, as in "nw" at (15, 13), and opposite corners share a diagonal cursor.
    const std::vector<edge_case> cases{
        {15, 400, "w", Qt::SizeHorCursor},   {16, 400, "", Qt::ArrowCursor},      {1345, 400, "e", Qt::SizeHorCursor},
        {1344, 400, "", Qt::ArrowCursor},    {700, 13, "n", Qt::SizeVerCursor},   {700, 14, "", Qt::ArrowCursor},
        {700, 855, "s", Qt::SizeVerCursor},  {700, 854, "", Qt::ArrowCursor},     {15, 13, "nw", Qt::SizeFDiagCursor},
        {1345, 13, "ne", Qt::SizeBDiagCursor}, {2, 860, "sw", Qt::SizeBDiagCursor}, {1350, 860, "se", Qt::SizeFDiagCursor},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b._edge_at(c.x, c.y), c.code) << c.x << "," << c.y;
        b.motion({c.x, c.y});
        EXPECT_EQ(b.shell->cursor().shape(), c.cursor) << c.x << "," << c.y;
    }
    b.toggle_maximize();
    // The point is the top left corner that gave a diagonal cursor above. A maximised window is
    // not resized by its edges, so the arrow has to come back.
    b.motion({15, 13});
    EXPECT_EQ(b.shell->cursor().shape(), Qt::ArrowCursor);
}

// The frame's corners are cut off, so a press at the true corner would fall outside the window's
// shape. The test presses just inside each cut and checks the mask, the widget hit, the edge code
// and the resize that follows.
TEST_F(Shell, EachCornerZoneStartsAResizeOnTheDrawnOutline) {
    auto& b = make();
    settle();
    root->setGeometry(100, 50, 1360, 870);
    settle();
    ASSERT_FALSE(root->mask().isEmpty());
    // The cuts come from the geometry function itself instead of fixed points, so the test follows
    // the outline if its shape changes.
    const auto chamfers = launcher::_ark_hud_geometry(1360, 870, b._nav_slot_count()).chamfers;
    struct corner_case {
        size_t chamfer;
        std::string code;
        QRect expected;  // after a drag of (+40, +30)
    };
    // The drag moves the edges named by the code and leaves the others. For "nw" the origin goes
    // to (140, 80) and the size shrinks to 1320 by 840; for "se" the origin stays and the size
    // grows to 1400 by 900.
    const std::vector<corner_case> cases{
        {0, "nw", {140, 80, 1320, 840}}, {1, "ne", {100, 80, 1400, 840}},
        {2, "sw", {140, 50, 1320, 900}}, {3, "se", {100, 50, 1400, 900}},
    };
    // Keeps the minimum size out of these drags, the smallest expected result being 1320 by 840.
    root->setMinimumSize(1000, 600);
    for (const auto& c : cases) {
        root->setGeometry(100, 50, 1360, 870);
        settle();
        // The middle of the cut, a few pixels in towards the window's middle: a drawn pixel.
        const auto& [from, to] = chamfers[c.chamfer];
        const QPointF middle = (from + to) / 2;
        // Swapping the components and negating one gives a line at right angles to the cut. It is
        // scaled to length one and turned round if it points away from the window's middle. A cut
        // from (0, 20) to (20, 0) gives (20, 20), inward already; with its ends swapped it gives
        // (-20, -20) and is flipped, so the order of the ends does not matter.
        QPointF inward(-(to - from).y(), (to - from).x());
        inward /= std::hypot(inward.x(), inward.y());
        if (QPointF::dotProduct(QPointF(680, 435) - middle, inward) < 0) inward = -inward;
        const QPoint local = (middle + 4 * inward).toPoint();
        EXPECT_TRUE(root->mask().contains(local)) << c.code;
        // The press reaches the frame only if no page, button or pill lies over this pixel.
        EXPECT_EQ(root->childAt(local), b.shell) << c.code;
        EXPECT_EQ(b._edge_at(local.x(), local.y()), c.code);
        // press() takes the pointer's place on the screen and within the shell. The first is what
        // a drag is measured from, the second decides which edge is taken.
        const QPoint press_at = QPoint(100, 50) + local;
        b.press(press_at, local);
        b.drag_to(press_at + QPoint(40, 30));
        EXPECT_EQ(root->geometry(), c.expected) << c.code;
        b.release();
    }
}

// Drives press, drag and release directly, and checks that the result depends on the total
// displacement from the press.
TEST_F(Shell, EdgeDragsResizeFromThePressAndMovesMove) {
    auto& b = make();
    settle();
    struct drag_case {
        QPoint local;  // the press, in the shell
        QPoint by;     // the pointer's displacement
        QRect expected;
    };
    // In the first case the left edge would go to 600 and leave a width of 860. The minimum of
    // 1280 stops it, and since the right edge stays at 1460 the left one ends at 180. The corner
    // case moves two edges: 1360 - 30 = 1330 wide and 870 + 40 = 910 high. A top edge above the
    // screen, at y = -10, is accepted.
    const std::vector<drag_case> cases{
        {{5, 400}, {500, 0}, {180, 50, 1280, 870}},       // left band: the right edge stays
        {{1355, 400}, {-500, 0}, {100, 50, 1280, 870}},   // right band
        {{5, 865}, {30, 40}, {130, 50, 1330, 910}},       // bottom-left corner
        {{700, 2}, {0, -60}, {100, -10, 1360, 930}},      // top band, past the screen's top
        {{700, 400 - 300}, {40, -10}, {140, 40, 1360, 870}},  // the frame's inside moves
    };
    for (const auto& c : cases) {
        root->setGeometry(100, 50, 1360, 870);
        const QPoint press_at = QPoint(100, 50) + c.local;
        b.press(press_at, c.local);
        b.drag_to(press_at + c.by);
        EXPECT_EQ(root->geometry(), c.expected) << c.local.x() << "," << c.local.y();
        // Going back to the press point has to restore the starting rectangle exactly, even after
        // the minimum had stopped the resize. This fails if each motion is added to the last
        // result.
        b.drag_to(press_at);
        EXPECT_EQ(root->geometry(), QRect(100, 50, 1360, 870)) << "back at the press point";
        b.release();
        // After the release a pointer motion has no press to refer to and must change nothing.
        b.drag_to(press_at + c.by);
        EXPECT_EQ(root->geometry(), QRect(100, 50, 1360, 870)) << "after the release";
    }
    // A lowered minimum lets the resize go further.
    root->setMinimumSize(1000, 600);
    // The window stands at (100, 50), so this is the shell's point (1355, 400), in the right band.
    // Moving 500 to the left asks for a width of 860, and the lowered minimum now stops it at 1000
    // instead of 1280.
    b.press({1455, 450}, {1355, 400});
    b.drag_to({955, 450});
    EXPECT_EQ(root->width(), 1000);
    b.release();
    // Maximised: presses record no edge and drags change nothing.
    b.toggle_maximize();
    // The rectangle is taken after maximising, and a press in the left band followed by a long
    // drag must leave it as it is.
    const QRect maxed = root->geometry();
    b.press({5, 400}, {5, 400});
    b.drag_to({505, 500});
    EXPECT_EQ(root->geometry(), maxed);
}

TEST_F(Shell, ControlsTakeTheirOwnPressesAndADoubleClickMaximises) {
    auto& b = make();
    settle();
    const QRect before = root->geometry();
    // sendEvent delivers the event at once and without a real pointer, so the effects can be
    // checked on the next line.
    auto click = [](QWidget* target, QPoint at, QEvent::Type type) {
        QMouseEvent e(type, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    // A press on a page, followed by a motion with the button held, must not reach the frame;
    // otherwise dragging inside a page would move the whole window.
    click(b.content, {10, 10}, QEvent::MouseButtonPress);
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), b.content->mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b.content, &move);
    EXPECT_FALSE(b.drag.pressed);
    EXPECT_EQ(root->geometry(), before);
    // The navigation reacts to the press itself, with no release needed.
    click(b.nav_button("pego"), {10, 10}, QEvent::MouseButtonPress);
    EXPECT_EQ(b.current_page, "pego");
    EXPECT_FALSE(b.drag.pressed);
    // The second press of a double click on the frame records nothing.
    click(b.shell, {5, 400}, QEvent::MouseButtonPress);
    click(b.shell, {5, 400}, QEvent::MouseButtonRelease);
    // Qt delivers the second press of a double click as this event instead of a normal press. If
    // it were recorded as a press, the next motion would drag the window that has just been
    // maximised.
    click(b.shell, {5, 400}, QEvent::MouseButtonDblClick);
    EXPECT_FALSE(b.drag.pressed);
    EXPECT_TRUE(b._maximized_now());
}

// The other window has no parent in the main one, so a shortcut that works from it is handled for
// the whole application.
TEST_F(Shell, KeysActInEveryWindowAndTheCloseRequestAsks) {
    auto& b = make();
    settle();
    QWidget other;
    other.show();
    auto key = [](QWidget* target, int k, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(target, &e);
    };
    // The same key without Shift must do nothing, which shows that the modifiers are compared in
    // full.
    key(&other, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(b.current_page, "control");
    key(&other, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(b.current_page, "capture");
    other.close();

    // A refused question has to cancel the close event, so the window stays visible; the same
    // request with the answer turned to yes closes it.
    answer = false;
    root->close();
    EXPECT_TRUE(root->isVisible());
    answer = true;
    root->close();
    EXPECT_FALSE(root->isVisible());
}

// Saves pictures of the window at its two sizes and checks a few pixels and the window's shape
// along the way.
TEST_F(Shell, ShotsOfTheMainWindow) {
    struct shot_case {
        platform::RECT work;
        std::string page, hover, name;
    };
    const std::vector<shot_case> cases{
        {{0, 0, 1920, 1040}, "control", "settings", "main_window_1360x870_control"},
        {{0, 0, 1300, 770}, "about", "pego", "main_window_1280x750_about"},
    };
    for (const auto& c : cases) {
        desk->set_work_areas({c.work});
        auto& b = make();
        settle();
        b.show_page(c.page);
        settle();
        // Paints the hover look directly, since no real pointer stands over the button when the
        // picture is taken.
        b._paint_nav(c.hover, true);
        QApplication::processEvents();
        const QImage shot = root->grab().toImage();
        // In the second case min(1360, 1300 - 20) is 1280 and min(870, 770 - 20) is 750, which is
        // also the size in the picture's name.
        EXPECT_EQ(shot.size(), QSize(std::min(1360, int(c.work.right) - 20), std::min(870, int(c.work.bottom) - 20)));
        // Outside the frame: the key colour, cut away by the window's shape.
        EXPECT_EQ(shot.pixelColor(1, 1).name(), "#010203");
        // The mask has to leave out the corner and still contain the page and the buttons; a part
        // outside the mask would be neither visible nor clickable.
        EXPECT_FALSE(root->mask().contains(QPoint(1, 1)));
        EXPECT_TRUE(root->mask().contains(b.content->geometry().center()));
        EXPECT_TRUE(root->mask().contains(b.nav_button("about")->geometry().center()));
        launcher_test::save_shot(shot, c.name);
        bot.reset();
        root.reset();
    }
}

}  // namespace

namespace {

// Looks at the pixels of four glyphs: one colour throughout, and the drawn part in the middle of
// the button.
TEST_F(Shell, GlyphsAreDrawnInTheLookColourAndCentred) {
    auto& b = make();
    settle();
    for (const auto& key : {"settings", "dudez", "pego", "about"}) {
        auto* button = b.nav_button(key);
        const auto& icon = button->item(button->item_ids()[2]);
        ASSERT_EQ(icon.kind, launcher::widgets::item_kind::image) << key;
        const QImage& picture = icon.image;
        // The starting values lie beyond any drawn pixel on the opposite side, so the first one
        // replaces all four. If nothing is drawn, `right` stays at -1 and the check after the
        // loops stops the test.
        int left = 99, right = -1, top = 99, bottom = -1;
        bool one_colour = true;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Fully transparent pixels are not part of the glyph. Softened edge pixels do
                // count, and since name() leaves out the alpha, they have to carry the same colour
                // as the solid ones.
                if (c.alpha() == 0) continue;
                one_colour = one_colour && c.name() == QString::fromStdString(icon.fill).toLower();
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << key << ": nothing drawn";
        EXPECT_TRUE(one_colour) << key;
        // The 1 is added because pixel numbers name left edges: a glyph covering columns 14 to 33
        // has its middle at (14 + 33 + 1) / 2 = 24.
        EXPECT_NEAR((left + right + 1) / 2.0, 24, 1.0) << key;
        EXPECT_NEAR((top + bottom + 1) / 2.0, 24, 1.0) << key;
    }
    b.show_page("pego");
    const auto& active = b.nav_button("pego")->item(b.nav_button("pego")->item_ids()[2]);
    EXPECT_EQ(active.fill, "#FFFFFF");
    // A transparent pixel in the middle has no colour to compare, so the expected value stands in
    // for it; the fill check above still holds for such a glyph.
    EXPECT_EQ(active.image.pixelColor(24, 24).alpha() > 0 ? active.image.pixelColor(24, 24).name() : QString("#ffffff"),
              "#ffffff");
}

}  // namespace

namespace {

TEST_F(Shell, TheTaskbarStyleIsSetWhileHiddenAndMinimiseGoesThroughTheLayer) {
    auto& b = make();
    // In the recorded event `data` holds the index that was written and `flags` the new style
    // value. One write is expected during the whole start-up.
    const auto writes = desk->events_of(platform::fake::event_kind::set_window_long);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(static_cast<int>(writes[0].data), platform::GWL_EXSTYLE);
    EXPECT_EQ(writes[0].flags & platform::WS_EX_APPWINDOW, static_cast<platform::DWORD>(platform::WS_EX_APPWINDOW));
    EXPECT_EQ(writes[0].flags & platform::WS_EX_TOOLWINDOW, 0u);
    EXPECT_EQ(writes[0].hwnd, b._hwnd());
    // Start-up shows the window without a ShowWindow call through the platform layer, so the
    // single event found after minimising can come only from minimize_window().
    EXPECT_TRUE(desk->events_of(platform::fake::event_kind::show_window).empty());
    b.minimize_window();
    const auto shows = desk->events_of(platform::fake::event_kind::show_window);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].flags, static_cast<platform::DWORD>(platform::SW_MINIMIZE));
    EXPECT_EQ(shows[0].hwnd, b._hwnd());
}

}  // namespace

namespace {

// Tooltips are windows of their own, not children of the widget they explain, so they are looked
// up by object name among the top-level widgets. A closed one that is not yet deleted is left out
// by the visibility check.
std::vector<QWidget*> open_tooltips() {
    std::vector<QWidget*> found;
    for (auto* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "TorvanekTooltip" && w->isVisible()) found.push_back(w);
    }
    return found;
}

// Qt hands an Enter to its handler as a QEnterEvent with positions, so a plain QEvent of that type
// would be read as the wrong class. Leave has no such data and can be sent plain.
void send(QWidget* target, QEvent::Type type) {
    if (type == QEvent::Enter) {
        QEnterEvent e(QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), target->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(target, &e);
    } else {
        QEvent e(type);
        QApplication::sendEvent(target, &e);
    }
}

// On a release the button that caused the event is no longer among those held down, so the second
// button argument is empty there.
void mouse(QWidget* target, QEvent::Type type) {
    QMouseEvent e(type, QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Checks hover colours, glyph geometry and the moment of action. Unlike the navigation, these
// buttons wait for the release.
TEST_F(Shell, WindowButtonsHoverAndActOnTheRelease) {
    auto& b = make();
    settle();
    const auto& p = launcher::palette();
    struct hover_case {
        std::size_t index;
        std::string fill, outline;
    };
    // The first button, close, has its own warning colours; the other two share the palette's
    // hover colours.
    const std::vector<hover_case> cases{
        {0, "#4A1022", "#FF4D6D"}, {1, p.ARK_WINBTN_HOVER_FILL, p.ARK_HUD_LINE}, {2, p.ARK_WINBTN_HOVER_FILL, p.ARK_HUD_LINE}};
    for (const auto& c : cases) {
        auto* button = b.win_buttons[c.index];
        const int body = button->item_ids()[0];
        send(button, QEvent::Enter);
        EXPECT_EQ(button->item(body).fill, c.fill);
        EXPECT_EQ(button->item(body).outline, c.outline);
        const auto& glyph = button->item(button->item_ids()[1]);
        // A rectangle glyph shows its colour in the outline, while the line glyphs carry it in the
        // fill, so the item's kind decides which one to read.
        EXPECT_EQ(glyph.kind == launcher::widgets::item_kind::rectangle ? glyph.outline : glyph.fill, p.ARK_WINBTN_GLYPH);
        send(button, QEvent::Leave);
        EXPECT_EQ(button->item(body).fill, p.ARK_WINBTN_FILL);
        EXPECT_EQ(button->item(body).outline, p.ARK_WINBTN_OUTLINE);
    }
    // The glyph points, scaled from the design size.
    const auto& cross = b.win_buttons[0]->item(b.win_buttons[0]->item_ids()[1]);
    EXPECT_EQ(cross.points, (std::vector<QPointF>{{10, 6}, {23, 18}}));
    const auto& bar = b.win_buttons[2]->item(b.win_buttons[2]->item_ids()[1]);
    EXPECT_EQ(bar.points, (std::vector<QPointF>{{11, 15}, {22, 15}}));
    // After the body the maximise button holds three boxes: ids[1] for the normal state, ids[2]
    // and ids[3] together for the restore glyph. They exist from the start, and toggling hides one
    // set and shows the other.
    const auto ids = b._max_button->item_ids();
    EXPECT_EQ(b._max_button->item(ids[1]).box, QRectF(QPointF(12, 6), QPointF(22, 16)));
    EXPECT_EQ(b._max_button->item(ids[2]).box, QRectF(QPointF(14, 6), QPointF(22, 13)));
    EXPECT_EQ(b._max_button->item(ids[3]).box, QRectF(QPointF(10, 9), QPointF(19, 17)));

    // Maximise acts on the release, and the glyph alternates.
    mouse(b._max_button, QEvent::MouseButtonPress);
    EXPECT_FALSE(b._maximized_now());
    mouse(b._max_button, QEvent::MouseButtonRelease);
    EXPECT_TRUE(b._maximized_now());
    EXPECT_TRUE(b._max_button->item(ids[1]).hidden);
    EXPECT_FALSE(b._max_button->item(ids[2]).hidden);
    EXPECT_FALSE(b._max_button->item(ids[3]).hidden);
    mouse(b._max_button, QEvent::MouseButtonPress);
    mouse(b._max_button, QEvent::MouseButtonRelease);
    EXPECT_FALSE(b._maximized_now());
    EXPECT_FALSE(b._max_button->item(ids[1]).hidden);
    EXPECT_TRUE(b._max_button->item(ids[2]).hidden);
}

// Follows the setting through the file, the window order and the toasts, and checks that nothing
// at all happens while the truth value stays the same.
TEST_F(Shell, AlwaysOnTopIsSavedAppliedAndShown) {
    write(paths().APP_STATE_FILE, R"({"theme": "dark", "kept": "yes"})");
    auto& b = make();
    settle();
    // Start-up has already recorded its own window order call; clearing it lets the counts below
    // begin at zero.
    desk->clear_events();
    auto topmost_calls = [&] { return desk->events_of(platform::fake::event_kind::set_window_pos); };
    b._set_always_on_top(false);  // the key is missing: false already
    // Either there is no file or it does not mention the key, so setting the value it already has
    // must not write it.
    EXPECT_FALSE(std::filesystem::exists(paths().APP_STATE_FILE) &&
                 read(paths().APP_STATE_FILE).find("always_on_top") != std::string::npos);
    EXPECT_TRUE(topmost_calls().empty());
    EXPECT_TRUE(b._toasts.empty());

    b._set_always_on_top(1);
    EXPECT_TRUE(b.always_on_top_flag());
    // The file is read back from disk rather than from the window's memory. The entry "kept" shows
    // that saving one setting leaves the others in the file.
    auto saved = launcher::load_json(paths().APP_STATE_FILE, common::json::object());
    EXPECT_EQ(saved.at("always_on_top"), true);
    EXPECT_EQ(saved.at("kept"), "yes");
    ASSERT_EQ(topmost_calls().size(), 1u);
    EXPECT_EQ(topmost_calls()[0].insert_after, platform::HWND_TOPMOST);
    // One toast for one real change; the repeated value further down must not add another.
    ASSERT_EQ(b._toasts.size(), 1u);

    b._set_always_on_top("yes");  // the same truth value: nothing
    EXPECT_EQ(topmost_calls().size(), 1u);
    b._set_always_on_top("");
    EXPECT_FALSE(b.always_on_top_flag());
    EXPECT_EQ(topmost_calls().back().insert_after, platform::HWND_NOTOPMOST);
    EXPECT_EQ(launcher::load_json(paths().APP_STATE_FILE, common::json::object()).at("always_on_top"), false);
    EXPECT_EQ(b._toasts.size(), 2u);
}

// Each way the state file cannot take the switch: nothing changes, the switch goes back, and a
// toast names the file and the reason as every other failed save does.
TEST_F(Shell, AFailedAlwaysOnTopWriteChangesNothingAndSaysWhy) {
    struct failure_case {
        const char* name;
        bool before_start;  // arranged before the window reads the state, else after
        std::function<void()> arrange;
        const char* reason;
    };
    // The path is worked out at each call, so the arrange functions and the checks use the same
    // file.
    const auto state = [this] { return paths().APP_STATE_FILE; };
    // The first case blocks the final replacement with a folder, the second makes the content
    // unusable before start-up, and the third stops the temporary file from being created. Each
    // one has to put its own reason in the toast.
    const std::vector<failure_case> cases{
        {"a folder at the file's path", false, [&] { std::filesystem::create_directories(state()); }, "replacing the file failed"},
        {"a list in the file", true, [&] { write(state(), "[1, 2]"); }, "محتواه مو بالشكل اللي يتوقعه البرنامج"},
        {"a folder that takes no new file", false,
         [&] {
             write(state(), "{}");
             std::filesystem::permissions(state().parent_path(), std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_exec);
         },
         "temporary file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Undoes the case before. The folder's permissions come first, because nothing can be
        // removed from a folder that cannot be written. The error codes are ignored since there
        // may be nothing to undo.
        std::filesystem::permissions(state().parent_path(), std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(state(), ec);
        if (c.before_start) c.arrange();
        auto& b = make();
        settle();
        if (!c.before_start) c.arrange();
        // Tries to create a file in the locked folder. The temporary stream is closed before the
        // body runs, so the probe can be removed there. If the attempt succeeds, the case cannot
        // produce its failure and is skipped.
        if (std::string(c.name) == "a folder that takes no new file" && std::ofstream(state().parent_path() / "probe")) {
            std::filesystem::remove(state().parent_path() / "probe", ec);
            bot.reset();
            root.reset();
            continue;  // the folder's bits do not bind this user (root)
        }
        // With a folder in the file's place there is no content to compare, so the string stays
        // empty and the comparison below is left out.
        const std::string before = std::filesystem::is_regular_file(state()) ? read(state()) : std::string();
        auto* pin = new launcher::widgets::ToggleSwitch(root.get(), false);  // the root's, gone with it
        b.pin_toggle = pin;
        desk->clear_events();
        // The switch already shows the new state when the setting is applied, so a failed save has
        // to move it back and not merely leave it alone.
        pin->set(true);  // the switch moved by the user
        ::testing::internal::CaptureStderr();
        b._set_always_on_top(true);
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(b.always_on_top_flag());
        EXPECT_TRUE(desk->events_of(platform::fake::event_kind::set_window_pos).empty());
        EXPECT_FALSE(pin->value);
        if (!before.empty()) {
            EXPECT_EQ(read(state()), before) << "the file stays as it was";
        }
        // The size is asserted before the first element is read, since a missing toast would
        // otherwise end the whole test run.
        ASSERT_EQ(b._toasts.size(), 1u);
        auto* toast = qobject_cast<launcher::dialogs::Toast*>(b._toasts[0].data());
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->colour, launcher::palette().DANGER);
        // The toast's second label holds the message, which has to contain the fixed opening, the
        // file's path and the case's reason.
        const QString shown = launcher_test::as_read(toast->findChildren<QLabel*>().at(1)->text());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("ما قدرت أحفظ الملف: "))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromStdString(state().string()))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.reason))) << shown.toStdString();
        // The switch belongs to root and goes with it, so the window's pointer to it is cleared
        // first.
        b.pin_toggle = nullptr;
        bot.reset();
        root.reset();
    }
    std::error_code ec;
    // The last case may leave the folder without write permission; the fixture needs it back to
    // clear its files.
    std::filesystem::permissions(state().parent_path(), std::filesystem::perms::owner_all, ec);
}

// A new toast is placed by the number of toasts still open, one step above the lowest for each of
// them.
TEST_F(Shell, ToastsStackOverTheOnesStillOpen) {
    auto& b = make();
    settle();
    b.show_toast("one");
    const int bottom = b._toasts[0]->y();
    const int step = b._toasts[0]->height() + 10;
    // Turns a height on the screen into a place in the stack. With a step of 70, a toast 140
    // pixels above the first has index 2. Rounding absorbs a pixel of difference.
    auto index_of = [&](QWidget* toast) { return static_cast<int>(std::lround(double(bottom - toast->y()) / step)); };
    b.show_toast("one");
    b.show_toast("one");
    ASSERT_EQ(b._toasts.size(), 3u);
    EXPECT_EQ(index_of(b._toasts[0]), 0);
    EXPECT_EQ(index_of(b._toasts[1]), 1);
    EXPECT_EQ(index_of(b._toasts[2]), 2);
    // Deletes the toasts but leaves the list alone. The next show_toast has to drop the dead
    // entries, so one entry remains and the new toast starts at the bottom again.
    for (auto& t : b._toasts) delete t.data();
    b.show_toast("one");
    ASSERT_EQ(b._toasts.size(), 1u);
    EXPECT_EQ(index_of(b._toasts[0]), 0);
    b.show_toast("one");
    b.show_toast("one");
    // Two toasts remain, at places 1 and 2. Counting them gives the new one index 2; the freed
    // place at the bottom is not used again.
    delete b._toasts[0].data();
    b.show_toast("one");
    EXPECT_EQ(index_of(b._toasts.back()), 2);
}

// Drives one tooltip through enter, click and leave, and a second one through the hiding of its
// window.
TEST_F(Shell, TooltipsOpenBelowTheWidgetAndCloseOnLeaveOrHide) {
    auto& b = make();
    settle();
    auto* button = b.nav_button("pego");
    send(button, QEvent::Enter);
    send(button, QEvent::Enter);
    auto open = open_tooltips();
    ASSERT_EQ(open.size(), 1u) << "one tooltip for two enters";
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // The tooltip is aligned with the button's left edge and starts 6 pixels below its height of
    // 48.
    EXPECT_EQ(open[0]->pos(), QPoint(at.x(), at.y() + 48 + 6));
    EXPECT_TRUE(open[0]->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(open[0]->findChild<QLabel*>()->text(), QStringLiteral("البيغو"));
    // The tooltip and the hover colour depend on the same Enter event, so attaching one must not
    // take the event from the other.
    EXPECT_EQ(b.nav_button("pego")->item(b.nav_button("pego")->item_ids()[1]).fill, TorvanekBot::NAV_HOVER_FILL())
        << "the hover look too";
    mouse(button, QEvent::MouseButtonPress);  // a click keeps it
    mouse(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(open_tooltips().size(), 1u);
    send(button, QEvent::Leave);
    EXPECT_TRUE(open_tooltips().empty());
    // A leave without an open tooltip has to pass quietly.
    send(button, QEvent::Leave);
    EXPECT_TRUE(open_tooltips().empty());

    // Hidden without a leave (sent to the tray, say): the tooltip goes too.
    send(b.status_pill, QEvent::Enter);
    EXPECT_EQ(open_tooltips().size(), 1u);
    // Hiding the window hides the pill without sending it a leave. The tooltip is a separate
    // window and would stay on the screen if it waited for one.
    root->hide();
    EXPECT_TRUE(open_tooltips().empty());
}

}  // namespace

namespace {

// Without a maker the card holds two items, and the product's name moves up to the place the
// maker's name would take.
TEST_F(Shell, TheAboutPageOfADefaultBuildShowsNoEmptyParts) {
    auto& b = make();
    settle();
    b.show_page("about");
    settle();
    auto* card = b.pages.at("about")->findChild<launcher::AboutCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->size(), QSize(528, 353));
    const auto ids = card->item_ids();
    ASSERT_EQ(ids.size(), 2u) << "the card and the product's name: no blank name or e-mail line";
    EXPECT_EQ(card->item(ids[0]).kind, launcher::widgets::item_kind::image);
    EXPECT_EQ(card->item(ids[1]).text, QStringLiteral("TORVANEKBOT"));
    EXPECT_EQ(card->item(ids[1]).at, QPointF(264, 228)) << "in the name's place";
    // The point is where the e-mail line stands when there is one; without it the spot must not
    // react to the pointer.
    EXPECT_FALSE(card->over_email(QPointF(264, 264)));
    EXPECT_EQ(b.pages.at("about")->findChild<launcher::widgets::RoundedButton*>(), nullptr)
        << "no invitation: no button that opens nothing";
    for (const auto& [size, name] : {std::pair{QSize(1360, 870), "about_default_1360x870"},
                                     std::pair{QSize(1280, 750), "about_default_1280x750"}}) {
        // The resize only schedules the new frame, so settle() has to run before the picture is
        // taken.
        root->resize(size);
        settle();
        launcher_test::save_shot(root->grab().toImage(), name);
    }
}

TEST_F(Shell, TheAboutPageCardTextsAndLinks) {
    // The maker is set before the window exists, because the card's texts are fixed when the page
    // is built.
    launcher::testing::set_maker("TORVANEK", "maker@example.org", "https://discord.gg/example");
    struct reset_after {
        // A failed ASSERT returns from the test at once. The destructor still runs then, so the
        // maker does not leak into the tests that follow.
        ~reset_after() { launcher::testing::reset_maker(); }
    } reset;
    auto& b = make();
    settle();
    b.show_page("about");
    settle();
    auto* card = b.pages.at("about")->findChild<launcher::AboutCard*>();
    ASSERT_NE(card, nullptr);
    const auto ids = card->item_ids();
    // With a maker there are four items in drawing order: the picture, the name, the e-mail line
    // and the product's name.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(card->item(ids[0]).kind, launcher::widgets::item_kind::image);
    ASSERT_TRUE(b._credits_card.has_value());
    EXPECT_EQ(card->item(ids[1]).text, QStringLiteral("TORVANEK"));
    EXPECT_EQ(card->item(ids[2]).fill, "#b6b6b8");
    EXPECT_EQ(card->item(ids[2]).at, QPointF(264, 264));
    EXPECT_EQ(card->item(ids[3]).fill, "#7f7f81");
    EXPECT_EQ(card->item(ids[3]).text, QStringLiteral("TORVANEKBOT"));
    EXPECT_EQ(card->item(ids[3]).at, QPointF(264, 304));
    // The point is the centre of the e-mail line, so the motion has to light it and change the
    // cursor.
    QMouseEvent over(QEvent::MouseMove, QPointF(264, 264), card->mapToGlobal(QPointF(264, 264)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(card, &over);
    EXPECT_EQ(card->item(card->email_id).fill, launcher::palette().ARK_CARD_LINE);
    EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(264, 264), card->mapToGlobal(QPointF(264, 264)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &press);
    // A press away from the e-mail line must open nothing, which the single event below confirms
    // for both presses together.
    QMouseEvent elsewhere(QEvent::MouseButtonPress, QPointF(40, 40), card->mapToGlobal(QPointF(40, 40)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &elsewhere);
    // The events are copied at this moment, so the list has to be fetched again after the button's
    // command.
    auto opened = desk->events_of(platform::fake::event_kind::open_uri);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, "mailto:maker@example.org");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_EQ(card->item(card->email_id).fill, "#b6b6b8");
    EXPECT_EQ(card->cursor().shape(), Qt::ArrowCursor);
    auto* join = b.pages.at("about")->findChild<launcher::widgets::RoundedButton*>();
    ASSERT_NE(join, nullptr);
    join->command();
    opened = desk->events_of(platform::fake::event_kind::open_uri);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].text, "https://discord.gg/example");
    launcher_test::save_shot(b.pages.at("about")->grab().toImage(), "about_page");
}

// Builds the card three times: with a good picture, with a file that is not a picture, and with
// the image library switched off.
TEST_F(Shell, TheAboutCardWithoutTheImageLibraryAndWithABadPicture) {
    std::filesystem::create_directories(paths().DUDEZ_DIR / "assets");
    QImage portrait(300, 200, QImage::Format_RGB32);
    portrait.fill(QColor("#ff0000"));
    portrait.save(QString::fromStdString((paths().DUDEZ_DIR / "assets" / "TORVANEK.PNG").string()), "PNG");
    {
        auto& b = make();
        auto* page = b._ensure_page("about");
        ASSERT_TRUE(b._credits_card.has_value());
        // The portrait is one plain red, so any red pixel comes from it. The circle's square
        // begins at (194, 52), and 70 further in both directions is the centre at (264, 122).
        EXPECT_EQ(b._credits_card->pixelColor(194 + 70, 52 + 70).name(), "#ff0000") << "the circle's centre";
        EXPECT_NE(b._credits_card->pixelColor(194 + 70, 40).name(), "#ff0000") << "above the circle";
        EXPECT_NE(page, nullptr);
        bot.reset();
        root.reset();
    }
    // The name stays and the content becomes unreadable. The page still has to be built, with the
    // card but no portrait; the message on stderr is captured to keep the test's output readable.
    write(paths().DUDEZ_DIR / "assets" / "TORVANEK.PNG", "not a picture");
    {
        auto& b = make();
        ::testing::internal::CaptureStderr();
        b._ensure_page("about");
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(b._credits_card.has_value()) << "the card without the picture";
        bot.reset();
        root.reset();
    }
    launcher::imaging::testing::set_image_library_available(false);
    auto& b = make();
    auto* card = b._ensure_page("about")->findChild<launcher::AboutCard*>();
    // Switched back on right after the page is built and before the checks, so a failed check
    // cannot leave the library off for later tests.
    launcher::imaging::testing::set_image_library_available(true);
    EXPECT_FALSE(b._credits_card.has_value());
    const auto& box = card->item(card->item_ids()[0]);
    EXPECT_EQ(box.kind, launcher::widgets::item_kind::rectangle);
    // Without the library a plain rectangle takes the card's place, 20 pixels in from each side of
    // the 528 by 353 widget.
    EXPECT_EQ(box.box, QRectF(QPointF(20, 20), QPointF(508, 333)));
}

// The table has no parent, so colours found on it come from a style that the window's start-up
// applied to more than its own widgets.
TEST_F(Shell, TheStyleSheetColoursTablesAndComboBoxes) {
    make();
    const auto& pal = launcher::palette();
    QTableWidget table(3, 2);
    table.resize(300, 220);
    table.setItem(0, 0, new QTableWidgetItem("a"));
    table.setItem(1, 0, new QTableWidgetItem("b"));
    table.show();
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    // With whole rows selected, making one cell current selects its neighbour too. That neighbour
    // shows the selection colour without the focus marks of the current cell.
    table.setCurrentCell(1, 0);
    QApplication::processEvents();
    const QImage shot = table.grab().toImage();
    // Row positions count from the viewport, below the header, while the picture covers the whole
    // table, so the header's height is added. The last 4 pixels lead into the row.
    const int row1 = table.rowViewportPosition(1) + table.horizontalHeader()->height() + 4;
    const int column0 = table.verticalHeader()->width() + table.columnWidth(0) + 50;  // a selected cell, not the current one
    EXPECT_EQ(shot.pixelColor(column0, row1).name(), QString::fromStdString(pal.ACCENT).toLower()) << "a selected row";
    EXPECT_EQ(shot.pixelColor(150, shot.height() - 3).name(), QString::fromStdString(pal.BG_CARD).toLower())
        << "below the rows";
    // A frame would be drawn along the outermost pixels, so the very corner has to show the
    // background.
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1).name(), QString::fromStdString(pal.BG_CARD).toLower()) << "no frame";
    launcher::widgets::ChoiceBox later;  // made after start-up, in another window
    later.ensurePolished();
    const QString sheet = later.styleSheet();
    const auto& p = launcher::palette();
    for (const auto& part : {"QTableView, QTreeView { background: " + p.BG_CARD, "selection-background-color: " + p.ACCENT,
                             "QHeaderView, QHeaderView::section { background: " + p.BG_MAIN + "; color: " + p.TEXT_MUTED,
                             "QComboBox QAbstractItemView { background: " + p.BG_CARD}) {
        EXPECT_TRUE(sheet.contains(QString::fromStdString(part))) << part;
    }
    // Its arrow: a triangle pointing down, lit while the pointer is over the box.
    later.addItems({QStringLiteral("يمين"), QStringLiteral("يسار")});
    later.resize(150, 30);
    later.show();
    QApplication::processEvents();
    // Measures how many pixels of one colour each row has and skips rows without any. For an arrow
    // pointing down the widths get smaller from the first entry to the last.
    const auto arrow_rows = [&](const std::string& colour) {
        const QImage image = later.grab().toImage();
        std::vector<int> widths;  // pixels of the colour per row, rows that have some
        for (int y = 0; y < image.height(); ++y) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).name() == QString::fromStdString(colour).toLower();
            if (n > 0) widths.push_back(n);
        }
        return widths;
    };
    later.setAttribute(Qt::WA_UnderMouse, false);  // wherever the test's pointer stands
    const auto normal = arrow_rows(p.TEXT_SECONDARY);
    ASSERT_GE(normal.size(), 2u);
    EXPECT_GT(normal.front(), normal.back()) << "wide at the top, narrow at the bottom";
    EXPECT_LE(normal.front(), 9);
    // Sets the hover state by hand, then repaints, because changing the attribute alone does not
    // draw the box again.
    later.setAttribute(Qt::WA_UnderMouse, true);
    later.update();
    QApplication::processEvents();
    EXPECT_GE(arrow_rows(p.ACCENT).size(), 2u);
}

}  // namespace

namespace {

TEST_F(Shell, TheLightboxWidthFollowsTheScreen) {
    // Seven tenths of the screen's width, rounded down and limited to 1000: 1024 gives 716, 1366
    // gives 956, and 1440 would give 1008 and is cut to 1000.
    const std::vector<std::pair<int, int>> widths{{1024, 716}, {1280, 896}, {1366, 956}, {1440, 1000}, {1920, 1000}};
    for (const auto& [screen, expected] : widths) EXPECT_EQ(launcher::lightbox_width(screen), expected) << screen;

    auto& b = make();
    settle();
    // Replaces the window's own measure of the screen, so the result does not depend on the
    // machine running the test.
    b.screen_width = [] { return 1024; };
    const auto picture = root_dir() / "tall.png";
    QImage tall(100, 300, QImage::Format_RGB32);
    tall.fill(Qt::red);
    tall.save(QString::fromStdString(picture.string()), "PNG");
    QWidget* box = b.open_image_lightbox(picture);
    ASSERT_NE(box, nullptr);
    const QImage photo = box->property("photo").value<QImage>();
    // The picture is enlarged to the full width with its proportions kept: 716 / 100 times 300 is
    // 2148. The height has no limit here, even far beyond the screen.
    EXPECT_EQ(photo.size(), QSize(716, 2148));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &escape);
    EXPECT_FALSE(box->isVisible());

    // A missing file, an unreadable one and a missing image library all give a null pointer and no
    // window, so a caller has to check the result.
    EXPECT_EQ(b.open_image_lightbox(root_dir() / "missing.png"), nullptr);
    write(root_dir() / "bad.png", "not a picture");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(b.open_image_lightbox(root_dir() / "bad.png"), nullptr);
    ::testing::internal::GetCapturedStderr();
    launcher::imaging::testing::set_image_library_available(false);
    EXPECT_EQ(b.open_image_lightbox(picture), nullptr);
    launcher::imaging::testing::set_image_library_available(true);
    QApplication::processEvents();
}

// The x of each character's leading edge once the text is laid out right to left.
std::vector<qreal> laid_out_x(const QString& text) {
    // The layout object has to stay alive while its line is being asked for positions, so it is
    // held in a variable for the whole loop.
    const launcher_test::one_line_layout laid(text, QFont("Segoe UI", 11));
    std::vector<qreal> xs;
    for (int i = 0; i < text.size(); ++i) xs.push_back(laid.line.cursorToX(i));
    return xs;
}

// The steps mix right-to-left text with commands in Latin letters. Invisible direction marks keep
// a command such as /start in its own order, and the test compares the laid out places with and
// without them.
TEST_F(Shell, TheDiscordGuideKeepsItsLatinRunsInOrder) {
    const auto steps = launcher::discord_guide_steps();
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_TRUE(steps[0].second.contains("https://discord.com/developers/applications"));
    EXPECT_EQ(steps[9].first, QStringLiteral("ابدأ التشغيل الفعلي"));
    const QString& last = steps[9].second;
    const int slash = static_cast<int>(last.indexOf("/start"));
    // Stops here if the command is gone from the text, because the next lines use the position as
    // an index.
    ASSERT_GE(slash, 0);
    const auto xs = laid_out_x(last);
    EXPECT_LT(xs[slash], xs[slash + 1]) << "the slash stands left of start";
    EXPECT_LT(xs[slash + 1], xs[slash + 5]);
    // Without the isolation the slash would follow the word.
    const QString plain = QString(last).remove(QChar(0x2066)).remove(QChar(0x2069)).remove(QChar(0x200E));
    // Searched again, since removing the marks shifts the positions after them.
    const int plain_slash = static_cast<int>(plain.indexOf("/start"));
    const auto plain_xs = laid_out_x(plain);
    // The opposite order without the marks proves that they do the work; if this check passed with
    // the order unchanged, the first comparison would show nothing.
    EXPECT_GT(plain_xs[plain_slash], plain_xs[plain_slash + 1]);

    auto& b = make();
    settle();
    b.show_discord_guide();
    launcher::dialogs::GuideDialog* guide = nullptr;
    for (auto* w : QApplication::topLevelWidgets()) {
        // The guide is not returned by the call, so it is looked up by its type among the visible
        // top-level windows.
        if (auto* g = qobject_cast<launcher::dialogs::GuideDialog*>(w); g && g->isVisible()) guide = g;
    }
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->windowTitle(), QStringLiteral("دليل ربط البوت بالديسكورد"));
    launcher_test::save_shot(guide->grab().toImage(), "discord_guide");
    // The text column has to be able to shrink to the visible width, otherwise a sideways scroll
    // bar would appear.
    EXPECT_LE(guide->wrap->minimumSizeHint().width(), guide->canvas->viewport()->width());
    EXPECT_FALSE(guide->canvas->horizontalScrollBar()->isVisible());
    guide->close();
    QApplication::processEvents();
}

TEST_F(Shell, AskConfirmAnswersByReturnAndEscape) {
    auto& b = make();
    settle();
    // Puts the window's real question back, which opens a dialog and waits for its answer.
    b.confirm = default_confirm;
    for (const auto& [key, expected] : std::vector<std::pair<int, bool>>{{Qt::Key_Return, true}, {Qt::Key_Escape, false}}) {
        // ask_confirm does not return until the dialog is answered, so the key has to come from a
        // timer running inside the dialog's own loop. This local timer hides the fixture's
        // `answer` for the length of the loop body.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [key = key] {
            // The timer repeats without delay, so a tick that comes before the dialog is open does
            // nothing and a later one answers it.
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(dialog, &press);
            }
        });
        answer.start(0);
        EXPECT_EQ(b.ask_confirm("title", "message", "go", true), expected) << key;
    }
}

}  // namespace

namespace {

// Stands in for the system's tray icon. The shared counter goes up in the constructor and down in
// the destructor, so a test can see when the window gives the icon up without touching a pointer
// to it.
struct fake_tray : launcher::tray_icon_base {
    explicit fake_tray(bool visible, int* alive) : visible(visible), alive(alive) { ++*alive; }
    ~fake_tray() override { --*alive; }
    bool shown() const override { return visible; }
    void show_message(const QString& title, const QString& message) override { messages.push_back(title + "|" + message); }
    bool visible;
    int* alive;
    std::vector<QString> messages;
};

// Adds a faked tray to the shell. The window owns the icon and is destroyed in TearDown, while
// `alive` still exists for the icon's destructor to count down.
class Tray : public Shell {
protected:
    // `host` says whether the desktop offers a tray at all, and `shows` whether an icon that was
    // made really appears. They are separate because the second failure is noticed only after the
    // icon exists.
    TorvanekBot& make_with_tray(bool host = true, bool shows = true) {
        auto& b = make();
        settle();
        b.tray_available = [host] { return host; };
        // Keeps a copy of the request for the checks and hands the icon's ownership to the window.
        b.make_tray = [this, shows](const launcher::tray_request& request) {
            requests.push_back(request);
            auto icon = std::make_unique<fake_tray>(shows, &alive);
            last = icon.get();
            return icon;
        };
        desk->clear_events();
        return b;
    }
    std::vector<launcher::tray_request> requests;
    // Points to the icon made last but does not own it. It is valid only until the window drops
    // that icon, so a test has to hide the window again before using it once more.
    fake_tray* last = nullptr;
    int alive = 0;
};

// Takes the icon through its whole life: made once, reused, dropped on a restore, made again and
// dropped on quitting.
TEST_F(Tray, HidingPutsOneIconInTheTrayAndALeftClickBringsTheWindowBack) {
    auto& b = make_with_tray();
    b.minimize_to_tray();
    b.minimize_to_tray();
    EXPECT_FALSE(root->isVisible());
    ASSERT_EQ(requests.size(), 1u) << "the icon is reused";
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(requests[0].name, "torvanekbot");
    EXPECT_EQ(requests[0].title, QStringLiteral("TORVANEKBOT - شغّال"));
    EXPECT_EQ(requests[0].items, (std::vector<QString>{QStringLiteral("إظهار التطبيق"), QStringLiteral("إيقاف البوت"),
                                                     QStringLiteral("إغلاق نهائي")}));
    // The installation has no icon file in this test, so the window draws a square in the accent
    // colour as its replacement.
    EXPECT_EQ(requests[0].image.size(), QSize(64, 64)) << "no icon file: the accent square";
    EXPECT_EQ(requests[0].image.pixelColor(10, 10).name(), QString::fromStdString(launcher::palette().ACCENT).toLower());

    b._tray_notify(QStringLiteral("البوت توقف عن العمل"));
    ASSERT_EQ(last->messages.size(), 1u);
    EXPECT_EQ(last->messages[0], QStringLiteral("TORVANEKBOT|البوت توقف عن العمل"));

    last->on_stop();  // scheduled, not run here
    QApplication::processEvents();
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(alive, 1);

    // The click only posts the work. If the window came back at once, the icon would be destroyed
    // while its own callback is still running; the counter stays at 1 until the events are
    // processed.
    last->on_show();
    EXPECT_EQ(alive, 1) << "only scheduled by the click";
    QApplication::processEvents();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(b.tray_icon, nullptr);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(desk->events_of(platform::fake::event_kind::set_foreground).size(), 1u);
    b._tray_notify(QStringLiteral("no icon"));  // nothing, nothing raised

    b.minimize_to_tray();
    EXPECT_EQ(requests.size(), 2u) << "a fresh icon after a restore";
    // Quitting drops the icon as a restore does, but the window stays hidden.
    last->on_quit();
    QApplication::processEvents();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(root->isVisible());
}

// The quit ends the main loop it is clicked in, as the hidden window's close alone does not;
// run where no loop runs, it leaves the next loop to run as usual.
TEST_F(Tray, TheQuitEndsTheMainLoopAndNoLoopStartedLater) {
    auto& b = make_with_tray();
    b.minimize_to_tray();
    ASSERT_NE(last, nullptr);
    // Queued now and run once the main loop has started, so the quit comes from inside the loop it
    // has to end.
    QTimer::singleShot(0, [this] { last->on_quit(); });
    QTimer give_up;  // only when the quit does not end the loop
    give_up.setSingleShot(true);
    // The different exit code tells this emergency end apart from a normal one: the loop has to
    // return 0, and 9 means that the quit did nothing for three seconds.
    QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(9); });
    give_up.start(3000);
    EXPECT_EQ(QApplication::exec(), 0) << "the loop ends with the quit";
    give_up.stop();
    EXPECT_FALSE(b.tray_icon);

    b.minimize_to_tray();
    last->on_quit();
    QApplication::processEvents();
    // The quit above was handled by processEvents with no loop running. If it left an exit request
    // behind, this loop would end early with another value; the 7 shows that it ran until its own
    // timer.
    QEventLoop later;
    QTimer::singleShot(0, &later, [&later] { later.exit(7); });
    EXPECT_EQ(later.exec(), 7) << "a quit outside any loop ends none that starts afterwards";
}

TEST_F(Tray, TheShippedIconIsTheTrayImageAndTheWindowIcon) {
    // The file is put in place before the window is made, because the window takes its icon at
    // start-up.
    std::filesystem::copy_file(common::path_from_utf8(QV_LAUNCHER_ICON), paths().LAUNCHER_DIR / "icon.ico");
    auto& b = make_with_tray();
    EXPECT_EQ(QImageReader(QString::fromStdString(QV_LAUNCHER_ICON)).imageCount(), 6) << "256 down to 16 px";
    const QImage window_icon = root->windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(window_icon.isNull());
    // A clear corner and a solid centre tell the real icon from the filled square used when no
    // file is found.
    EXPECT_EQ(window_icon.pixelColor(0, 0).alpha(), 0) << "a badge, not a square";
    EXPECT_EQ(window_icon.pixelColor(16, 16).alpha(), 255);
    b.minimize_to_tray();
    ASSERT_EQ(requests.size(), 1u);
    const QImage& image = requests[0].image;
    // Of the six sizes in the file the tray receives the largest, unlike the 64 by 64 square drawn
    // without a file.
    EXPECT_EQ(image.size(), QSize(256, 256)) << "the sharpest entry";
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    EXPECT_NE(image.pixelColor(128, 80).name(), QString::fromStdString(launcher::palette().ACCENT).toLower());
    launcher_test::save_shot(image, "tray_icon");
}

// Both failures have to end the same way: no icon left alive, the window not hidden, and one
// minimise call through the platform layer. Hiding it here would leave the user no way to bring it
// back.
TEST_F(Tray, WithoutAHostOrAShownIconTheWindowGoesToTheTaskbar) {
    for (const auto& [host, shows] : std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}) {
        // The fixture lives through both cases, so the requests of the first are cleared before
        // the second.
        requests.clear();
        auto& b = make_with_tray(host, shows);
        b.minimize_to_tray();
        EXPECT_TRUE(root->isVisible()) << host;
        EXPECT_EQ(b.tray_icon, nullptr);
        EXPECT_EQ(alive, 0);
        const auto shows_events = desk->events_of(platform::fake::event_kind::show_window);
        ASSERT_EQ(shows_events.size(), 1u);
        EXPECT_EQ(shows_events[0].flags, static_cast<platform::DWORD>(platform::SW_MINIMIZE));
        bot.reset();
        root.reset();
    }
}

}  // namespace

namespace {

// No button is held, so the widget receives a plain hover. Such a motion reaches a widget only
// with mouse tracking when it comes from a real pointer; sent directly, it arrives in any case.
void move_to(QWidget* target, QPointF at) {
    QMouseEvent e(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Several items of one canvas can share a tooltip or have their own, so the canvas has to work out
// from each motion which item lies under the pointer.
TEST_F(Shell, CanvasTooltipsFollowTheirItems) {
    auto& b = make();
    settle();
    launcher::widgets::Canvas canvas(nullptr, 200, 100, "#000000");
    canvas.move(300, 200);
    canvas.show();
    auto box = [&](double x0) {
        launcher::widgets::canvas_item item;
        item.kind = launcher::widgets::item_kind::rectangle;
        item.box = QRectF(x0, 10, 40, 20);
        item.fill = "#ffffff";
        return canvas.create(item);
    };
    // The boxes cover x from 10 to 50, 60 to 100 and 120 to 160, with y from 10 to 30. The points
    // at x = 20, 70 and 130 fall into the first, second and third.
    const int a = box(10), c = box(60), d = box(120);
    b._add_canvas_tooltip(&canvas, {a, c}, "first", 40);
    b._add_canvas_tooltip(&canvas, {d}, "second", 40);
    move_to(&canvas, {20, 20});
    auto open = open_tooltips();
    ASSERT_EQ(open.size(), 1u);
    const QPoint corner = canvas.mapToGlobal(QPoint(0, 0));
    // The place is counted from the canvas's corner and the given offset of 40, not from the item,
    // so both items of the first attachment open it at the same spot.
    EXPECT_EQ(open[0]->pos(), QPoint(corner.x(), corner.y() + 40));
    EXPECT_EQ(open[0]->findChild<QLabel*>()->text(), "first");
    move_to(&canvas, {25, 20});
    EXPECT_EQ(open_tooltips().size(), 1u);
    move_to(&canvas, {70, 20});  // to the other item of the same attachment: closed and opened again
    ASSERT_EQ(open_tooltips().size(), 1u);
    EXPECT_EQ(open_tooltips()[0]->pos(), QPoint(corner.x(), corner.y() + 40));
    move_to(&canvas, {130, 20});
    ASSERT_EQ(open_tooltips().size(), 1u);
    EXPECT_EQ(open_tooltips()[0]->findChild<QLabel*>()->text(), "second");
    // Below the three boxes, so leaving an item for empty canvas closes the tooltip even though
    // the pointer is still on the widget.
    move_to(&canvas, {100, 80});
    EXPECT_TRUE(open_tooltips().empty());
    // An item claimed again keeps only its last attachment.
    b._add_canvas_tooltip(&canvas, {a}, "again", 50);
    move_to(&canvas, {20, 20});
    ASSERT_EQ(open_tooltips().size(), 1u);
    EXPECT_EQ(open_tooltips()[0]->findChild<QLabel*>()->text(), "again");
    canvas.hide();
    EXPECT_TRUE(open_tooltips().empty());
}

TEST_F(Shell, OnlyTheRootsOwnShowingEndsCompactMode) {
    auto& b = make();
    settle();
    // Set by hand, so the test covers only what ends the mode. Show events of pages inside the
    // window must not count, or changing the page would end it.
    b._compact = true;
    b.pages.at("control")->hide();
    b.pages.at("control")->show();
    EXPECT_TRUE(b._compact) << "a page shown inside the window";
    root->hide();
    root->show();
    EXPECT_FALSE(b._compact);
}

}  // namespace
