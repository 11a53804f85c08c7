// The canvas-drawn controls: button, entry, tab, the two switches and the heartbeat monitor.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include "rendering/shapes.hpp"
#include "widget_fixture.hpp"
#include "widgets/heartbeat_monitor.hpp"
#include "widgets/mini_toggle.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/tab_button.hpp"
#include "widgets/toggle_switch.hpp"

namespace {

using namespace launcher::widgets;
using launcher::imaging::rgba;
using launcher_test::opaque;
using launcher_test::PARENT_BG;

class RoundedButtonTest : public launcher_test::widget_test {};

// The label needs 32 px beside its own width, and the requested width is a minimum: 140 + 32 = 172
// beats 150, while 100 + 32 = 132 stays below both 150 and 200.
TEST_F(RoundedButtonTest, WidthFollowsTheLabel) {
    struct row {
        int label, width, expected;
    };
    for (const row& r : {row{100, 150, 150}, row{140, 150, 172}, row{100, 200, 200}}) {
        measure_as([&](const QString&) { return r.label; });
        RoundedButton button(parent.get(), "x", [] {}, "#1591D6", "#0F79B5", "white", r.width);
        EXPECT_EQ(button.w, r.expected);
        EXPECT_EQ(button.width(), r.expected);
    }
}

// The command belongs to the left press, so a release far outside neither cancels it nor runs it
// again, and a right press does nothing.
TEST_F(RoundedButtonTest, PressRunsOnceWhereverTheReleaseIsAndHoverRestores) {
    int runs = 0;
    RoundedButton button(parent.get(), "حفظ", [&] { ++runs; }, "#1591D6", "#0F79B5", "white", 200, 40, {"Segoe UI", 11},
                         8, "#7C6CF2", "#6A5AE0");
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(900, 900));
    EXPECT_EQ(runs, 1);
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(runs, 1);
    // For a 200x40 button the plate is inset by one: its corners are (1, 1) and (199, 39), with
    // radius 8.
    EXPECT_EQ(button.item(button.rect).path, launcher::round_rect(1, 1, 199, 39, 8));
    EXPECT_EQ(button.item(button.label).at, QPointF(100, 20));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    const QImage rest = shot(&button, "rounded_button_200x40");
    EXPECT_EQ(at(rest, 0, 0), opaque(PARENT_BG));
    // Column 4 at mid height lies inside the left edge and well away from the centred label, so it
    // shows the plain fill.
    EXPECT_EQ(at(rest, 4, 20), opaque("#1591D6"));
    enter(&button);
    EXPECT_EQ(button.item(button.rect).fill, "#0F79B5");
    EXPECT_EQ(at(shot(&button, "rounded_button_hover"), 4, 20), opaque("#0F79B5"));
    leave(&button);
    EXPECT_EQ(button.item(button.rect).fill, "#1591D6");
    EXPECT_EQ(button.item(button.label).fill, "white");
}

TEST_F(RoundedButtonTest, ACommandThatThrowsLeavesTheButtonUsableAndOneMayCloseIt) {
    int runs = 0;
    // The exception must be caught inside the button: if it escaped the press handler it would
    // travel through Qt's event delivery, and the second press would never be reached.
    RoundedButton failing(parent.get(), "x", [&] { ++runs, throw std::runtime_error("boom"); }, "#1591D6", "#0F79B5");
    QTest::mousePress(&failing, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(&failing, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 2);
    // Made with new because its command deletes it. A QObject's destructor takes it out of its
    // parent's child list, so the fixture's parent does not delete it a second time.
    auto* closing = new RoundedButton(parent.get(), "x", nullptr, "#1591D6", "#0F79B5");
    // Assigned after construction, since the lambda has to capture the finished pointer. The press
    // handler is still on the stack when the delete happens.
    closing->command = [closing] { delete closing; };
    QTest::mousePress(closing, Qt::LeftButton, {}, QPoint(5, 5));  // must not touch the dead button
}

class RoundedEntryTest : public launcher_test::widget_test {};

TEST_F(RoundedEntryTest, NaturalSizeAndDefaults) {
    // With 7 px per character the default 20 characters give 20 * 7 + 20 = 160, where the last 20
    // is the 10 px margin on both sides.
    measure_as([](const QString& text) { return 7 * static_cast<int>(text.size()); });
    RoundedEntry entry(parent.get());
    const int line = QFontMetrics(launcher::to_qfont(launcher::FONT_LABEL)).lineSpacing();
    EXPECT_EQ(entry._natural_w, 20 * 7 + 20);
    // The height comes from the label font's line spacing plus 14, so it is computed here and not
    // written as a number that would depend on the installed fonts.
    EXPECT_EQ(entry._h, line + 14);
    EXPECT_EQ(entry.entry_bg, p().BG_FIELD);
    EXPECT_EQ(entry.text_colour, p().TEXT_PRIMARY);
    EXPECT_EQ(entry._border_color, p().BORDER);
    // 0 and "" select the defaults too.
    RoundedEntry falsy(parent.get(), nullptr, 5, "right", "", std::nullopt, "", "", 0);
    EXPECT_EQ(falsy._h, line + 14);
    EXPECT_EQ(falsy.entry_bg, p().BG_FIELD);
    EXPECT_EQ(falsy._natural_w, 5 * 7 + 20);
    RoundedEntry given(parent.get(), nullptr, 5, "right", "", std::nullopt, p().BG_CARD, "#ffffff", 50);
    EXPECT_EQ(given._h, 50);
    EXPECT_EQ(given.entry_bg, p().BG_CARD);
    // The caret and the text in the text colour.
    EXPECT_EQ(given.entry->palette().color(QPalette::Text), QColor("#ffffff"));
}

// The entry grows with its widget but does not shrink below its natural width, here 160: at 400
// the editor gets 400 - 20 = 380, at 100 it keeps 160 - 20 = 140.
TEST_F(RoundedEntryTest, StretchedTo400AndNarrowerThanNatural) {
    measure_as([](const QString& text) { return 7 * static_cast<int>(text.size()); });
    RoundedEntry entry(parent.get());
    // Qt holds back resize events for a hidden widget until it is shown, so the entry has to be
    // visible for resize to lay it out at once.
    parent->show();
    entry.show();
    entry.resize(400, entry._h);
    EXPECT_EQ(entry.item(*entry._rect).path, launcher::round_rect(1, 1, 399, entry._h - 1, 8));
    EXPECT_EQ(entry.entry->x(), 10);
    EXPECT_EQ(entry.entry->width(), 380);
    // The halves are integer divisions, so the editor counts as centred when both middles round
    // down to the same row.
    EXPECT_EQ(entry.entry->y() + entry.entry->height() / 2, entry._h / 2);
    const QImage image = shot(&entry, "rounded_entry_400");
    const int mid = entry._h / 2;
    EXPECT_EQ(at(image, 0, mid), opaque(PARENT_BG));
    EXPECT_EQ(at(image, 1, mid), opaque(p().BORDER));
    // Outline coordinates name pixel columns. With corners at 1 and 399 the border covers the last
    // column of the 400, while column 0 is left to the parent's colour.
    EXPECT_EQ(at(image, 399, mid), opaque(p().BORDER));
    EXPECT_EQ(at(image, 5, mid), opaque(p().BG_FIELD));
    entry.resize(100, entry._h);
    // The widget is now 100 wide, yet the outline still ends at 160 - 1 = 159, so its right side
    // is cut off by the widget's edge.
    EXPECT_EQ(entry.item(*entry._rect).path, launcher::round_rect(1, 1, 159, entry._h - 1, 8));
    EXPECT_EQ(entry.entry->width(), 140);
}

// Where the caret stands before each of the given characters.
std::vector<int> caret_xs(QLineEdit* line, std::initializer_list<int> positions) {
    std::vector<int> xs;
    for (int position : positions) {
        line->setCursorPosition(position);
        xs.push_back(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().x());
    }
    return xs;
}

TEST_F(RoundedEntryTest, AnglePairKeepsItsOrderInTheRightToLeftWindowAndArabicReadsRightToLeft) {
    // The direction belongs to the whole application and the fixture does not reset it. The checks
    // here are EXPECTs, which carry on after a failure, so the last line of the test is reached; a
    // failing ASSERT would skip it and leave later tests right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Declared before the entry so that it is destroyed after it. The other way round, the page
    // would delete a child that lives on the stack.
    QWidget page;
    const text_variable var = make_text_variable("45.50 -10.00");
    RoundedEntry entry(&page, var, 20, "center");
    page.show();
    entry.resize(300, entry._h);
    // In "45.50 -10.00" index 0 is the start, 6 stands before the minus sign and 7 before the 1,
    // so rising x values mean the pair is laid out left to right.
    auto xs = caret_xs(entry.entry, {0, 6, 7});
    EXPECT_LT(xs[0], xs[1]);  // the yaw left of the pitch
    EXPECT_LT(xs[1], xs[2]);  // the minus sign in front of its number
    var->set(QStringLiteral("بيغو الشمال"));
    // Same indices logic, opposite result: in Arabic the first character is the rightmost, so its
    // caret x is the larger one.
    xs = caret_xs(entry.entry, {0, 5});
    EXPECT_GT(xs[0], xs[1]);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(RoundedEntryTest, FocusColoursTheOutlineAcrossAResize) {
    RoundedEntry entry(parent.get());
    parent->show();
    entry.show();
    // The focus events are sent straight to the inner line edit, so the test does not depend on
    // the window becoming active.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(entry.entry, &in);
    EXPECT_EQ(entry.item(*entry._rect).outline, p().ACCENT);
    entry.resize(300, entry._h);
    // A resize lays the outline out again, and the focus colour has to survive that; falling back
    // to the plain border here would hide the focus while the user is still typing.
    EXPECT_EQ(entry.item(*entry._rect).outline, p().ACCENT);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(entry.entry, &out);
    EXPECT_EQ(entry.item(*entry._rect).outline, p().BORDER);
}

TEST_F(RoundedEntryTest, SharedTextVariableBothWays) {
    const text_variable name = make_text_variable("أحمد");
    RoundedEntry entry(parent.get(), name);
    EXPECT_EQ(entry.entry->text(), "أحمد");
    int changes = 0;
    // Counts notifications to catch echoes: one for name->set and one for the typed text make 2.
    // If the entry wrote a received value back as a new change, the count would be higher.
    QObject::connect(name.get(), &TextVariable::changed, [&](const QString&) { ++changes; });
    name->set("سارة");
    EXPECT_EQ(entry.entry->text(), "سارة");
    entry.entry->setText("Bob");
    EXPECT_EQ(name->get(), "Bob");
    EXPECT_EQ(changes, 2);
    // Two entries on one variable: an edit in the second travels through the variable to the
    // first.
    RoundedEntry second(parent.get(), name);
    second.entry->setText("both");
    EXPECT_EQ(entry.entry->text(), "both");
}

TEST_F(RoundedEntryTest, MaskShowsExactlyItsCharacterAndNeverCopiesTheText) {
    const text_variable secret = make_text_variable();
    RoundedEntry entry(parent.get(), secret, 20, "right", "*");
    entry.entry->setText("token123");
    // Eight characters in "token123" give eight asterisks; the variable still holds the real text.
    EXPECT_EQ(entry.entry->displayText(), QString(8, '*'));
    EXPECT_EQ(secret->get(), "token123");
    // A known clipboard value makes the check meaningful: if copy or cut put out either the text
    // or its mask, "before" would be gone.
    QGuiApplication::clipboard()->setText("before");
    // Without a selection copy and cut have nothing to take, and the test would pass for the wrong
    // reason.
    entry.entry->selectAll();
    entry.entry->copy();
    entry.entry->cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    shot(&entry, "rounded_entry_masked");
}

// The first and last columns where the entry shows its text colour.
std::pair<int, int> text_columns(const QImage& image, const QColor& colour) {
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 60)
                first = std::min(first, x), last = std::max(last, x);
        }
    return {first, last};
}

TEST_F(RoundedEntryTest, JustifyIsAPhysicalSideUnderRightToLeft) {
    // Qt mirrors plain left and right alignment in a right-to-left widget. The sides asked for
    // here must stay where they are named, so "right" still means the right half of the image.
    parent->setLayoutDirection(Qt::RightToLeft);
    for (const std::string side : {"right", "left"}) {
        RoundedEntry entry(parent.get(), make_text_variable("abc 123"), 20, side, "", std::nullopt, "", "#ffffff");
        parent->show();
        entry.show();
        entry.resize(300, entry._h);
        // Grabs the inner line edit and not the whole entry, so the outline cannot be mistaken for
        // text and the columns are relative to the editor.
        const QImage image = entry.entry->grab().toImage();
        launcher_test::save_shot(image, "rounded_entry_rtl_" + side);
        const auto [first, last] = text_columns(image, QColor("#ffffff"));
        // An ASSERT, because the half checks below say nothing when no text was found: first would
        // be the image width and pass for "right".
        ASSERT_GE(last, 0) << side;
        if (side == "right") EXPECT_GT(first, image.width() / 2) << side;
        else EXPECT_LT(last, image.width() / 2) << side;
    }
}

class TabButtonTest : public launcher_test::widget_test {};

TEST_F(TabButtonTest, WidthAndLooks) {
    // The minimum is 130 and the label needs 32 px more than its width: 80 + 32 = 112 gives 130,
    // 120 + 32 = 152 is used as it is.
    for (const auto& [label, expected] : {std::pair{80, 130}, {120, 152}}) {
        // Copied under its own name because a structured binding cannot be captured directly
        // before C++20.
        measure_as([label = label](const QString&) { return label; });
        TabButton tab(parent.get(), "x", [] {});
        EXPECT_EQ(tab.w, expected);
    }
    launcher::widgets::testing::set_label_measure(nullptr);
    int runs = 0;
    TabButton tab(parent.get(), "المحطات", [&] { ++runs; });
    // No background was passed, so the tab takes the colour the fixture put in the parent's
    // palette.
    EXPECT_EQ(tab.bg_color, PARENT_BG);
    const auto look = [&] {
        return std::tuple{tab.item(tab.rect).fill, tab.item(tab.rect).outline, tab.item(tab.label).fill};
    };
    EXPECT_EQ(look(), std::tuple(std::string(PARENT_BG), p().BORDER, p().TEXT_SECONDARY));
    shot(&tab, "tab_idle");
    enter(&tab);
    EXPECT_EQ(look(), std::tuple(std::string(PARENT_BG), p().ACCENT, p().TEXT_PRIMARY));
    // Activated while the pointer is over it: the active look replaces the hover look, and leaving
    // and entering again must not bring the idle or hover colours back.
    tab.set_active(true);
    EXPECT_EQ(look(), std::tuple(p().ACCENT, p().ACCENT, std::string("white")));
    shot(&tab, "tab_active");
    leave(&tab);
    enter(&tab);
    EXPECT_EQ(look(), std::tuple(p().ACCENT, p().ACCENT, std::string("white")));
    QTest::mousePress(&tab, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(runs, 1);  // an active tab reruns its command
    // Under the pointer, inactive again: the idle look until the next enter.
    tab.set_active(false);
    EXPECT_EQ(look(), std::tuple(std::string(PARENT_BG), p().BORDER, p().TEXT_SECONDARY));
}

class ToggleSwitchTest : public launcher_test::widget_test {};

TEST_F(ToggleSwitchTest, NewSwitchRestsWithoutCommandOrTimer) {
    int runs = 0;
    ToggleSwitch on(parent.get(), true, [&](bool) { ++runs; });
    EXPECT_TRUE(on.get());
    // The default switch is 46 wide with an 18 px knob and a 3 px pad, so the knob rests at 3 when
    // off and at 46 - 18 - 3 = 25 when on.
    EXPECT_EQ(on.item(on.knob).box, QRectF(QPointF(25, 3), QPointF(43, 21)));
    ToggleSwitch off(parent.get());
    EXPECT_EQ(off.item(off.knob).box, QRectF(QPointF(3, 3), QPointF(21, 21)));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(timers->delays().empty());
}

TEST_F(ToggleSwitchTest, ClickSlidesInEightFrames12MsApart) {
    std::vector<bool> commands;
    ToggleSwitch sw(parent.get(), false, [&](bool v) { commands.push_back(v); });
    QTest::mousePress(&sw, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(sw.get());
    EXPECT_EQ(commands, std::vector<bool>{true});
    // Equal cache keys mean both images share the same data, so the track already shows its on
    // picture while the knob has just begun to move.
    EXPECT_EQ(sw.item(sw.track).image.cacheKey(), sw._track_on_img->cacheKey());
    std::vector<double> positions{sw.item(sw.knob).box.left()};
    while (timers->fire_next()) positions.push_back(sw.item(sw.knob).box.left());
    // Frame i of 8 lies at 3 + 22 * (1 - (1 - i/8)^2), a slide that slows toward its end. Frame 1
    // gives 3 + 22 * 0.234375 = 8.15625 and frame 8 gives exactly 25.
    const std::vector<double> expected{8.15625, 12.625, 16.40625, 19.5, 21.90625, 23.625, 24.65625, 25.0};
    ASSERT_EQ(positions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(positions[i], expected[i]) << i;
    // The press draws the first frame itself, so eight frames need seven timers.
    EXPECT_EQ(timers->delays(), std::vector<int>(7, 12));
    EXPECT_EQ(commands, std::vector<bool>{true});
}

TEST_F(ToggleSwitchTest, SetNeverRunsTheCommand) {
    int runs = 0;
    ToggleSwitch sw(parent.get(), false, [&](bool) { ++runs; });
    // The switch is already off, so there is nothing to slide and no timer is asked for.
    sw.set(false);
    EXPECT_TRUE(timers->delays().empty());
    sw.set(true);
    EXPECT_TRUE(sw.get());
    EXPECT_EQ(timers->pending(), 1u);
    timers->fire_next();
    sw.set(true);  // a slide toward on continues undisturbed
    // One delay from set and one from the frame that fired. A restarted slide would have asked for
    // a third.
    EXPECT_EQ(timers->delays().size(), 2u);
    timers->fire_all();
    EXPECT_DOUBLE_EQ(sw.item(sw.knob).box.left(), 25.0);
    EXPECT_EQ(runs, 0);
}

TEST_F(ToggleSwitchTest, SecondClickMidSlideSlidesBackFromWhereTheKnobIs) {
    std::vector<bool> commands;
    ToggleSwitch sw(parent.get(), false, [&](bool v) { commands.push_back(v); });
    sw.toggle();
    timers->fire_next();
    timers->fire_next();
    // The toggle drew frame 1 and two timers drew frames 2 and 3: 3 + 22 * 0.609375 = 16.40625.
    EXPECT_DOUBLE_EQ(sw.item(sw.knob).box.left(), 16.40625);
    QTest::mousePress(&sw, Qt::LeftButton, {}, QPoint(5, 5));
    // The press must replace the outstanding timer; with both left running, two slides would move
    // the knob in turns.
    EXPECT_EQ(timers->pending(), 1u);
    // The way back starts at the reached position, not at 25, and its first frame covers the same
    // 0.234375 of the distance: about 13.26. Seven more frames then end at 3.
    EXPECT_DOUBLE_EQ(sw.item(sw.knob).box.left(), 16.40625 + (3 - 16.40625) * 0.234375);
    EXPECT_EQ(timers->fire_all(), 7);
    EXPECT_DOUBLE_EQ(sw.item(sw.knob).box.left(), 3.0);
    EXPECT_EQ(commands, (std::vector<bool>{true, false}));
}

TEST_F(ToggleSwitchTest, DoubleClickTogglesTwice) {
    std::vector<bool> commands;
    ToggleSwitch sw(parent.get(), false, [&](bool v) { commands.push_back(v); });
    // What Qt delivers for a double click: the second press is followed by a double-click event.
    const QPointF at(5, 5);
    // QWidget's own double-click handler passes the event on as a press. With two real presses
    // already in the sequence, that would make a third toggle and leave the switch on.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, sw.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&sw, &event);
    }
    EXPECT_FALSE(sw.get());
    EXPECT_EQ(commands, (std::vector<bool>{true, false}));
}

TEST_F(ToggleSwitchTest, OtherSizeAndFallbackWithoutPills) {
    ToggleSwitch big(parent.get(), true, nullptr, 60, 30);
    // Sizes scale with the height: the knob is 0.75 * 30 = 22.5, the pad (30 - 22.5) / 2 = 3.75,
    // and the on position 60 - 22.5 - 3.75 = 33.75.
    EXPECT_DOUBLE_EQ(big.knob_d, 22.5);
    EXPECT_DOUBLE_EQ(big.pad, 3.75);
    EXPECT_DOUBLE_EQ(big.item(big.knob).box.left(), 33.75);
    big.set(false);
    timers->fire_all();
    EXPECT_DOUBLE_EQ(big.item(big.knob).box.left(), 3.75);

    launcher_test::without_image_library off;
    ToggleSwitch plain(parent.get());
    EXPECT_FALSE(plain._track_off_img);
    EXPECT_EQ(plain.item(plain.track).kind, item_kind::polygon);
    EXPECT_EQ(plain.item(plain.track).path, launcher::round_rect(1, 1, 45, 23, 12));
    const auto& colours = launcher::class_constants::class_colours().ToggleSwitch;
    EXPECT_EQ(plain.item(plain.track).fill, colours.TRACK_OFF);
    plain.toggle();
    // No timer has fired yet: as with the images, the drawn track changes colour at the toggle and
    // not at the end of the slide.
    EXPECT_EQ(plain.item(plain.track).fill, colours.TRACK_ON);
}

TEST_F(ToggleSwitchTest, Shots) {
    const auto& colours = launcher::class_constants::class_colours().ToggleSwitch;
    ToggleSwitch sw(parent.get());
    const QImage off = shot(&sw, "toggle_switch_off");
    // The knob spans 3 to 21 when off and 25 to 43 when on, so columns 12 and 34 swap between knob
    // and track.
    EXPECT_EQ(at(off, 12, 12), opaque(colours.CIRCLE_BG));
    EXPECT_EQ(at(off, 34, 12), opaque(colours.TRACK_OFF));
    EXPECT_EQ(at(off, 0, 0), opaque(PARENT_BG));
    sw.toggle();
    timers->fire_all();
    const QImage on = shot(&sw, "toggle_switch_on");
    EXPECT_EQ(at(on, 34, 12), opaque(colours.CIRCLE_BG));
    EXPECT_EQ(at(on, 12, 12), opaque(colours.TRACK_ON));
}

class MiniToggleTest : public launcher_test::widget_test {};

TEST_F(MiniToggleTest, RestLooks) {
    MiniToggle stopped(parent.get());
    // For the default 80x40 toggle the pad is 3, the thumb is 80 / 2 - 3 = 37 wide and 40 - 2 * 3
    // = 34 high.
    EXPECT_DOUBLE_EQ(stopped.pad, 3.0);
    EXPECT_DOUBLE_EQ(stopped.thumb_w, 37.0);
    EXPECT_DOUBLE_EQ(stopped.thumb_h, 34.0);
    EXPECT_EQ(stopped._thumb_img->size(), QSize(37, 34));
    EXPECT_EQ(stopped.item(stopped.thumb).at, QPointF(3, 3));
    EXPECT_EQ(stopped.dot_colour, (rgb_triple{255, 1, 86}));
    // The dot sits at the thumb's centre, rounded half to even: 3 + 18.5 = 21.5 becomes 22, while
    // the running position 40 + 18.5 = 58.5 becomes 58. Rounding halves up would give 59 there.
    EXPECT_EQ(stopped.item(*stopped.dot).at, QPointF(22, 20));
    EXPECT_TRUE(timers->delays().empty());
    MiniToggle running(parent.get(), true);
    EXPECT_EQ(running.item(running.thumb).at, QPointF(40, 3));
    EXPECT_EQ(running.dot_colour, (rgb_triple{15, 98, 45}));
    EXPECT_EQ(running.item(*running.dot).at, QPointF(58, 20));
}

TEST_F(MiniToggleTest, SlideOfTwelveFramesBlendsTheDot) {
    std::vector<bool> commands;
    MiniToggle sw(parent.get(), false, [&](bool v) { commands.push_back(v); });
    const QImage stopped = shot(&sw, "mini_toggle_stopped");
    EXPECT_EQ(at(stopped, 22, 20), (rgba{255, 255, 255, 255}));
    QTest::mousePress(&sw, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(sw.get());
    std::vector<rgb_triple> colours{sw.dot_colour};
    std::vector<double> centres{sw.item(*sw.dot).at.x()};
    std::vector<double> thumbs{sw.item(sw.thumb).at.x()};
    while (timers->fire_next()) {
        colours.push_back(sw.dot_colour);
        centres.push_back(sw.item(*sw.dot).at.x());
        thumbs.push_back(sw.item(sw.thumb).at.x());
    }
    // Colour and position follow the same easing, 1 - (1 - i/12)^2. Frame 1 has 23/144, about
    // 0.16: red 255 - 240 * 0.16 is 217 and the dot's centre 21.5 + 37 * 0.16 is 27 after
    // rounding.
    const std::vector<rgb_triple> expected{{217, 16, 79}, {182, 31, 73}, {150, 43, 68}, {122, 55, 63},
                                           {97, 65, 59},  {75, 74, 55},  {57, 81, 52},  {42, 87, 50},
                                           {30, 92, 48},  {22, 95, 46},  {17, 97, 45},  {15, 98, 45}};
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(centres, (std::vector<double>{27, 33, 38, 42, 46, 49, 52, 54, 56, 57, 58, 58}));
    // Index 5 is frame 6, halfway in time but already 0.75 of the distance: 3 + 37 * 0.75 = 30.75.
    EXPECT_DOUBLE_EQ(thumbs[5], 30.75);
    EXPECT_EQ(timers->delays(), std::vector<int>(11, 16));
    EXPECT_EQ(commands, std::vector<bool>{true});
    const QImage running = shot(&sw, "mini_toggle_running");
    EXPECT_EQ(at(running, 58, 20), (rgba{255, 255, 255, 255}));
}

TEST_F(MiniToggleTest, SetFalseMidSlideGoesBackWithoutTheCommand) {
    int runs = 0;
    MiniToggle sw(parent.get(), false, [&](bool) { ++runs; });
    sw.toggle();
    // The toggle drew the first frame, so these four bring it to the fifth, which is index 4 in
    // the table of the slide test.
    for (int i = 0; i < 4; ++i) timers->fire_next();
    const double reached = sw.item(sw.thumb).at.x();
    sw.set(false);
    EXPECT_LT(sw.item(sw.thumb).at.x(), reached);
    EXPECT_GT(sw.dot_colour[0], 97);  // back toward red from frame 4's (97, 65, 59)
    timers->fire_all();
    EXPECT_EQ(sw.item(sw.thumb).at.x(), 3.0);
    EXPECT_EQ(sw.dot_colour, (rgb_triple{255, 1, 86}));
    // The single run is the toggle's own; the reversal through set adds none.
    EXPECT_EQ(runs, 1);
    sw.set(false);
    EXPECT_EQ(timers->pending(), 0u);
}

TEST_F(MiniToggleTest, GlowBlendsAndSizes) {
    EXPECT_EQ(glow_colour(0), (rgb_triple{255, 1, 86}));
    EXPECT_EQ(glow_colour(1), (rgb_triple{15, 98, 45}));
    // Each channel is blended on its own and rounded: halfway, red is 135, green 49.5 becomes 50
    // and blue 65.5 becomes 66.
    EXPECT_EQ(glow_colour(0.5), (rgb_triple{135, 50, 66}));
    EXPECT_EQ(glow_colour(0.25), (rgb_triple{195, 25, 76}));
    EXPECT_EQ(glow_colour(0.75), (rgb_triple{75, 74, 55}));
    // The glow's side is 0.65 of the height, rounded half to even: 19.5 for height 30 becomes 20,
    // and 32.5 for height 50 becomes 32.
    for (const auto& [height, size] : {std::pair{20, 13}, {30, 20}, {40, 26}, {50, 32}}) {
        MiniToggle sw(parent.get(), false, nullptr, 2 * height, height);
        EXPECT_EQ(sw._render_glow({255, 1, 86})->size(), QSize(size, size)) << height;
    }
    MiniToggle sw(parent.get());
    const QImage a = *sw._render_glow({15, 98, 45});
    const QImage b = *sw._render_glow({15, 98, 45});
    // Every call here makes a new image, hence different cache keys, but the same colour gives the
    // same pixels.
    EXPECT_NE(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(a, b);
    EXPECT_LT(launcher::imaging::pixel_at(a, 0, 0).a, 8);
    EXPECT_EQ(launcher::imaging::pixel_at(a, 13, 13), (rgba{255, 255, 255, 255}));
    // Five pixels above the white centre lies the coloured halo; for the running colour its green
    // must outweigh its red.
    const rgba halo = launcher::imaging::pixel_at(a, 13, 8);
    EXPECT_GT(halo.a, 0);
    EXPECT_GT(halo.g, halo.r);
}

TEST_F(MiniToggleTest, Height48AndFallbacks) {
    MiniToggle tall(parent.get(), false, nullptr, 96, 48);
    EXPECT_DOUBLE_EQ(tall.pad, 3.6);
    EXPECT_NEAR(tall.thumb_w, 44.4, 1e-12);
    EXPECT_NEAR(tall.thumb_h, 40.8, 1e-12);
    // The exact sizes stay fractional for placement, while the image is rounded to whole pixels:
    // 44.4 by 40.8 becomes 44 by 41.
    EXPECT_EQ(tall._thumb_img->size(), QSize(44, 41));
    EXPECT_EQ(tall._dot_img->size(), QSize(31, 31));

    launcher_test::without_image_library off;
    for (const auto& [height, radius] : {std::pair{40, 3}, {24, 2}, {48, 4}}) {
        MiniToggle plain(parent.get(), false, nullptr, 2 * height, height);
        EXPECT_EQ(plain.item(plain.track).kind, item_kind::rectangle);
        EXPECT_EQ(plain.item(plain.thumb).kind, item_kind::polygon);
        const canvas_item& dot = plain.item(*plain.dot);
        EXPECT_EQ(dot.kind, item_kind::oval);
        EXPECT_DOUBLE_EQ(dot.box.width(), 2 * radius) << height;
        // The stopped colour (255, 1, 86) written as hex, just as "#0f622d" further down is the
        // running (15, 98, 45).
        EXPECT_EQ(dot.fill, "#ff0156");
    }
    MiniToggle plain(parent.get());
    plain.toggle();
    timers->fire_all();
    // A fallback thumb has no image position to read, so its place is taken from the left side of
    // its polygon.
    EXPECT_DOUBLE_EQ(plain.item(plain.thumb).path.boundingRect().left(), 40.0);
    EXPECT_EQ(plain.item(*plain.dot).fill, "#0f622d");
    shot(&plain, "mini_toggle_fallback_running");
}

class HeartbeatTest : public launcher_test::widget_test {};

TEST_F(HeartbeatTest, WaveTable) {
    // The wave repeats after 150, also for negative positions: 169 gives the value of 19, and -110
    // that of 40.
    const std::vector<std::pair<double, double>> table{
        {13, 0},      {19, -4},  {35, 1},      {38, -29.0 / 3}, {40, -35},  {41, -20}, {43, 10},
        {45, -1},     {47, -12}, {50, -3},     {51, 0},         {72, -9.980}, {73, -9.980}, {85, 0},
        {150 + 19, -4}, {-150 + 40, -35}, {-1, 0}, {14, 0}, {24, 0}};
    // The tolerance covers table entries written with three decimals, such as -9.980.
    for (const auto& [x, offset] : table) EXPECT_NEAR(HeartbeatMonitor::_wave(x), offset, 0.0005) << x;
}

TEST_F(HeartbeatTest, SamplesAndPhase) {
    HeartbeatMonitor monitor(parent.get(), 150, 36);
    const auto pts = monitor._points();
    // One sample per 2 px from 0 to 150 makes 76 points. At an odd width of 151 the last sample
    // stays at 150.
    EXPECT_EQ(pts.size(), 76u);
    EXPECT_EQ(pts.back().x(), 150);
    HeartbeatMonitor odd(parent.get(), 151, 36);
    EXPECT_EQ(odd._points().back().x(), 150);
    launcher::widgets::testing::set_uniform_source([](int, int hi) { return hi; });
    monitor.start();
    // start draws a frame too and each frame adds 3, so 48 more make 49 * 3 = 147; the next one
    // reaches 150 and wraps to 0.
    for (int i = 0; i < 48; ++i) timers->fire_next();
    EXPECT_DOUBLE_EQ(monitor._phase, 147);
    timers->fire_next();
    EXPECT_DOUBLE_EQ(monitor._phase, 0);
    monitor.stop();
    monitor.start();
    EXPECT_DOUBLE_EQ(monitor._phase, 3);  // never reset
}

TEST_F(HeartbeatTest, DelaysFromTheUniformSource) {
    std::vector<std::pair<int, int>> asked;
    int next = 17;
    launcher::widgets::testing::set_uniform_source([&](int lo, int hi) {
        asked.emplace_back(lo, hi);
        return next;
    });
    HeartbeatMonitor monitor(parent.get(), 150, 36);
    monitor.start();
    // Changed between two frames to show that the delay is asked for anew each time and not kept
    // from start.
    next = 21;
    timers->fire_next();
    EXPECT_EQ(timers->delays(), (std::vector<int>{17, 21}));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{17, 21}, {17, 21}}));
}

TEST_F(HeartbeatTest, StartStopChains) {
    HeartbeatMonitor monitor(parent.get(), 150, 36);
    monitor.stop();  // before any start: flat and muted
    EXPECT_EQ(monitor.item(monitor.line).fill, p().TEXT_MUTED);
    EXPECT_EQ(monitor.item(monitor.line).points, (std::vector<QPointF>{{0, 18}, {150, 18}}));
    monitor.start();
    monitor.start();
    EXPECT_EQ(timers->pending(), 1u);
    // A second start must not begin a second chain of frames, which would run the wave at double
    // speed.
    EXPECT_EQ(timers->delays().size(), 1u);
    EXPECT_FALSE(monitor.item(monitor.dot).hidden);
    monitor.stop();
    EXPECT_EQ(timers->pending(), 0u);
    EXPECT_TRUE(monitor.item(monitor.dot).hidden);
    // Calling the frame directly stands for a timer that fires after stop; the line must stay at
    // its two flat points.
    monitor._tick();  // a stray frame while stopped draws and schedules nothing
    EXPECT_EQ(monitor.item(monitor.line).points.size(), 2u);
    EXPECT_EQ(timers->pending(), 0u);
}

TEST_F(HeartbeatTest, Shots) {
    HeartbeatMonitor monitor(parent.get(), 150, 36);
    const QImage stopped = shot(&monitor, "heartbeat_stopped");
    // The flat line at y = 18 is 2 px thick and so covers rows 17 and 18.
    EXPECT_EQ(at(stopped, 75, 17), opaque(p().TEXT_MUTED));
    EXPECT_EQ(at(stopped, 75, 18), opaque(p().TEXT_MUTED));
    EXPECT_EQ(at(stopped, 75, 10), opaque(PARENT_BG));
    monitor.start();
    for (int i = 0; i < 12; ++i) timers->fire_next();
    monitor._phase = 0;
    timers->fire_next();  // draws the frame at phase 0: the tip at (150, 18)
    const QImage running = shot(&monitor, "heartbeat_running");
    EXPECT_EQ(at(running, 149, 18), opaque(p().SUCCESS));
}

}  // namespace
