// Game-styled buttons, the card container, ghost buttons and the double-click binding.
#include <gtest/gtest.h>

#include "rendering/corners_and_pills.hpp"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "rendering/shapes.hpp"
#include "widget_fixture.hpp"
#include "widgets/ark_button.hpp"
#include "rendering/corners_and_pills.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/double_click.hpp"
#include "widgets/ghost_button.hpp"

namespace {

using namespace launcher::widgets;
using launcher_test::opaque;
using launcher_test::PARENT_BG;

class ArkButtonTest : public launcher_test::widget_test {};

// Both sizes add padding to the label and keep a minimum: full is label + 72 but at least 130,
// small is label + 64 but at least 64. A label of 40 gives 112, raised to 130, and 104.
TEST_F(ArkButtonTest, WidthFollowsTheLabelAtBothScales) {
    struct row {
        int label, full, small;
    };
    for (const row& r : {row{0, 130, 64}, row{40, 130, 104}, row{100, 172, 164}}) {
        measure_as([&](const QString&) { return r.label; });
        EXPECT_EQ(ArkButton(parent.get(), "x", nullptr).w, r.full) << r.label;
        EXPECT_EQ(SmallArkButton(parent.get(), "x", nullptr).w, r.small) << r.label;
    }
    // The measure set in the loop refers to a row that no longer exists, so it has to be replaced
    // before another button is built.
    measure_as([](const QString&) { return 40; });
    EXPECT_EQ(ArkButton(parent.get(), "x", nullptr, false, 200).w, 200);
}

TEST_F(ArkButtonTest, PlateBracketsAndLabelOfThe130Button) {
    measure_as([](const QString&) { return 0; });
    ArkButton button(parent.get(), "", nullptr);
    // Path comparison goes element by element, so the expected plate must start at the same corner
    // and run in the same direction as the drawn one.
    QPainterPath plate;
    // The 130x39 button uses pixel coordinates 0 to 129 and 0 to 38, with 10 px cut off each
    // corner. The small one is 64x30 with cuts of 8.
    plate.addPolygon(QPolygonF({{10, 0}, {119, 0}, {129, 10}, {129, 28}, {119, 38}, {10, 38}, {0, 28}, {0, 10}}));
    plate.closeSubpath();
    EXPECT_EQ(button.item(button.body).path, plate);
    EXPECT_EQ(button.item(button.left_edge).points,
              (std::vector<QPointF>{{18, 1}, {10, 1}, {1, 10}, {1, 28}, {10, 37}, {18, 37}}));
    // The mirror image of the left bracket, x becoming 129 - x: 18 turns into 111, 10 into 119 and
    // 1 into 128.
    EXPECT_EQ(button.item(button.right_edge).points,
              (std::vector<QPointF>{{111, 1}, {119, 1}, {128, 10}, {128, 28}, {119, 37}, {111, 37}}));
    EXPECT_EQ(button.item(button.label).at, QPointF(65, 19.5));
    SmallArkButton compact(parent.get(), "", nullptr);
    QPainterPath small_plate;
    small_plate.addPolygon(QPolygonF({{8, 0}, {55, 0}, {63, 8}, {63, 21}, {55, 29}, {8, 29}, {0, 21}, {0, 8}}));
    small_plate.closeSubpath();
    EXPECT_EQ(compact.item(compact.body).path, small_plate);
}

// Unlike the rounded and ghost buttons, this one runs its command on the release. A press on the
// button arms it, and neither a leave nor a release far outside disarms it.
TEST_F(ArkButtonTest, ReleaseAfterAPressOnTheButtonRunsOnce) {
    int runs = 0;
    ArkButton button(parent.get(), "تأكيد", [&] { ++runs; });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(runs, 0);
    leave(&button);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(900, 900));
    EXPECT_EQ(runs, 1);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));  // no press before it
    EXPECT_EQ(runs, 1);
    // Replacing the command on a live button takes effect at the next click, which brings the
    // count from 1 to 11.
    button.command = [&] { runs += 10; };  // read at each click
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(runs, 11);
}

TEST_F(ArkButtonTest, LooksAndShots) {
    ArkButton button(parent.get(), "تشغيل البوت", nullptr);
    const auto& c = button.colors;
    EXPECT_EQ(c.fill, p().ARK_ACTION_FILL);
    const QImage rest = shot(&button, "ark_button");
    EXPECT_EQ(at(rest, 0, 0), opaque(PARENT_BG));
    // Row 5 at mid width lies on the plate above the label, while (1, 19) is on the upright part
    // of the left bracket.
    EXPECT_EQ(at(rest, button.w / 2, 5), opaque(c.fill));
    EXPECT_EQ(at(rest, 1, 19), opaque(c.edge));
    enter(&button);
    EXPECT_EQ(at(shot(&button, "ark_button_hover"), button.w / 2, 5), opaque(c.hover));
    // Hovering recolours the plate alone; the brackets keep their edge colour.
    EXPECT_EQ(button.item(button.left_edge).fill, c.edge);
    leave(&button);
    EXPECT_EQ(button.item(button.body).fill, c.fill);
    ArkButton danger(parent.get(), "حذف", nullptr, true);
    EXPECT_EQ(danger.colors.edge, "#FF3B5C");
    shot(&danger, "ark_button_danger");
    SmallArkButton compact(parent.get(), "إيقاف", nullptr, false, "#010203");
    // The cut corner lies outside the plate, so it shows the button's background: here the colour
    // passed in, in the first shot the parent's.
    EXPECT_EQ(at(shot(&compact, "small_ark_button"), 0, 0), opaque("#010203"));
}

TEST_F(ArkButtonTest, ProxyUpdatesOneItemFromFgAndText) {
    ArkButton button(parent.get(), "x", nullptr);
    const CanvasItemProxy text(&button, button.label);
    // Compared as a difference, because building the button may already have counted updates.
    const int before = button.item_updates();
    text.config(std::nullopt, std::nullopt);
    EXPECT_EQ(button.item_updates(), before);
    text.configure("#ff0000", QString("متصل"));
    // Colour and text set together count as one update of the item, and a call with neither counts
    // as none.
    EXPECT_EQ(button.item_updates(), before + 1);
    EXPECT_EQ(button.item(button.label).fill, "#ff0000");
    EXPECT_EQ(button.item(button.label).text, "متصل");
    CanvasItemProxy(&button, button.body).config("#00ff00");
    EXPECT_EQ(button.item(button.body).fill, "#00ff00");
}

class CardTest : public launcher_test::widget_test {};

TEST_F(CardTest, RoundedCornersAndBorderStripsFollowTheSize) {
    // Content inside margins, content that fills the card edge to edge, and content added
    // after the card is shown: the corners and the border stay on top of all of it.
    enum class fill { inside_margins, edge_to_edge, added_after_show };
    for (const fill kind : {fill::inside_margins, fill::edge_to_edge, fill::added_after_show}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Card card(parent.get());
        auto* layout = new QVBoxLayout(&card);
        auto* content = new QLabel("محتوى");
        if (kind != fill::inside_margins) {
            layout->setContentsMargins(0, 0, 0, 0);
            // A label normally leaves its background unpainted; this makes it fill its area with
            // the magenta set below, which would show wherever a corner or border strip was
            // covered.
            content->setAutoFillBackground(true);
            QPalette colours = content->palette();
            colours.setColor(QPalette::Window, QColor("#FF00FF"));
            content->setPalette(colours);
        }
        if (kind != fill::added_after_show) layout->addWidget(content);
        const QSize hint = card.sizeHint();
        card.resize(300, 200);
        parent->show();
        card.show();
        if (kind == fill::added_after_show) {
            layout->addWidget(content);
            // Adding to a layout posts events, and these have to run before the shots can show the
            // new content in place.
            QApplication::processEvents();
        } else {
            EXPECT_EQ(card.sizeHint(), hint);  // the overlays lie outside the layout
        }
        // The second size is both wider and lower, so corners or strips left at their first
        // position would show.
        for (const QSize size : {QSize(300, 200), QSize(420, 150)}) {
            card.resize(size);
            const QImage image = shot(&card, "card_" + std::to_string(static_cast<int>(kind)) + "_" +
                                                 std::to_string(size.width()));
            const int W = size.width(), H = size.height();
            for (const auto& [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}})
                EXPECT_EQ(at(image, x, y), opaque(p().BG_MAIN)) << x << "," << y;
            // The first and last 12 pixels of each side are left out, since the border curves
            // there.
            for (int x = 12; x <= W - 13; ++x) {
                EXPECT_EQ(at(image, x, 0), opaque(p().BORDER)) << x;
                EXPECT_EQ(at(image, x, H - 1), opaque(p().BORDER)) << x;
            }
            for (int y = 12; y <= H - 13; ++y) {
                EXPECT_EQ(at(image, 0, y), opaque(p().BORDER)) << y;
                EXPECT_EQ(at(image, W - 1, y), opaque(p().BORDER)) << y;
            }
            // Just inside the top border: the card's own colour, or the content that fills it.
            EXPECT_EQ(at(image, W / 2, 1), kind == fill::inside_margins ? opaque(p().BG_CARD) : opaque("#FF00FF"));
        }
    }
}

TEST_F(CardTest, PlainWithoutTheImageLibrary) {
    // The corner cache keeps the answer for its colours for the run: other tests' cards are
    // forgotten, and these colours' answer is forgotten again for the tests after this one.
    launcher::testing::unsettle_theme();
    launcher::settle_theme("dark");
    launcher::testing::forget_card_corners();
    launcher_test::without_image_library off;
    // Locals are destroyed in reverse order, so the cache is cleared after the card is gone, and
    // also when a check ends the test early.
    struct forget_after {
        ~forget_after() { launcher::testing::forget_card_corners(); }
    } forget;
    Card card(parent.get());
    EXPECT_FALSE(card.rounded());
    // Without rounded corners the card makes no overlay widgets, so a bare card has no children.
    EXPECT_TRUE(card.children().isEmpty());
}

class GhostButtonTest : public launcher_test::widget_test {};

// The width is the label plus 26, with a minimum: 60 + 26 = 86 exceeds 50, while 12 + 26 = 38 is
// raised to 50. ghost_button takes its minimum in units of 7 px, so 13 units are 91.
TEST_F(GhostButtonTest, WidthsAndMinimums) {
    measure_as([](const QString& text) { return 6 * static_cast<int>(text.size()); });
    EXPECT_EQ(GhostButton(parent.get(), "", nullptr).w, 26);
    EXPECT_EQ(GhostButton(parent.get(), "abcdefghij", nullptr, {"Segoe UI", 10}, "", 50).w, 86);
    EXPECT_EQ(GhostButton(parent.get(), "ab", nullptr, {"Segoe UI", 10}, "", 50).w, 50);
    for (const auto& [units, minimum] : {std::pair{4, 28}, {13, 91}, {16, 112}}) {
        // The pointer returned is owned here although the button also has a parent. It is deleted
        // first, which removes it from the parent's list.
        std::unique_ptr<GhostButton> button(ghost_button(parent.get(), "", nullptr, units));
        EXPECT_EQ(button->w, minimum);
        EXPECT_EQ(button->h, 30);
    }
}

TEST_F(GhostButtonTest, PressOnACornerRunsAndHoverLooks) {
    int runs = 0;
    std::unique_ptr<GhostButton> button(ghost_button(parent.get(), "تحديث", [&] { ++runs; }, 13, {"Segoe UI", 10}, ""));
    EXPECT_EQ(button->bg_color, PARENT_BG);
    // The corner pixel shows the parent's colour, yet a press there counts: the whole rectangle
    // takes the click, not just the rounded shape.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(runs, 1);
    leave(button.get());  // without an enter: the rest colours
    EXPECT_EQ(button->item(button->rect).outline, p().BORDER);
    const QImage rest = shot(button.get(), "ghost_button");
    EXPECT_EQ(at(rest, 0, 0), opaque(PARENT_BG));
    // Column 1 at mid height is on the outline, which turns from the border colour to the accent
    // colour on hover.
    EXPECT_EQ(at(rest, 1, 15), opaque(p().BORDER));
    enter(button.get());
    EXPECT_EQ(button->item(button->rect).fill, p().BG_CARD_HOVER);
    EXPECT_EQ(button->item(button->label).fill, p().TEXT_PRIMARY);
    EXPECT_EQ(at(shot(button.get(), "ghost_button_hover"), 1, 15), opaque(p().ACCENT));
}

class DoubleClickTest : public launcher_test::widget_test {
protected:
    // Sent straight to the target without a search for the widget under the pointer, so each test
    // decides which widget gets the event first.
    static void double_click(QWidget* target, QPointF pos) {
        QMouseEvent event(QEvent::MouseButtonDblClick, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(DoubleClickTest, OncePerWidgetNoneOnALaterChild) {
    QWidget card(parent.get());
    card.resize(200, 100);
    auto* title = new QLabel("غرفة 1", &card);
    title->setGeometry(10, 10, 80, 20);
    auto* badge = new QWidget(&card);
    badge->setGeometry(100, 10, 50, 50);
    auto* dot = new QLabel("•", badge);
    dot->setGeometry(5, 5, 10, 10);
    int calls = 0;
    // Covers the card and the children it has at this moment, nested ones too, such as the dot
    // inside the badge.
    bind_double_click(&card, [&] { ++calls; });
    bind_double_click(&card, [&] { ++calls; });  // replaces, never adds
    parent->show();
    card.show();
    double_click(title, {5, 5});
    double_click(dot, {2, 2});
    double_click(badge, {40, 40});
    double_click(&card, {180, 90});
    // Four targets, one call each. Qt offers an unaccepted mouse event to the parent next, so a
    // double click on the title must not count again at the card.
    EXPECT_EQ(calls, 4);
    auto* later = new QLabel("جديد", &card);
    later->setGeometry(10, 60, 60, 20);
    later->show();
    // This label was added after the binding. Its event can still travel up to the card, and even
    // then the count must stay at 4.
    double_click(later, {5, 5});
    EXPECT_EQ(calls, 4);
}

}  // namespace
