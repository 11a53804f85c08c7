// Toasts: styles, placement in their stack slot, closing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QtTest/QTest>

#include <QTextLayout>

#include "constants/fonts_and_sizes.hpp"
#include "dialogs/toast.hpp"
#include "pages/page_parts.hpp"
#include "render_shots.hpp"
#include "utilities/json_store.hpp"
#include "utilities/path_text.hpp"
#include "window/torvanekbot.hpp"
#include "utilities/text_direction.hpp"
#include "widget_fixture.hpp"

namespace {

using namespace launcher::dialogs;

// Checks toasts as real widgets: their place on screen, their look by kind, how their text wraps
// and what closes them. The tests create toasts on a parent window of fixed geometry, from which
// the expected coordinates are worked out. Timers are driven by hand through the fixture, and
// deliver_deletions() completes a close, because a closed toast goes away by deferred deletion.
// The tests outside the fixture cover the helpers that keep Latin text in order inside Arabic,
// using text layouts without a toast.
class ToastTest : public launcher_test::widget_test {
protected:
    void SetUp() override {
        // The base fixture goes first, since it provides the parent that is placed next.
        widget_test::SetUp();
        parent->setGeometry(40, 30, 900, 700);
        parent->show();
    }
    static void deliver_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// A toast stands 24 pixels in from the right and bottom edges, and each slot moves it up by its
// height plus 10. Here x is 40 + 900 - 300 - 24 = 616 and y is 30 + 700 - 70 - 24 = 636; slot 2
// lies 2 * 80 higher, at 476.
TEST_F(ToastTest, PositionBySlot) {
    const QRect area(40, 30, 900, 700);
    EXPECT_EQ(toast_position(area, 300, 70, 0).x, 616);
    EXPECT_EQ(toast_position(area, 300, 70, 0).y, 636);
    EXPECT_EQ(toast_position(area, 300, 70, 2).y, 476);
    for (int i : {0, 1, 3}) {
        // The rectangle used when there is no parent: slot 3 gives 876 - 64 - 3 * 74 = 590.
        const toast_slot at = toast_position(TOAST_FALLBACK_PARENT, 320, 64, i);
        EXPECT_EQ(at.x, 1316 - 320);
        EXPECT_EQ(at.y, 876 - 64 - i * (64 + 10));
    }
}

TEST_F(ToastTest, RealToastsStandInTheirSlots) {
    QPointer<Toast> low = new Toast(parent.get(), "تم الحفظ", "success");
    QPointer<Toast> high = new Toast(parent.get(), "تم الحفظ", "success", 3200, 2);
    EXPECT_EQ(low->width(), 300);  // a short message
    // Both toasts have the same text and so the same height, which lets one value serve both
    // positions.
    const int h = low->height();
    EXPECT_EQ(low->pos(), QPoint(40 + 900 - 300 - 24, 30 + 700 - h - 24));
    EXPECT_EQ(high->pos(), QPoint(616, 30 + 700 - h - 24 - 2 * (h + 10)));
    // Without a parent the place comes from the fallback rectangle, here one slot up.
    QPointer<Toast> orphan = new Toast(nullptr, "بلا نافذة", "info", 3200, 1);
    EXPECT_EQ(orphan->pos(), QPoint(1316 - orphan->width(), 876 - orphan->height() - (orphan->height() + 10)));
    EXPECT_TRUE(low->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(low->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt keeps a window's opacity in steps of 1/255, so 0.97 reads back as 247/255, about 0.9686;
    // rounding to whole percent allows for that.
    EXPECT_DOUBLE_EQ(std::round(low->windowOpacity() * 100), 97);
    // With no parent to delete it, this toast has to be deleted here; the other two belong to the
    // parent.
    delete orphan;
}

TEST_F(ToastTest, KindsAndShots) {
    struct row {
        std::string kind;
        QString icon;
        std::string colour;
    };
    // "debug" has no look of its own and is expected to take the icon and colour of "info".
    const std::vector<row> rows{{"success", "\u2713", p().SUCCESS}, {"error", "\u2715", p().DANGER},
                                {"warning", "!", p().WARNING},      {"info", "\u24D8", p().ACCENT},
                                {"debug", "\u24D8", p().ACCENT}};
    for (const row& r : rows) {
        QPointer<Toast> toast = new Toast(parent.get(), "تعذّر فتح الملف C:\\bot\\settings.json", r.kind);
        EXPECT_EQ(toast->icon, r.icon) << r.kind;
        EXPECT_EQ(toast->colour, r.colour) << r.kind;
        const QImage image = shot(toast, "toast_" + r.kind);
        // Three pixels in from the right edge, at half height, lies the band in the kind's colour;
        // the corner pixel shows the border.
        EXPECT_EQ(at(image, toast->width() - 3, toast->height() / 2), launcher_test::opaque(r.colour)) << r.kind;
        EXPECT_EQ(at(image, 0, 0), launcher_test::opaque(p().BORDER));
        delete toast;
    }
}

TEST_F(ToastTest, LongMessageWrapsAndGrowsTaller) {
    QPointer<Toast> one = new Toast(parent.get(), "سطر");
    QPointer<Toast> many = new Toast(parent.get(), QString("رسالة طويلة جدا ").repeated(12));
    EXPECT_GT(many->height(), one->height());
    // Width stops growing at 360 pixels, so a longer text has to add lines.
    EXPECT_LE(many->width(), 300 + 60);
    shot(many, "toast_wrapped");
    delete one;
    delete many;
}

// A store error's path, through Arabic folders or not, reads as written on every line of the
// toast: its leading slash at its start, its folders left to right in their order, nothing cut.
TEST_F(ToastTest, AStoreErrorsPathReadsAsWrittenOnEveryLine) {
    struct path_case {
        const char* name;
        QString path;
        QStringList pieces;
    };
    // The pieces are listed as they must appear from left to right. The Latin path begins with its
    // slash, so a slash that jumped to the other end would be caught.
    const std::vector<path_case> paths{
        {"Latin", QStringLiteral("/home/u/bot/json_files/vaults.json"),
         {QStringLiteral("/"), QStringLiteral("home"), QStringLiteral("u"), QStringLiteral("json_files"), QStringLiteral("vaults")}},
        {"an Arabic folder", QStringLiteral("/srv/محمد/bot/settings.json"),
         {QStringLiteral("srv"), QStringLiteral("محمد"), QStringLiteral("bot"), QStringLiteral("settings")}},
        {"long, wrapped", QStringLiteral("C:\\users\\someone\\Desktop\\محمد تجربة\\TORVANEKBOT\\bot\\json_files\\settings.json"),
         {QStringLiteral("C:"), QStringLiteral("Desktop"), QStringLiteral("محمد تجربة"), QStringLiteral("TORVANEKBOT"),
          QStringLiteral("json_files"), QStringLiteral("settings")}},
    };
    using launcher::page_parts::read_failure;
    using launcher::page_parts::write_failure;
    for (const auto& c : paths) {
        const launcher::json_store_error read(launcher::path_from_qt(c.path), c.path.toStdString() + ": not a list",
                                              launcher::store_problem::shape);
        const launcher::json_store_error written(launcher::path_from_qt(c.path), c.path.toStdString() + ": disk full");
        // Each path is tried in a read message and a write message, six toasts in all.
        for (const QString& shown : {read_failure(read), write_failure(written)}) {
            QPointer<Toast> toast = new Toast(parent.get(), shown, "error");
            QApplication::processEvents();
            const QLabel* message = toast->findChildren<QLabel*>()[1];
            // A label that does not wrap gets a width no line reaches, so the layout does not
            // break a line that the label keeps whole.
            const int width = message->wordWrap() ? message->contentsRect().width() : 100000;
            const launcher_test::wrapped_layout laid(message->text(), message->font(), width);
            EXPECT_EQ(launcher_test::first_out_of_order(laid.layout, c.pieces), QString()) << c.name;
            EXPECT_LE(laid.widest(), message->width()) << c.name << ": a line cut";
            // Width and height are both checked: a line can be cut at its side, or whole lines at
            // the bottom. One pixel is allowed for rounding.
            EXPECT_LE(laid.layout.boundingRect().height(), message->height() + 1) << c.name << ": lines cut";
            EXPECT_TRUE(toast->rect().contains(QRect(message->mapTo(toast, QPoint()), message->size()))) << c.name;
            if (std::string(c.name) == "long, wrapped") {
                // At least three lines, which proves that this case really tests order across line
                // breaks.
                EXPECT_GT(laid.layout.lineCount(), 2) << "the path wraps";
                shot(toast, "toast_long_arabic_folder_path");
            }
            delete toast;
        }
    }
}

TEST_F(ToastTest, ClosedByItsTimerOrAClickAnywhere) {
    QPointer<Toast> timed = new Toast(parent.get(), "m", "info", 1234);
    // The delay is recorded and not waited for; firing the timer by hand then closes the toast at
    // once.
    EXPECT_EQ(timers->delays(), std::vector<int>{1234});
    timers->fire_next();
    deliver_deletions();
    EXPECT_TRUE(timed.isNull());

    QPointer<Toast> clicked = new Toast(parent.get(), "m");
    QLabel* text = clicked->findChildren<QLabel*>().back();
    // The press lands on the label and not on the toast itself, so a click on a child must close
    // it too.
    QTest::mousePress(text, Qt::LeftButton, {}, QPoint(2, 2));
    deliver_deletions();
    EXPECT_TRUE(clicked.isNull());
    EXPECT_EQ(timers->pending(), 0u);  // its timer went with it
    EXPECT_FALSE(timers->fire_next());

    QPointer<Toast> orphaned = new Toast(parent.get(), "m");
    // Destroying the parent deletes its toasts directly, so no deferred deletion has to be
    // delivered here.
    parent.reset();
    EXPECT_TRUE(orphaned.isNull());
}

}  // namespace

namespace {

// Unisolated, "1920×1080" inside Arabic text shows as 1080×1920; isolated it keeps its order.
TEST(TextDirection, LeftToRightRunsAreIsolated) {
    // U+2066 forces left to right, which digits need because they have no strong direction of
    // their own. name_run() uses U+2068, which follows the first strong letter, so one function
    // suits both Rex and ريكس.
    EXPECT_EQ(launcher::ltr_run("1920×1080"), QString::fromUtf8("\u2066\u200E1920×1080\u2069"));
    EXPECT_EQ(launcher::name_run("Rex"), QString::fromUtf8("\u2068Rex\u2069"));
    EXPECT_EQ(launcher::name_run("ريكس"), QString::fromUtf8("\u2068ريكس\u2069"));
}

// Latin runs inside Arabic sentences, drawn right to left: a sentence's closing stop stays at
// the sentence's end (the far left), a path keeps its leading "/" at its own start, and a short
// bracketed Latin group is never broken inside its brackets.
TEST(TextDirection, LatinRunsReadInOrderWithTheirPunctuationOutside) {
    struct order_case {
        std::string name;
        QString text;
        QString left, right;  // the first of each must be drawn left of the second
    };
    const QString stop = launcher::isolate_latin_runs(QStringLiteral("بتطبيق ديسكورد نفسه: فعّل Developer Mode."));
    const QString failure = launcher::page_parts::read_failure("/home/u/bot/json_files/vaults.json: not a list.");
    const std::vector<order_case> cases{
        {"stop after a Latin run", stop, QStringLiteral("."), QStringLiteral("Mode")},
        {"the path's slash", failure, QStringLiteral("/home"), QStringLiteral("home")},
        {"the path after the Arabic", failure, QStringLiteral("/home"), QStringLiteral("ما قدرت")},
        {"the stop after the path", failure, QStringLiteral("."), QStringLiteral("list")},
    };
    for (const auto& c : cases) {
        QTextLayout layout(c.text, launcher::to_qfont(launcher::FONT_LABEL));
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        // The last match is wanted for the stop: in "vaults.json: not a list." the first one is
        // inside the file name.
        const int left = static_cast<int>(c.text.lastIndexOf(c.left));
        // For "home" the search begins just past the slash, so the slash is compared with the
        // letter right after it.
        const int right = static_cast<int>(c.text.indexOf(c.right, c.right == QStringLiteral("home") ? left + 1 : 0));
        ASSERT_GE(left, 0) << c.name;
        ASSERT_GE(right, 0) << c.name;
        // cursorToX() gives a character's horizontal place on the line, so a smaller value is
        // further left whatever the order in the string.
        EXPECT_LT(line.cursorToX(left), line.cursorToX(right)) << c.name;
    }
    EXPECT_TRUE(stop.endsWith(QStringLiteral("\u2069."))) << "the stop outside the isolate";

    // The bracketed group stays on one line at any wrap width.
    const QString brackets = launcher::keep_brackets_together(
        QStringLiteral("زاوية الفولت لازم تكون صحيحة (yaw pitch) أو فاضية"));
    // The space inside the brackets has become a no-break space, which is what holds the group
    // together.
    EXPECT_TRUE(brackets.contains(QStringLiteral("(yaw\u00A0pitch)")));
    for (int width = 60; width <= 320; width += 10) {
        QTextLayout layout(brackets, launcher::to_qfont(launcher::FONT_LABEL));
        QTextOption option;
        // Word wrap breaks only where a break is allowed, so a group wider than the line runs over
        // instead of being split.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line needs its width before the next is created, because the next starts where this
        // one ended.
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) l.setLineWidth(width);
        layout.endLayout();
        const int open = static_cast<int>(brackets.indexOf('(')), close = static_cast<int>(brackets.indexOf(')'));
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine l = layout.lineAt(i);
            // Only the line holding the opening bracket matters, and the closing bracket has to
            // fall before that line's end.
            const bool has_open = l.textStart() <= open && open < l.textStart() + l.textLength();
            if (has_open) {
                EXPECT_LT(close, l.textStart() + l.textLength()) << width;
            }
        }
    }
}

TEST_F(ToastTest, AnIsolatedSizeReadsInOrderInsideArabic) {
    // Drawn right to left, the isolated run keeps 1920 left of 1080.
    const QString text = QStringLiteral("الحجم الفعلي: ") + launcher::ltr_run("1920×1080") + QStringLiteral(" بكسل");
    QPointer<Toast> toast = new Toast(parent.get(), text, "info");
    shot(toast, "toast_isolated_size");
    QTextLayout layout(text, toast->font());
    QTextOption option;
    // The line runs right to left as a whole, the setting in which the two numbers would swap
    // without the isolate.
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const int first = text.indexOf("1920"), second = text.indexOf("1080");
    EXPECT_LT(line.cursorToX(first), line.cursorToX(second));
    delete toast;
}

}  // namespace
