// The game-styled dialog and the confirmation and choice dialogs built on it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <QtTest/QTest>

#include "dialogs/confirm_dialogs.hpp"
#include "platform/fake.hpp"
#include "utilities/window_placement.hpp"
#include "widget_fixture.hpp"
#include "widgets/ark_button.hpp"
#include "widgets/wrapped_label.hpp"

namespace {

using namespace launcher::dialogs;
using launcher::widgets::ArkButton;

// Gives each test a shown parent at a fixed place and size, so a dialog's centred position can be
// worked out, and a fake platform whose recorded window calls a test can read back.
class DialogTest : public launcher_test::widget_test {
protected:
    void SetUp() override {
        widget_test::SetUp();
        platform::fake::install();
        parent->setGeometry(100, 80, 900, 700);
        parent->show();
    }
    // deleteLater only posts an event, and these tests run no event loop of their own to handle
    // it. A null receiver means the pending deletions of all objects are carried out here.
    static void deliver_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 10)); }
};

TEST_F(DialogTest, NarrowContentIs440WideAndContentPlus80High) {
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(parent.get(), "حذف المحطة", "هل أنت متأكد؟");
    EXPECT_EQ(dialog->width(), 440);
    // The 80 is the card's margins above and below the body together. The body is also centred
    // across: its left edge plus half its width must come to 220, half of 440.
    EXPECT_EQ(dialog->height(), dialog->body->height() + 80);
    EXPECT_EQ(dialog->body->y(), ArkDialog::PAD);
    EXPECT_EQ(dialog->body->x() + dialog->body->width() / 2, 220);
    ASSERT_EQ(dialog->button_widgets.size(), 2u);
    QWidget* confirm = dialog->button_widgets[0];
    QWidget* cancel = dialog->button_widgets[1];
    // Button 0 is confirm and stands on the right, so the gap runs from cancel's right edge to
    // confirm's left edge. With cancel at x 100 and 90 wide, confirm would start at 206.
    EXPECT_EQ(confirm->x() - (cancel->x() + cancel->width()), 16);  // right to left, 16 px apart
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    // See-through outside the card, solid on it.
    EXPECT_FALSE(dialog->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog->mask().contains(QPoint(220, dialog->height() / 2)));
    const QRect client = parent->geometry();
    const auto at = launcher::centred_position(client.x(), client.y(), 900, 700, 440, dialog->height());
    EXPECT_EQ(dialog->pos(), QPoint(at.x, at.y));
    const QImage image = shot(dialog, "dialog_confirm");
    EXPECT_EQ(widget_test::at(image, 0, 0), launcher_test::opaque(p().ARK_HUD_OUTSIDE));
    delete dialog;
}

TEST_F(DialogTest, LongTitleWidensAndLongMessageWraps) {
    // Five characters repeated 60 times give 300, far more than one line of the message column
    // holds.
    const QString long_message(QString("كلمة ").repeated(60));
    QPointer<ArkDialog> wrapped = new ArkDialog(parent.get(), "عنوان", long_message, {}, [] {});
    // A wrapped message fixes the width: 380 for the text column, the label's own slack, and 80
    // for the margins on both sides.
    EXPECT_EQ(wrapped->width(), 380 + launcher::widgets::WrappedLabel::SLACK + 80);
    EXPECT_GT(wrapped->height(), 200);
    shot(wrapped, "dialog_wrapped");
    delete wrapped;
    const QString long_title(QString("عنوان طويل جدا ").repeated(5));
    QPointer<ArkDialog> wide = new ArkDialog(parent.get(), long_title, "نص", {}, [] {});
    // 460 is the 380 column plus the 80 of margins, so passing it shows that the title widens the
    // card instead of wrapping like the message.
    EXPECT_GT(wide->width(), 460);
    delete wide;
}

TEST_F(DialogTest, ConfirmClosingTable) {
    enum class how { confirm_click, return_key, cancel_click, escape, close, parent_gone };
    struct row {
        how way;
        bool answer;
    };
    for (const row& r : {row{how::confirm_click, true}, row{how::return_key, true}, row{how::cancel_click, false},
                         row{how::escape, false}, row{how::close, false}, row{how::parent_gone, false}}) {
        // Each row gets its own owner because the last one destroys it.
        auto owner = std::make_unique<QWidget>();
        owner->show();
        // Starts as true so that the constructor's reset to false can be seen. The pointer is
        // shared, so the answer can still be read once the dialog has been deleted.
        auto answer = std::make_shared<bool>(true);
        QPointer<ConfirmDialog> dialog = new ConfirmDialog(owner.get(), "t", "m", "نعم", "إلغاء", false, answer);
        EXPECT_FALSE(*answer);  // no answer from the start
        switch (r.way) {
            case how::confirm_click: click(dialog->button_widgets[0]); break;
            case how::return_key: QTest::keyClick(dialog, Qt::Key_Return); break;
            case how::cancel_click: click(dialog->button_widgets[1]); break;
            case how::escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
            case how::close: dialog->close(); break;
            // Qt deletes children with their parent, so here the dialog goes without a click, a
            // key or a close, and the answer must stay at false.
            case how::parent_gone: owner.reset(); break;
        }
        deliver_deletions();
        // The streamed number is the position in the enum, so a failure that prints 3 is the
        // escape row.
        EXPECT_TRUE(dialog.isNull()) << static_cast<int>(r.way);
        EXPECT_EQ(*answer, r.answer) << static_cast<int>(r.way);
    }
}

TEST_F(DialogTest, ChoiceClosingTable) {
    // The third entry has a red that is not the palette's DANGER and no hover colour, and the
    // fourth carries a null QVariant as its value. Both are edge cases for the checks below.
    const std::vector<choice_entry> choices{{QVariant("hide"), "إخفاء", p().ACCENT, p().ACCENT_HOVER},
                                            {QVariant(2), "إيقاف وخروج", p().DANGER, p().DANGER_HOVER},
                                            {QVariant(3), "خروج", "#ff0156", ""},
                                            {QVariant(), "لا شيء", p().GRAY_BTN, p().GRAY_BTN_HOVER}};
    {
        QPointer<ChoiceDialog> dialog = new ChoiceDialog(parent.get(), "إغلاق", "البوت يعمل. ماذا تريد؟", choices);
        std::vector<bool> red;
        // The cast is unchecked, so it relies on the dialog filling button_widgets with
        // ArkButtons.
        for (QWidget* b : dialog->button_widgets) red.push_back(static_cast<ArkButton*>(b)->colors.edge == "#FF3B5C");
        EXPECT_EQ(red, (std::vector<bool>{false, true, false, false}));  // only DANGER exactly
        // Buttons run right to left in the order of the choices, so a later index must have a
        // smaller x.
        for (size_t i = 1; i < dialog->button_widgets.size(); ++i)
            EXPECT_LT(dialog->button_widgets[i]->x(), dialog->button_widgets[i - 1]->x());
        shot(dialog, "dialog_choice");
        // Taken while the dialog still exists, because the answer is read after the click has
        // removed it.
        auto answer = dialog->result;
        QTest::keyClick(dialog, Qt::Key_Return);
        deliver_deletions();
        EXPECT_FALSE(dialog.isNull());  // Return does nothing here
        click(dialog->button_widgets[1]);
        deliver_deletions();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(*answer, QVariant(2));
    }
    // Leaving without a choice must give an unset answer. Comparing with a null QVariant would not
    // tell that apart from the fourth choice, hence has_value.
    for (int way = 0; way < 3; ++way) {
        auto owner = std::make_unique<QWidget>();
        owner->show();
        QPointer<ChoiceDialog> dialog = new ChoiceDialog(owner.get(), "t", "m", choices);
        auto answer = dialog->result;
        if (way == 0) QTest::keyClick(dialog, Qt::Key_Escape);
        if (way == 1) dialog->close();
        if (way == 2) owner.reset();
        deliver_deletions();
        EXPECT_TRUE(dialog.isNull()) << way;
        EXPECT_FALSE(answer->has_value()) << way;
    }
}

TEST_F(DialogTest, DangerConfirmShot) {
    QPointer<ConfirmDialog> dialog =
        new ConfirmDialog(parent.get(), "حذف القالب", "سيُحذف القالب نهائياً.", "حذف", "إلغاء", true);
    // The danger flag changes the edge of the confirm button alone; cancel keeps the ordinary
    // action edge.
    EXPECT_EQ(static_cast<ArkButton*>(dialog->button_widgets[0])->colors.edge, "#FF3B5C");
    EXPECT_EQ(static_cast<ArkButton*>(dialog->button_widgets[1])->colors.edge, p().ARK_ACTION_EDGE);
    shot(dialog, "dialog_danger");
    delete dialog;
}

// Runs the action once a shown dialog of that class exists (the opener is waiting by then).
template <class Dialog>
void once_shown(std::function<void(Dialog*)> action) {
    // Has no parent because it must outlive this call. It keeps firing inside the opener's waiting
    // loop and frees itself once it has found a dialog.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) {
                // Stopped before the action so that it cannot run a second time. The return after
                // the action matters too: the action may delete widgets that the list being walked
                // still points to.
                poll->stop();
                poll->deleteLater();
                action(d);
                return;
            }
        }
    });
    poll->start();
}

TEST_F(DialogTest, OpenerWaitsAndReadsTheAnswerAfterTheWindowIsGone) {
    // The action is armed before the opener is called, because the opener does not return until
    // the dialog has been answered or is gone.
    once_shown<ConfirmDialog>([](ConfirmDialog* d) { d->_confirm(); });
    EXPECT_TRUE(ask_confirm(parent.get(), "t", "m"));
    QWidget* doomed = new QWidget;
    doomed->show();
    once_shown<ConfirmDialog>([doomed](ConfirmDialog*) { delete doomed; });  // the parent goes first
    // The opener has to come back with false although both the parent and the dialog were
    // destroyed while it waited.
    EXPECT_FALSE(ask_confirm(doomed, "t", "m"));
    once_shown<ChoiceDialog>([](ChoiceDialog* d) { d->_choose(QVariant("hide")); });
    EXPECT_EQ(ask_choice(parent.get(), "t", "m", {{QVariant("hide"), "إخفاء", "", ""}}), QVariant("hide"));
}

TEST_F(DialogTest, MinimisedParentComesBackThenTheDialogIsCentred) {
    auto& desk = platform::fake::install();
    // A parent in its normal state is left alone.
    delete new ConfirmDialog(parent.get(), "t", "m");
    EXPECT_TRUE(desk.events_of(platform::fake::event_kind::show_window).empty());

    parent->showMinimized();
    QApplication::processEvents();
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(parent.get(), "t", "m");
    EXPECT_FALSE(parent->isMinimized());
    const auto restores = desk.events_of(platform::fake::event_kind::show_window);
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0].hwnd, static_cast<platform::HWND>(parent->winId()));
    EXPECT_EQ(restores[0].flags, 9u);
    EXPECT_TRUE(desk.window_shown(restores[0].hwnd));
    // Read after the dialog was built, so this is the restored parent's geometry and not that of
    // the minimised window.
    const QRect client = parent->geometry();
    const auto at = launcher::centred_position(client.x(), client.y(), client.width(), client.height(),
                                               dialog->width(), dialog->height());
    EXPECT_EQ(dialog->pos(), QPoint(at.x, at.y));
    delete dialog;
}

TEST_F(DialogTest, DragByTheMarginOnly) {
    QPointer<ArkDialog> dialog = new ArkDialog(parent.get(), "عنوان", "نص", {}, [] {});
    const QPoint start = dialog->pos();
    QLabel* title = dialog->body->findChild<QLabel*>();
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(3, 3));
    // A press on the title label, a child of the body, must not start a drag; only the dialog's
    // own surface does.
    EXPECT_FALSE(dialog->drag);
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(3, 3));
    const QPoint margin(30, 60);
    QTest::mousePress(dialog, Qt::LeftButton, {}, margin);
    ASSERT_TRUE(dialog->drag);
    // Built by hand so that it reports the left button as held and gives the same point in both
    // local and global coordinates, 25 right and 15 down from the press.
    QMouseEvent motion(QEvent::MouseMove, QPointF(margin + QPoint(25, 15)),
                       QPointF(dialog->mapToGlobal(margin + QPoint(25, 15))), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(dialog, &motion);
    EXPECT_EQ(dialog->pos(), start + QPoint(25, 15));
    QTest::mouseRelease(dialog, Qt::LeftButton, {}, margin);
    delete dialog;
}

TEST_F(DialogTest, WithoutTheImageLibraryAPlainRectangle) {
    // Takes effect for as long as it is in scope, so it has to come before the dialog is built.
    launcher_test::without_image_library off;
    QPointer<ArkDialog> dialog = new ArkDialog(parent.get(), "عنوان", "نص", {}, [] {});
    EXPECT_FALSE(dialog->_card);
    // The plain card starts 20 px in from the corner: pixel 19 is cut away and pixel 20 is kept.
    // Column 20 then shows the border line, and column 30 is already fill.
    EXPECT_FALSE(dialog->mask().contains(QPoint(19, 19)));
    EXPECT_TRUE(dialog->mask().contains(QPoint(20, 20)));
    const QImage image = shot(dialog, "dialog_plain");
    EXPECT_EQ(widget_test::at(image, 20, 30), launcher_test::opaque(p().ARK_CARD_LINE));
    EXPECT_EQ(widget_test::at(image, 30, 30), launcher_test::opaque(p().ARK_CARD_FILL));
    delete dialog;
}

}  // namespace
