// The scrollbar, its glue to scroll areas and the wheel binding.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "rendering/shapes.hpp"
#include "widget_fixture.hpp"
#include "widgets/scrollbar.hpp"

namespace {

using namespace launcher::widgets;
using launcher_test::opaque;
using launcher_test::PARENT_BG;

// Builds bars on the shared parent widget and feeds spans, presses and drags straight to their
// methods, so the geometry can be checked without a scroll area.
class ScrollbarTest : public launcher_test::widget_test {
protected:
    // A bar of the given height with every "moveto" recorded.
    std::unique_ptr<DiscordScrollbar> bar(int height, bool with_command = true) {
        auto b = std::make_unique<DiscordScrollbar>(parent.get());
        // With a command, each call lands in moves in call order. Without one the member is left
        // unset, which is the state the idle bar in PressAndDrag needs.
        if (with_command) b->command = [this](const std::string& action, double f) { moves.emplace_back(action, f); };
        b->resize(10, height);
        parent->show();
        b->show();
        return b;
    }
    // Reads through the optional thumb, so call it only after a set() that left one.
    static QRectF thumb_box(const DiscordScrollbar& b) { return b.item(*b.thumb).path.boundingRect(); }
    std::vector<std::pair<std::string, double>> moves;
};

// A span that covers practically everything has no thumb. The rows put the limit between 0.998,
// which still shows one, and 0.9995, which does not.
TEST_F(ScrollbarTest, ThumbShownByTheSpan) {
    auto b = bar(256);
    struct row {
        double lo, hi;
        bool thumb;
    };
    for (const row& r : {row{0, 1, false}, row{0, 0.9995, false}, row{0, 0.998, true}, row{0.25, 1, true}}) {
        b->set(r.lo, r.hi);
        EXPECT_EQ(b->thumb.has_value(), r.thumb) << r.lo << "-" << r.hi;
    }
    // The last row left a thumb, so this also shows that a full span takes an existing one away,
    // here through the string overload.
    b->set(QString("0.0"), QString("1.0"));
    EXPECT_FALSE(b->thumb);
    b->set(0.25, 1.0);
    // The thumb is inset by 2 px at both ends: 0.25 * 256 = 64 gives a top of 66, and 1.0 * 256
    // gives a bottom of 254.
    EXPECT_DOUBLE_EQ(thumb_box(*b).top(), 0.25 * 256 + 2);
    EXPECT_DOUBLE_EQ(thumb_box(*b).bottom(), 256 - 2);
    // One pixel of height leaves no room for a thumb, even for a span that would otherwise show
    // one.
    auto flat = bar(1);
    flat->set(0.2, 0.4);
    EXPECT_FALSE(flat->thumb);
}

TEST_F(ScrollbarTest, ShortThumbWidensAboutItsMiddleAndIsCutAtTheEnds) {
    auto b = bar(256);
    b->set(0.5, 0.5625);
    // 0.5 to 0.5625 of 256 is 128 to 144, only 16 px. It grows to 24 px about its middle 136,
    // giving 124 to 148, and the 2 px inset comes off after that.
    EXPECT_EQ(b->item(*b->thumb).path, launcher::round_rect(2, 124 + 2, 8, 148 - 2, 3));
    const QImage rest = shot(b.get(), "scrollbar_256");
    EXPECT_EQ(at(rest, 5, 136), opaque(p().SCROLLBAR_THUMB));
    // y 120 lies above the thumb's top of 126, so the parent's background has to show through the
    // bar there.
    EXPECT_EQ(at(rest, 5, 120), opaque(PARENT_BG));
    enter(b.get());
    EXPECT_EQ(at(shot(b.get(), "scrollbar_256_hover"), 5, 136), opaque(p().SCROLLBAR_THUMB_HOVER));
    b->set(0.5, 0.5625);  // every redraw starts in the rest colour
    EXPECT_EQ(b->item(*b->thumb).fill, p().SCROLLBAR_THUMB);
    leave(b.get());
    auto tall = bar(400);
    // 0 to 4 px has its middle at 2 and widens to -10 to 14. The part above the bar is cut off,
    // not pushed down, so the thumb ends up shorter than 24 px.
    tall->set(0.0, 0.01);
    EXPECT_EQ(tall->item(*tall->thumb).path, launcher::round_rect(2, 2, 8, 14 - 2, 3));
    auto h200 = bar(200);
    h200->set(0.5, 0.55);
    EXPECT_EQ(h200->item(*h200->thumb).path, launcher::round_rect(2, 95, 8, 115, 3));
    // The same cut at the lower end: 190 to 200 widens to 183 to 207, is cut at 200, and the inset
    // leaves 185 to 198.
    h200->set(0.95, 1.0);
    EXPECT_EQ(h200->item(*h200->thumb).path, launcher::round_rect(2, 185, 8, 198, 3));
}

TEST_F(ScrollbarTest, SetTakesOnlyFiniteNumbers) {
    auto b = bar(200);
    b->set(QString(" 0.25 "), QString("0.5"));
    EXPECT_DOUBLE_EQ(b->_lo, 0.25);
    // The pair "0.1" and "nan" has a good first number, so a set() that stored lo before checking
    // hi would show up in the _lo check below.
    for (const auto& [lo, hi] : {std::pair{"abc", "0.5"}, {"0.1", "nan"}, {"inf", "1"}, {"", "1"}})
        EXPECT_THROW(b->set(QString(lo), QString(hi)), std::invalid_argument) << lo << " " << hi;
    EXPECT_THROW(b->set(0.1, std::numeric_limits<double>::infinity()), std::invalid_argument);
    // A refused set() leaves the former span whole.
    EXPECT_DOUBLE_EQ(b->_lo, 0.25);
    EXPECT_DOUBLE_EQ(b->_hi, 0.5);
    leave(b.get());  // no thumb: nothing happens
}

TEST_F(ScrollbarTest, PressAndDrag) {
    auto b = bar(200);
    struct press_case {
        double lo, hi, y;
        std::optional<double> moveto;
    };
    // A press outside the span centres it on the pointer and keeps it within 0 to 1 - span: y 200
    // of 200 gives 1 - 0.1 = 0.9, held at 0.8. A press on the span, its upper edge at y 100
    // included, moves nothing. The last case shows that the span counts and not the widened thumb:
    // y 96 is inside the drawn 95 to 115 but above 100, so it jumps to 0.48 - 0.025 = 0.455.
    for (const press_case& c : {press_case{0, 0.2, 200, 0.8}, press_case{0.5, 0.7, 0, 0.0},
                                press_case{0.5, 0.7, 120, std::nullopt}, press_case{0.5, 0.7, 100, std::nullopt},
                                press_case{0.5, 0.55, 96, 0.455}}) {
        moves.clear();
        b->set(c.lo, c.hi);
        b->_on_press(c.y);
        if (c.moveto) {
            ASSERT_EQ(moves.size(), 1u) << c.y;
            EXPECT_EQ(moves[0].first, "moveto");
            EXPECT_NEAR(moves[0].second, *c.moveto, 1e-12) << c.y;
        } else {
            EXPECT_TRUE(moves.empty()) << c.y;
        }
        // The anchor is set whether or not the press caused a jump, since a drag may follow
        // either.
        EXPECT_EQ(b->_drag_start_y, c.y);
    }
    // Drags measure from the press.
    b->set(0.1, 0.4);
    // 40 / 200 = 0.2 lies inside the span, so there is no jump and the drag starts from lo = 0.1.
    b->_on_press(40);
    moves.clear();
    b->_on_drag(90);
    // Both drags count from the press at 40, not from each other: 0.1 + 50 / 200 = 0.35, then a
    // far overshoot held at 1 - 0.3 = 0.7.
    b->_on_drag(5000);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_NEAR(moves[0].second, 0.35, 1e-12);
    EXPECT_NEAR(moves[1].second, 0.7, 1e-12);
    // With a full span the highest position is 1 - 1 = 0, so the drag is still reported, but as
    // 0.0.
    b->set(0, 1);
    moves.clear();
    b->_on_drag(150);
    EXPECT_EQ(moves, (std::vector<std::pair<std::string, double>>{{"moveto", 0.0}}));
    // Without a command nothing moves; the press still anchors.
    auto idle = bar(200, false);
    idle->set(0.1, 0.3);
    idle->_on_press(150);
    idle->_on_drag(190);
    // Still 150 after the drag to 190: dragging does not move the anchor.
    EXPECT_EQ(idle->_drag_start_y, 150);
    // Without height nothing moves either.
    auto flat = bar(0);
    // This bar has a command, so the empty moves come from the zero height, by which a pixel
    // position could not be divided.
    flat->set(0.1, 0.3);
    moves.clear();
    flat->_on_press(5);
    flat->_on_drag(9);
    EXPECT_TRUE(moves.empty());
}

// A 200 px high scroll area over 1000 px of labels, its own bars hidden, with the bar beside.
class ScrolledArea : public launcher_test::widget_test {
protected:
    // The base goes first because it provides parent. The label sits in inner, and inner in
    // content, to give the wheel tests three levels of nesting. setWidget() hands content to the
    // area, and parent owns the area and the bar, so nothing is deleted here.
    void SetUp() override {
        widget_test::SetUp();
        area = new QScrollArea(parent.get());
        area->setFrameShape(QFrame::NoFrame);
        content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(10, 10, 10, 10);
        inner = new QWidget(content);
        label = new QLabel("سطر", inner);
        rows->addWidget(inner);
        content->setFixedSize(180, 1000);
        area->setWidget(content);
        area->setGeometry(0, 0, 200, 200);
        bar = new DiscordScrollbar(parent.get());
        bar->setGeometry(200, 0, 10, 200);
        attach_scrollbar(area, bar);
        parent->resize(210, 200);
        parent->show();
        // Lets the pending layout work run, so that the page step and the maximum are settled
        // before a test reads them.
        QApplication::processEvents();
    }
    QScrollBar* scroll() const { return area->verticalScrollBar(); }
    // One wheel unit is a tenth of the visible page: 200 / 10 = 20 px.
    int unit() const { return scroll()->pageStep() / 10; }
    // Sends the event to target itself, whatever lies under pos. Every event gets a new timestamp,
    // so two equal notches remain two separate events.
    void wheel(QWidget* target, int delta, QPointF pos = {5, 5}) {
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(++stamp);
        QApplication::sendEvent(target, &event);
    }
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;
    QWidget* inner = nullptr;
    QLabel* label = nullptr;
    DiscordScrollbar* bar = nullptr;
    quint64 stamp = 1000;
};

TEST_F(ScrolledArea, RangeReportsAndMoveTo) {
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ASSERT_EQ(scroll()->pageStep(), 200);
    ASSERT_EQ(scroll()->maximum(), 800);
    EXPECT_DOUBLE_EQ(bar->_lo, 0.0);
    // The span is value / 1000 to (value + page) / 1000, where 1000 is maximum plus page: 200 /
    // 1000 at the top.
    EXPECT_DOUBLE_EQ(bar->_hi, 0.2);
    scroll()->setValue(400);
    EXPECT_DOUBLE_EQ(bar->_lo, 0.4);
    EXPECT_DOUBLE_EQ(bar->_hi, 0.6);
    // Calls the command that attach_scrollbar() installed. The area moves to 0.25 * 1000, and the
    // bar's span follows from the area's own report.
    bar->command("moveto", 0.25);
    EXPECT_EQ(scroll()->value(), 250);
    EXPECT_DOUBLE_EQ(bar->_lo, 0.25);
    shot(parent.get(), "scrolled_area");
}

TEST_F(ScrolledArea, TrackPressThenDragMovesOnFromTheJump) {
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 190));
    EXPECT_EQ(scroll()->value(), 800);  // centred on 0.95, held at the end
    // The drag anchor is the span after the jump. From the 0.0 before the press, the drag 40 px
    // upward would end at 0.
    EXPECT_DOUBLE_EQ(bar->_drag_start_lo, 0.8);
    // In Qt a move event names no button of its own; the held one is in the buttons argument.
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, 150), bar->mapToGlobal(QPointF(5, 150)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &drag);
    EXPECT_EQ(scroll()->value(), 600);  // 0.8 - 40 / 200
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 150));
}

TEST_F(ScrolledArea, WheelByWholeNotches) {
    bind_mousewheel_scroll(area, content);
    ASSERT_EQ(unit(), 20);
    // Far enough from 0 and 800 that no row is cut short by an end of the range.
    scroll()->setValue(400);
    struct row {
        int delta, units;
    };
    for (const row& r : {row{120, -1}, row{-120, 1}, row{240, -2}, row{-360, 3}, row{0, 0}}) {
        const int before = scroll()->value();
        wheel(label, r.delta);
        EXPECT_EQ(scroll()->value() - before, r.units * unit()) << r.delta;
    }
}

TEST_F(ScrolledArea, PartialDeltasAddUp) {
    bind_mousewheel_scroll(area, content);
    scroll()->setValue(400);
    // 7 * 15 = 105 stays below the 120 of a whole notch and is only kept.
    for (int i = 0; i < 7; ++i) wheel(label, -15);
    EXPECT_EQ(scroll()->value(), 400);
    wheel(label, -15);
    EXPECT_EQ(scroll()->value(), 420);  // eight of them: one unit toward the end
    for (int i = 0; i < 8; ++i) wheel(label, 15);
    EXPECT_EQ(scroll()->value(), 400);
    wheel(label, 60);
    EXPECT_EQ(scroll()->value(), 400);
    // Were the +60 still counted, the sum would be -60 and nothing would move.
    wheel(label, -120);  // the other sign drops the +60
    EXPECT_EQ(scroll()->value(), 420);
    wheel(label, 60);
    // 60 + 120 = 180 makes one unit and leaves 60, which the next 60 completes.
    wheel(label, 120);  // a whole notch right after a partial one is still one unit
    EXPECT_EQ(scroll()->value(), 400);
    wheel(label, 60);
    EXPECT_EQ(scroll()->value(), 380);  // with the kept 60
}

TEST_F(ScrolledArea, OneNotchScrollsOnceAfterTwoBindsAndThroughNestedWidgets) {
    bind_mousewheel_scroll(area, content);
    // The second bind must not add a second reaction: 40 px for one notch would fail below.
    bind_mousewheel_scroll(area, content);
    scroll()->setValue(400);
    wheel(label, -120);
    EXPECT_EQ(scroll()->value(), 420);
    wheel(inner, -120, QPointF(150, 150));
    EXPECT_EQ(scroll()->value(), 440);
    wheel(content, -120, QPointF(3, 900));  // in the margin, where no child covers the content
    EXPECT_EQ(scroll()->value(), 460);
}

TEST_F(ScrolledArea, LaterWidgetsAndTheCanvasStayUnbound) {
    bind_mousewheel_scroll(area, content);
    auto* later = new QLabel("جديد", content);
    later->setGeometry(100, 600, 60, 20);
    later->show();
    scroll()->setValue(400);
    // The binding reaches the widgets that exist when it is made. This label came later, and its
    // wheel scrolls nothing even though its parent is bound.
    wheel(later, -120);
    EXPECT_EQ(scroll()->value(), 400);
    // With content given the area itself is not bound, and its own wheel scrolling is off.
    wheel(area->viewport(), -120, QPointF(195, 100));
    EXPECT_EQ(scroll()->value(), 400);
    // Bound on the area itself, the whole tree scrolls.
    bind_mousewheel_scroll(area);
    // The new bind walks the tree as it is now, the later label included, and one notch is again
    // one unit.
    wheel(later, -120);
    EXPECT_EQ(scroll()->value(), 420);
}

}  // namespace
