// The generic form dialog: its answers and its inputs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include "dialogs/edit_dialog.hpp"
#include "platform/fake.hpp"
#include "widget_fixture.hpp"
#include "widgets/rounded_entry.hpp"

namespace {

using namespace launcher::dialogs;
using json = nlohmann::ordered_json;

// Every test starts from a fresh fake desktop and a shown parent, so the dialogs open over a
// visible window.
class EditDialogTest : public launcher_test::widget_test {
protected:
    void SetUp() override {
        widget_test::SetUp();
        platform::fake::install();
        parent->show();
    }
    // A closed dialog goes away through a posted deletion, which Qt holds back until an event loop
    // runs. This delivers those events at once, for all objects, so a QPointer to the dialog is
    // null right afterwards.
    static void deliver_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Three kinds of start value: a text with outer spaces, a number, and a choice whose value is
    // not among its two options.
    const std::vector<edit_field> fields{
        {"name", "الاسم", "entry", json("  غرفة 1 "), {}},
        {"delay", "المهلة", "entry", json(1800), {}},
        {"side", "الجهة", "choice", json("وسط"), {"يمين", "يسار"}},
    };
};

TEST_F(EditDialogTest, ValuesAsTexts) {
    // A whole number gets no decimal point while 24.0 keeps its ".0", so the text still tells the
    // two number types apart. A boolean is written with a capital letter.
    EXPECT_EQ(field_text(json(1800)), "1800");
    EXPECT_EQ(field_text(json(0.5)), "0.5");
    EXPECT_EQ(field_text(json(24.0)), "24.0");
    EXPECT_EQ(field_text(json(true)), "True");
    EXPECT_EQ(field_text(json("نص")), "نص");
}

TEST_F(EditDialogTest, SaveOnAnUntouchedFormGivesTheInitialTexts) {
    QPointer<EditDialog> dialog = new EditDialog(parent.get(), "تعديل", fields);
    // Taken before the save, because the answer is read after the dialog has been destroyed.
    auto answer = dialog->result;
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(dialog->isModal());
    auto* combo = dialog->findChild<QComboBox*>();
    EXPECT_EQ(combo->count(), 2);  // the unlisted value is shown, not added
    // With no row selected, the value lives only in the placeholder, and saving must still return
    // it.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->placeholderText(), "وسط");
    shot(dialog, "edit_dialog");
    // A press without a release is enough: the button acts on the press.
    QTest::mousePress(dialog->save_button, Qt::LeftButton, {}, QPoint(10, 10));
    deliver_deletions();
    EXPECT_TRUE(dialog.isNull());
    ASSERT_TRUE(answer->has_value());
    // The first star reaches the shared result, the second the answer inside it. The outer spaces
    // survive, and the number 1800 comes back as the text "1800".
    EXPECT_EQ(**answer, (edit_answer{{"name", "  غرفة 1 "}, {"delay", "1800"}, {"side", "وسط"}}));
}

TEST_F(EditDialogTest, LabelsFormOneColumnAndALongOneIsNotCut) {
    const std::vector<edit_field> station{
        {"name", "اسم المحطة (تيليبورتر)", "entry", json("trap001"), {}},
        {"dudez_station", "محطة الدودز للإيداع", "entry", json(""), {}},
        {"dudez_side", "جهة الدودز", "choice", json("يمين"), {"يمين", "يسار"}},
    };
    QPointer<EditDialog> dialog = new EditDialog(parent.get(), "إضافة محطة trap جديدة", station);
    std::vector<QLabel*> labels;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        for (const auto& field : station) {
            // Matched by text, so any other label in the dialog stays out of the count.
            if (label->text() == field.label) labels.push_back(label);
        }
    }
    ASSERT_EQ(labels.size(), 3u);
    for (auto* label : labels) {
        // The advance is measured with the label's own font, so the check holds whatever font the
        // machine has.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
        EXPECT_EQ(label->width(), labels.front()->width());
    }
    // Short labels keep the column at 14 widths of a "0".
    QPointer<EditDialog> plain = new EditDialog(parent.get(), "تعديل", fields);
    auto* short_label = plain->findChildren<QLabel*>().front();
    // With a "0" 8 px wide, for instance, the column would be 14 * 8 = 112 px.
    EXPECT_EQ(short_label->width(), 14 * short_label->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // Neither dialog was closed, so both are deleted directly, and no posted deletion has to be
    // delivered.
    delete dialog;
    delete plain;
}

TEST_F(EditDialogTest, EditedTextsAndAPickedChoiceComeBack) {
    QPointer<EditDialog> dialog = new EditDialog(parent.get(), "تعديل", fields);
    auto answer = dialog->result;
    // Only the two "entry" fields have a RoundedEntry; the first of them is the name.
    dialog->findChildren<launcher::widgets::RoundedEntry*>()[0]->entry->setText(" Rex ");
    // Row 1 is the second option, which now replaces the unlisted start value in the answer.
    dialog->findChild<QComboBox*>()->setCurrentIndex(1);
    dialog->_save();
    deliver_deletions();
    EXPECT_EQ(**answer, (edit_answer{{"name", " Rex "}, {"delay", "1800"}, {"side", "يسار"}}));
}

TEST_F(EditDialogTest, EveryOtherWayOfClosingLeavesNoAnswer) {
    for (int way = 0; way < 5; ++way) {
        // Each round has its own owner, because way 3 destroys it and the shared parent must
        // survive for the other rounds.
        auto owner = std::make_unique<QWidget>();
        owner->show();
        QPointer<EditDialog> dialog = new EditDialog(owner.get(), "تعديل", fields);
        auto answer = dialog->result;
        // Typed text is in the form before it closes, so the check below also shows that an edit
        // is dropped.
        dialog->findChildren<launcher::widgets::RoundedEntry*>()[0]->entry->setText("edited");
        if (way == 0) QTest::mousePress(dialog->cancel_button, Qt::LeftButton, {}, QPoint(10, 10));
        if (way == 1) QTest::keyClick(dialog, Qt::Key_Escape);
        if (way == 2) dialog->close();
        // Destroying the owner deletes its child dialog on the spot, without a close; the result
        // taken above must still be readable.
        if (way == 3) owner.reset();
        if (way == 4) QTest::keyClick(dialog, Qt::Key_Return);  // saves nothing
        deliver_deletions();
        // Return is the one way that leaves the dialog open, so only way 4 expects the pointer to
        // be still set.
        EXPECT_EQ(dialog.isNull(), way != 4) << way;
        EXPECT_FALSE(answer->has_value()) << way;
        // Does nothing when the pointer is already null; after way 4 it removes the dialog that is
        // still open.
        delete dialog;
    }
}

TEST_F(EditDialogTest, EmptyFormAndARepeatedKey) {
    QPointer<EditDialog> empty = new EditDialog(parent.get(), "t", {});
    auto none = empty->result;
    empty->_save();
    deliver_deletions();
    // Saving a form without fields gives an answer that is present but empty, unlike a cancelled
    // form, which has none.
    ASSERT_TRUE(none->has_value());
    EXPECT_TRUE((*none)->empty());

    QPointer<EditDialog> twice = new EditDialog(
        parent.get(), "t", {{"a", "أ", "entry", json("first"), {}}, {"b", "ب", "entry", json("b"), {}},
                            {"a", "أ", "entry", json("second"), {}}});
    auto answer = twice->result;
    EXPECT_EQ(twice->findChildren<launcher::widgets::RoundedEntry*>().size(), 3u);
    twice->_save();
    deliver_deletions();
    // All three inputs are built, but the answer has one value per key and the later field wins:
    // "second" replaces "first".
    EXPECT_EQ(**answer, (edit_answer{{"a", "second"}, {"b", "b"}}));
}

TEST_F(EditDialogTest, OpenerWaitsForTheAnswer) {
    // The call below returns only after the answer, so the save has to be scheduled before it. The
    // timer fires while the call is waiting and finds the dialog among the top-level windows,
    // since the test has no pointer to it.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<EditDialog*>(w); d && d->isVisible()) d->_save();
    });
    const auto answer = ask_edit(parent.get(), "t", {{"k", "ك", "entry", json(7), {}}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (edit_answer{{"k", "7"}}));
}

}  // namespace
