// The step-by-step guide: fixed size, scrolling inside, closed by its button or Escape.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "dialogs/guide_dialog.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/wrapped_label.hpp"
#include "platform/fake.hpp"
#include "widget_fixture.hpp"
#include "widgets/scrollbar.hpp"

namespace {

using namespace launcher::dialogs;

class GuideDialogTest : public launcher_test::widget_test {
protected:
    void SetUp() override {
        widget_test::SetUp();
        platform::fake::install();
        parent->show();
    }
    // Carries out the pending deletions now; until then a closed guide would still be reachable
    // through its QPointer.
    static void deliver_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Gives n identical pairs of title and description. Only the description holds the Latin
    // address, which lets a test find its label by text.
    static std::vector<std::pair<QString, QString>> steps(int n) {
        std::vector<std::pair<QString, QString>> out;
        for (int i = 1; i <= n; ++i)
            out.emplace_back(QStringLiteral("افتح بوابة المطورين"),
                             QStringLiteral("اذهب إلى ") + launcher::ltr_run("discord.com/developers") +
                                 QStringLiteral(" واضغط على زر إنشاء تطبيق جديد ثم اختر اسماً للبوت واحفظ التغييرات."));
        return out;
    }
};

TEST_F(GuideDialogTest, NoStepsStill560Square) {
    QPointer<GuideDialog> dialog = new GuideDialog(parent.get(), "دليل", "🔗 دليل ديسكورد", {});
    EXPECT_EQ(dialog->size(), QSize(560, 560));
    EXPECT_TRUE(dialog->isModal());
    // With nothing to scroll, the bar has no thumb.
    EXPECT_FALSE(dialog->scrollbar->thumb);
    shot(dialog, "guide_empty");
    QTest::mousePress(dialog->close_button, Qt::LeftButton, {}, QPoint(10, 10));
    deliver_deletions();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(GuideDialogTest, TwelveStepsScrollInside) {
    QPointer<GuideDialog> dialog = new GuideDialog(parent.get(), "دليل", "🔗 دليل ديسكورد", steps(12));
    // Layout requests are posted events, so the scroll range can be relied on only after they have
    // run.
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(560, 560));
    QScrollBar* view = dialog->canvas->verticalScrollBar();
    // Stops here if the content fits, since the wheel checks below would then have nothing to
    // move.
    ASSERT_GT(view->maximum(), 0);
    EXPECT_TRUE(dialog->scrollbar->thumb);
    shot(dialog, "guide_12_steps");
    // The steps wrap inside the view: nothing to scroll sideways.
    EXPECT_LE(dialog->wrap->minimumSizeHint().width(), dialog->canvas->viewport()->width());
    EXPECT_FALSE(dialog->canvas->horizontalScrollBar()->isVisible());
    // The wheel is sent to a label inside the content, not to the view itself, so this covers the
    // pointer resting on a step's text.
    QLabel* some_title = dialog->wrap->findChildren<QLabel*>().front();
    // An angle of -120 is one notch of an ordinary wheel towards the user, which scrolls down. The
    // position is given both in the label's coordinates and on the screen.
    QWheelEvent wheel(QPointF(2, 2), some_title->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(some_title, &wheel);
    EXPECT_GT(view->value(), 0);
    EXPECT_GT(dialog->scrollbar->_lo, 0.0);
    QTest::keyClick(dialog, Qt::Key_Escape);
    deliver_deletions();
    EXPECT_TRUE(dialog.isNull());
}

// A description wider than 410 px wraps at 410 px: as many lines as the text needs at that width.
TEST_F(GuideDialogTest, ALongDescriptionWrapsAt410Pixels) {
    QPointer<GuideDialog> dialog = new GuideDialog(parent.get(), "دليل", "🔗 دليل ديسكورد", steps(1));
    QApplication::processEvents();
    QLabel* description = nullptr;
    for (auto* l : dialog->wrap->findChildren<QLabel*>()) {
        if (l->text().contains("discord.com")) description = l;
    }
    // The description is found by its address; without it the following lines would use a null
    // pointer.
    ASSERT_NE(description, nullptr);
    const QFontMetrics metrics(description->font());
    // A precondition of the test: on one line the text is wider than 410 px, so a label that fits
    // must have wrapped it.
    ASSERT_GT(metrics.horizontalAdvance(description->text()), 410);
    EXPECT_TRUE(description->wordWrap());
    // Broken at 410 px; the label itself is a few pixels wider so no right-to-left line is clipped.
    EXPECT_LE(description->width(), 410 + launcher::widgets::WrappedLabel::SLACK + 2 * description->margin());
    // Turns a height into a number of lines. The first line takes the font height and each further
    // one a line spacing; the added half spacing rounds to the nearest line. With a height of 16
    // and a spacing of 20, 56 px gives 1 + (56 - 16 + 10) / 20 = 3 in whole numbers.
    const auto lines = [&](int height) { return 1 + (height - metrics.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing(); };
    // The 10000 px are only room to grow; the returned rectangle is as tall as the wrapped text.
    const int lines_at_410 =
        lines(metrics.boundingRect(QRect(0, 0, 410, 10000), Qt::TextWordWrap, description->text()).height());
    EXPECT_GE(lines_at_410, 2);
    // Lines are compared rather than pixels, so a few pixels of difference in height do not
    // matter.
    EXPECT_EQ(lines(description->contentsRect().height()), lines_at_410);
    dialog->close();
    deliver_deletions();
}

TEST_F(GuideDialogTest, TwoDigitBadges) {
    // Ten steps are the fewest that bring a number of two digits.
    QPointer<GuideDialog> dialog = new GuideDialog(parent.get(), "دليل", "دليل", steps(10));
    const auto badges = dialog->wrap->findChildren<launcher::widgets::Canvas*>();
    // One canvas per step, so the last canvas belongs to step 10.
    ASSERT_EQ(badges.size(), 10u);
    // The number is the item drawn last on the badge, above whatever lies under it.
    const auto& last = badges.back()->item(badges.back()->item_ids().back());
    EXPECT_EQ(last.text, "10");
    // The second digit does not make the badge grow.
    EXPECT_EQ(badges.back()->size(), QSize(22, 22));
    delete dialog;
}

}  // namespace
