// The templates page: its header, the add, copy and delete operations through the clipboard,
// the cards, a folder that cannot be listed, and its screenshot.
#include <cmath>
#include <cstdlib>

#include <QScrollArea>
#include <QLayout>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "pages/template_library.hpp"
#include "common/paths.hpp"
#include "platform/clipboard.hpp"
#include "platform/error_text.hpp"
#include "platform/files.hpp"
#include "utilities/resources.hpp"
#include "utilities/text_direction.hpp"
#include "pages_fixture.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"

namespace {

namespace fs = std::filesystem;

// Drives the templates page in a launcher window and checks its cards, toasts, questions and the
// files left on disk. page() builds the window and then the page, so whatever a test wants listed
// at the start has to be on disk before that call. add() goes in through the clipboard, and the
// page then writes the file and renews its cards. cards() and list_texts() read the widgets afresh
// on each call, so a test calls them again after a change instead of holding card pointers across
// it. The window, the desktop, the answer given to questions and the record of those questions
// come from the base fixture.
class TemplatesPage : public launcher_test::main_window {
protected:
    launcher::TorvanekBot& page() {
        auto& b = make();
        b._ensure_page("templates");
        return b;
    }
    fs::path folder() const { return paths().TEMPLATES_DIR; }
    std::vector<launcher::widgets::Card*> cards() const {
        // Direct children alone are counted, so a card nested deeper in the list, or one elsewhere
        // on the page, does not alter the number of templates.
        const auto found = bot->templates_list_body->findChildren<launcher::widgets::Card*>(Qt::FindDirectChildrenOnly);
        return {found.begin(), found.end()};
    }
    std::vector<QString> list_texts() const { return label_texts(bot->templates_list_body); }
    void add(const std::string& clip) {
        // The clipboard has to be filled first, because the page takes the template's text from
        // there and not from an argument.
        desk->put_clipboard(clip);
        bot->add_template_from_clipboard();
    }
};

// The last part of such a path is what a card shows as a kind: Structure_Wall_C reads "Wall" in
// the kinds line.
const std::string WALL = R"({"structure": "/Game/Structure_Wall.Structure_Wall_C"})";
const std::string FLOOR = R"({"structure": "/Game/Structure_Floor.Structure_Floor_C"})";

TEST_F(TemplatesPage, EmptyWithoutAFolderAndTheHeader) {
    auto& b = page();
    // Checked after the page is built: opening it lists a missing folder as empty and does not
    // create it.
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_TRUE(cards().empty());
    EXPECT_EQ(list_texts(), std::vector<QString>{QStringLiteral("ما فيه قوالب محفوظة بعد")});
    EXPECT_FALSE(b._template_hammer_icon);  // no icon ships
    // The subtitle: its segments, the three highlights in DANGER, read-only and without focus.
    QTextEdit* subtitle = b.templates_subtitle;
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(subtitle->isReadOnly());
    EXPECT_EQ(subtitle->focusPolicy(), Qt::NoFocus);
    const QString all = subtitle->toPlainText();
    // The whole sentence sits between U+202B and U+202C, a right-to-left embedding, so the Latin
    // names inside do not turn the line around.
    EXPECT_EQ(all, QStringLiteral("\u202B⚠ هذي الأداة Template Hammer موجودة باللعبة فقط لمالكي إضافة Lost Colony\u202C"));
    QStringList lit;
    for (QTextBlock block = subtitle->document()->begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of characters sharing one format, so each highlight comes out whole
        // and in reading order, which lets the list below be compared exactly.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const auto fragment = it.fragment();
            if (fragment.charFormat().foreground().color() == QColor(QString::fromStdString(launcher::palette().DANGER)))
                lit << fragment.text();
        }
    }
    EXPECT_EQ(lit, (QStringList{QStringLiteral("⚠"), QStringLiteral("Template Hammer"), QStringLiteral("Lost Colony")}));
}

// The same text is fitted at two widths: at 140 pixels it must take at least two line spacings, at
// 2000 it must stay under two. The height is therefore worked out anew from the current width on
// each call.
TEST_F(TemplatesPage, TheSubtitleHeightFollowsItsWrappedLines) {
    auto& b = page();
    QTextEdit* subtitle = b.templates_subtitle;
    const int line = subtitle->fontMetrics().lineSpacing();
    subtitle->resize(140, subtitle->height());  // narrow: several lines
    b._fit_subtitle_height();
    EXPECT_GE(subtitle->height(), 2 * line);
    // resize() is held within the widget's minimum and maximum, so both limits are lifted before
    // asking for 2000 pixels.
    subtitle->setMinimumWidth(0);
    subtitle->setMaximumWidth(QWIDGETSIZE_MAX);
    subtitle->resize(2000, subtitle->height());
    b._fit_subtitle_height();
    EXPECT_LT(subtitle->height(), 2 * line);
    // The whole text fits: nothing scrolled off at the top.
    EXPECT_GE(subtitle->height(), static_cast<int>(std::ceil(subtitle->document()->size().height())));
    // A maximum of zero means the scroll bar has no range left, so no line can be hidden above or
    // below.
    EXPECT_EQ(subtitle->verticalScrollBar()->maximum(), 0);
}

TEST_F(TemplatesPage, TheInstructionLinesEachInTheirOwnEmbeddingTheFifthEmpty) {
    page();
    // The instructions are the first card directly in the page's body, and their text is that
    // card's first label.
    const auto card = bot->templates_body->findChildren<launcher::widgets::Card*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(card.empty());
    const auto texts = label_texts(card.front());
    ASSERT_FALSE(texts.empty());
    const QStringList lines = texts.front().split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[4], QStringLiteral("\u202B\u202C"));
    // A line break ends a bidirectional embedding, so one pair of marks around the whole text
    // would cover the first line only. Each line needs its own pair, and the blank fifth line is
    // just the two marks.
    for (const auto& line : lines) EXPECT_TRUE(line.startsWith(QChar(0x202B)) && line.endsWith(QChar(0x202C)));
    EXPECT_EQ(lines[0], QStringLiteral("\u202Bكيف تستخدم قالب من هنا:\u202C"));
}

// Follows one template from clipboard to file and back. The name "  Main Base: A/B " is trimmed
// and its colon and slash become underscores, giving "Main Base_ A_B.json", while the text inside
// the file keeps the name as it was.
TEST_F(TemplatesPage, AddingWritesCrLfAndTheCardCopyingGivesLf) {
    auto& b = page();
    const std::string clip = "{\"name\": \"  Main Base: A/B \",\n \"entries\": [{}]}";
    add(clip);
    const fs::path file = folder() / "Main Base_ A_B.json";
    ASSERT_TRUE(fs::exists(file));
    // The one line feed in the clipboard text is stored as CR LF; the rest is unchanged.
    EXPECT_EQ(read(file), "{\"name\": \"  Main Base: A/B \",\r\n \"entries\": [{}]}");
    EXPECT_EQ(last_toast(), QStringLiteral("انحفظ القالب \"Main Base: A/B\" (1 عنصر)"));
    EXPECT_EQ(last_toast_colour(), launcher::palette().SUCCESS);
    ASSERT_EQ(cards().size(), 1u);
    // Other text replaces the template first, so the check after the copy cannot pass on what
    // add() left behind.
    desk->put_clipboard("other");
    auto* copy = cards()[0]->findChild<launcher::widgets::RoundedButton*>();
    ASSERT_NE(copy, nullptr);
    copy->command();
    // Equal to the original text: the copy turns CR LF back into LF.
    EXPECT_EQ(desk->clipboard(), clip);
    // The copy's toast shows the name with its outer spaces, unlike the save's toast, which shows
    // it trimmed.
    EXPECT_EQ(last_toast(), QStringLiteral("اننسخ القالب \"  Main Base: A/B \" - افتح أداة القوالب باللعبة واضغط IMPORT"));
    (void)b;
}

// The reason is the system's, in UTF-8 whatever the code page (the Arabic one is run as a test of its own).
TEST_F(TemplatesPage, AFolderThatCannotBeMadeSaysWhyInTheSystemsWordsAsUtf8) {
    // Worked out once, before the layout changes, so both rounds of the loop use the same plain
    // file.
    const fs::path plain = paths().TEMPLATES_DIR.parent_path() / "plain";
    write(plain, "x");
    // Two ways to fail: the templates path is itself a file, and the templates path lies beneath a
    // file.
    for (const fs::path& templates : {plain, plain / "templates"}) {
        launcher::folder_layout changed = paths();
        changed.TEMPLATES_DIR = templates;
        launcher::set_layout(changed);
        // The earlier window is dropped before page() makes the next, which is then built under
        // the changed layout.
        bot.reset();
        root.reset();
        page();
        add(R"({"name": "a", "entries": [{}]})");
        // Making the same folder again fetches the system's own error, so the expected text
        // follows the platform and its language. The assertion proves that the folder really
        // cannot be made.
        const std::error_code why = platform::make_folders(templates);
        ASSERT_TRUE(why) << templates;
        const QString reason = QString::fromStdString(platform::error_text(why));
        // The path goes in a left-to-right run and the reason in a run that takes its direction
        // from its own letters, so neither disturbs the order of the other.
        EXPECT_EQ(last_toast(), QStringLiteral("ما قدرت أحفظ القالب: ") +
                                    launcher::ltr_run(QString::fromStdString(common::path_to_utf8(templates))) +
                                    QStringLiteral(": ") + launcher::name_run(reason));
        // Decoding bytes that are not valid UTF-8 puts U+FFFD in the string, so finding one would
        // mean the reason came in another encoding.
        EXPECT_FALSE(last_toast().contains(QChar::ReplacementCharacter)) << last_toast().toStdString();
        EXPECT_EQ(last_toast_colour(), launcher::palette().DANGER);
        // The Arabic check applies when the environment names this code page; any other run skips
        // it.
        if (const char* page = std::getenv("QV_EXPECT_ANSI_CODE_PAGE"); page && std::string(page) == "1256") {
            EXPECT_TRUE(reason.contains(QStringLiteral("ال"))) << reason.toStdString();  // Arabic: its article
        }
    }
}

TEST_F(TemplatesPage, BadClipboardsWriteNothing) {
    page();
    const QString refusal = QStringLiteral("الحافظة ما فيها قالب صالح - باللعبة اضغط EXPORT على القالب أول");
    // In turn: a list instead of an object, no entries, empty entries, entries that are an object
    // instead of a list, and text that is not JSON.
    for (const std::string bad : {"[1]", "{}", R"({"entries": []})", R"({"entries": {}})", "not json"}) {
        add(bad);
        EXPECT_EQ(last_toast(), refusal) << bad;
    }
    platform::empty_clipboard();  // nothing on it, as with a picture
    bot->add_template_from_clipboard();
    EXPECT_EQ(last_toast(), refusal);
    EXPECT_EQ(last_toast_colour(), launcher::palette().DANGER);
    // Checked after all six refusals: the content is judged before the folder is made, so a
    // refused clipboard leaves nothing on disk.
    EXPECT_FALSE(fs::exists(folder()));
}

// "a/b" and "a:b" are different names that both become a_b.json. The clash is found by file and
// not by name, and the question quotes the new name.
TEST_F(TemplatesPage, ASecondTemplateOfTheSameFileAsksAndDecliningKeepsTheFirst) {
    page();
    add(R"({"name": "a/b", "entries": [{}]})");
    const auto first = read(folder() / "a_b.json");
    // Remembered so that declining can be shown to add no toast of its own.
    const auto shown = toasts().size();
    answer = false;
    add(R"({"name": "a:b", "entries": [{}, {}]})");
    // One question in all, so the first save, which met no existing file, did not ask.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("قالب بنفس الاسم"));
    EXPECT_EQ(asked[0].message, QStringLiteral("فيه قالب محفوظ باسم \"a:b\" - تبي تستبدله؟"));
    EXPECT_EQ(asked[0].confirm_text, QStringLiteral("استبدال"));
    EXPECT_TRUE(asked[0].danger);
    // The stored text is compared whole, so a file rewritten with the second template would be
    // noticed.
    EXPECT_EQ(read(folder() / "a_b.json"), first);
    EXPECT_EQ(toasts().size(), shown);
    // Two exports without a name: the second asks about "template".
    answer = true;
    add(R"({"entries": [{}]})");
    // The entries count even though they are numbers: the toast reports 2, and the file now holds
    // this second export.
    add(R"({"entries": [1, 2]})");
    EXPECT_EQ(asked.back().message, QStringLiteral("فيه قالب محفوظ باسم \"template\" - تبي تستبدله؟"));
    EXPECT_EQ(last_toast(), QStringLiteral("انحفظ القالب \"template\" (2 عنصر)"));
    add(R"({"name": "Case", "entries": [{}]})");
    // Counted after "Case" is saved, so the difference below belongs to "case" alone.
    const auto questions = asked.size();
    add(R"({"name": "case", "entries": [{}]})");
#if defined(_WIN32)
    // Names differing only in case are one file on Windows: the second asks.
    EXPECT_EQ(asked.size(), questions + 1);
#else
    // Names differing only in case are two files here.
    EXPECT_EQ(asked.size(), questions);
#endif
    // Entries of numbers are stored but not listed.
    EXPECT_TRUE(fs::exists(folder() / "template.json"));
    // The titles leave out template.json: where case matters, four files are on disk but three
    // cards are shown.
    std::vector<std::string> titles;
    for (auto* card : cards()) titles.push_back(label_texts(card).front().toStdString());
#if defined(_WIN32)
    EXPECT_EQ(titles.size(), 2u);  // Case, a_b
#else
    EXPECT_EQ(titles.size(), 3u);  // Case, a_b, case
#endif
}

// Both files carry the name "Base", so a card's buttons can find the right one only by its file.
// The files are written before page(), which lists them as it is built.
TEST_F(TemplatesPage, CardsShowTheirLinesAndActOnTheirOwnFile) {
    fs::create_directories(folder());
    write(folder() / "one.json", "{\"name\": \"Base\", \"creator\": \"Rex\", \"description\": \"Two floors\", \"entries\": [" +
                                     WALL + ", " + FLOOR + ", " + WALL + ", {}]}");
    write(folder() / "two.json", R"({"name": "Base", "entries": []})");
    page();
    // one.json comes first and two.json second; the indexes below rely on that order.
    ASSERT_EQ(cards().size(), 2u);
    const auto one = label_texts(cards()[0]);
    ASSERT_GE(one.size(), 4u);
    EXPECT_EQ(one[0], QStringLiteral("📦 ") + launcher::name_run(QStringLiteral("Base")));
    // Only the start is compared, up to the 4 entries; the text after it is left open.
    EXPECT_TRUE(one[1].startsWith(QStringLiteral("\u202Bالمنشئ: ") + launcher::name_run(QStringLiteral("Rex")) +
                                  QStringLiteral(" · 4 عنصر · ")))
        << one[1].toStdString();
    // Entries are grouped by structure: two walls, one floor, and the {} without a structure
    // counted under "?". Each group is a left-to-right run of its own, so its number stays to the
    // right of its name.
    EXPECT_EQ(one[2], QStringLiteral("\u202B") + launcher::ltr_run(QStringLiteral("Wall ×2")) + QStringLiteral("، ") +
                          launcher::ltr_run(QStringLiteral("Floor ×1")) + QStringLiteral("، ") +
                          launcher::ltr_run(QStringLiteral("? ×1")) + QStringLiteral("\u202C"));
    EXPECT_EQ(one[3], QStringLiteral("Two floors"));
    const auto two = label_texts(cards()[1]);
    EXPECT_EQ(two.size(), 2u);  // no kinds line, no description line
    // With no creator that part is left out. The file is 31 bytes long, which rounds to 0.0
    // kilobytes.
    EXPECT_EQ(two[1], QStringLiteral("\u202B0 عنصر · 0.0 كيلوبايت\u202C"));

    // Declining keeps the card; confirming the second card's delete removes only its file.
    answer = false;
    // On a card the ghost button deletes and the rounded button copies.
    cards()[1]->findChild<launcher::widgets::GhostButton*>()->command();
    EXPECT_EQ(asked.back().message, QStringLiteral("تحذف القالب \"Base\" من هنا؟ (ما يتأثر اللي باللعبة)"));
    EXPECT_EQ(cards().size(), 2u);
    answer = true;
    cards()[1]->findChild<launcher::widgets::GhostButton*>()->command();
    EXPECT_TRUE(fs::exists(folder() / "one.json"));
    EXPECT_FALSE(fs::exists(folder() / "two.json"));
    EXPECT_EQ(cards().size(), 1u);
}

// The card is built first and its file removed afterwards, so the page's list is out of date when
// the buttons are pressed.
TEST_F(TemplatesPage, AVanishedFileIsAnErrorOnCopyAndDelete) {
    fs::create_directories(folder());
    write(folder() / "gone.json", R"({"entries": []})");
    page();
    ASSERT_EQ(cards().size(), 1u);
    fs::remove(folder() / "gone.json");
    desk->put_clipboard("kept");
    cards()[0]->findChild<launcher::widgets::RoundedButton*>()->command();
    // Only the start of the message is compared, because the rest depends on the system's reason.
    EXPECT_TRUE(last_toast().startsWith(QStringLiteral("ما قدرت أقرأ القالب: "))) << last_toast().toStdString();
    // A failed read leaves the clipboard as it was; the text is not cleared beforehand.
    EXPECT_EQ(desk->clipboard(), "kept");
    cards()[0]->findChild<launcher::widgets::GhostButton*>()->command();
    EXPECT_TRUE(last_toast().startsWith(QStringLiteral("ما قدرت أحذفه: "))) << last_toast().toStdString();
    EXPECT_EQ(cards().size(), 1u);  // the list was not rebuilt
}

// The list is filled once by page() and twice more here. No events are processed in the test
// between the calls, so the old cards have to leave the list within the refresh itself.
TEST_F(TemplatesPage, TwoRefreshesShowEachTemplateOnce) {
    fs::create_directories(folder());
    write(folder() / "a.json", R"({"entries": []})");
    page();
    bot->refresh_templates_list();
    bot->refresh_templates_list();
    EXPECT_EQ(cards().size(), 1u);
}

// Cards made after the page was built must pass the wheel on just as the first ones do. The window
// is shown and settled here, since the scroll range depends on a real layout.
TEST_F(TemplatesPage, AfterAnAddTheWheelScrollsThePageOverTheNewCards) {
    auto& b = make();
    settle();
    b.show_page("templates");
    settle();
    for (int i = 0; i < 8; ++i) add("{\"name\": \"t" + std::to_string(i) + "\", \"entries\": [{}]}");
    QApplication::processEvents();
    auto* bar = b.templates_canvas->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);  // more cards than the view holds
    // Starts at the top, so any value above zero afterwards comes from the wheel event.
    bar->setValue(0);
    // A label deep inside the last card receives the event, and not the scroll area, so the
    // scrolling has to work through the card.
    QWidget* over = cards().back()->findChildren<QLabel*>().back();
    // An angle of -120 is one notch of an ordinary wheel turned towards the user, which scrolls
    // down.
    QWheelEvent event(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    event.setTimestamp(1);
    QApplication::sendEvent(over, &event);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(TemplatesPage, AFolderThatCannotBeListedShowsOneLineAndThePagesStillBuild) {
    fs::create_directories(paths().DUDEZ_DIR);
    // A plain file at the folder's path makes the listing fail, which differs from a missing
    // folder: that one counts as empty.
    write(folder(), "a file where the folder goes");
    auto& b = make();
    EXPECT_NO_THROW(b._ensure_all_pages());
    ASSERT_EQ(b.pages.count("templates"), 1u);
    const auto texts = list_texts();
    // The failure takes the place of the cards as a single line, and the page is still registered
    // among the others.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("ما قدرت أقرأ الملف: "))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("templates")));
}

// From an installation under Arabic folders the line and the save's toast name the folder as
// written, its folders left to right in their order, the system's reason after it, nothing cut.
TEST_F(TemplatesPage, AFolderUnderArabicFoldersReadsAsWrittenInTheLineAndTheToast) {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QStringList folders{QStringLiteral("Desktop"), QStringLiteral("محمد تجربة"), QStringLiteral("TORVANEKBOT"),
                              QStringLiteral("bot"), QStringLiteral("templates")};
    const fs::path base = paths().TEMPLATES_DIR.parent_path();
    fs::path templates = base;
    // The names are converted from UTF-8 explicitly, so the Arabic folder does not depend on the
    // system's code page.
    for (const QString& name : folders) templates /= common::path_from_utf8(name.toStdString());
    // Only the parents are made as folders; the last name is then written as a file, so it can be
    // neither listed nor created.
    fs::create_directories(templates.parent_path());
    write(templates, "a file where the folder goes");
    launcher::folder_layout changed = paths();
    changed.TEMPLATES_DIR = templates;
    launcher::set_layout(changed);
    auto& b = make();
    settle();
    b.show_page("templates");
    settle();
    QApplication::processEvents();
    launcher_test::save_shot(root->grab().toImage(), "main_window_1360x870_templates_arabic_folder_unlisted");

    // The folder names in the order they must stand from left to right, starting with the test's
    // own base folder.
    const QStringList pieces = QStringList{QString::fromStdString(common::path_to_utf8(base.filename()))} + folders;
    const auto lines = b.templates_list_body->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 1);
    const QLabel* line = lines[0];
    const QString reason = QString::fromStdString(platform::error_text(std::make_error_code(std::errc::not_a_directory)));
    // The invisible direction marks are removed for this comparison, which checks the wording
    // alone; the order on screen is checked next.
    EXPECT_EQ(launcher::without_direction_marks(line->text()),
              QStringLiteral("ما قدرت أقرأ الملف: ") + QString::fromStdString(common::path_to_utf8(templates)) +
                  QStringLiteral(": ") + reason);
    // The text is laid out again with the label's own font and width, so the lines break as on the
    // page and the position of each folder name can be measured.
    const launcher_test::wrapped_layout laid(line->text(), line->font(), line->contentsRect().width());
    EXPECT_EQ(launcher_test::first_out_of_order(laid.layout, pieces), QString()) << "the page's line";
    // The reason is a phrase of the sentence after the path, read right to left like the rest,
    // so it stands apart from the path's own stretch.
    EXPECT_TRUE(line->text().contains(QStringLiteral("templates\u2069: \u2068") + reason))
        << "the reason after the path";
    EXPECT_LE(laid.widest(), line->contentsRect().width() + 1);

    // The same file blocks the save, so this produces the error toast that is examined below.
    add(R"({"name": "a", "entries": [{}]})");
    QApplication::processEvents();
    auto* toast = qobject_cast<launcher::dialogs::Toast*>(b._toasts.back().data());
    ASSERT_NE(toast, nullptr);
    // The message is the toast's second label.
    const QLabel* message = toast->findChildren<QLabel*>()[1];
    ASSERT_TRUE(message->wordWrap());
    launcher_test::save_shot(toast->grab().toImage(), "toast_template_save_arabic_folder");
    const launcher_test::wrapped_layout in_toast(message->text(), message->font(), message->contentsRect().width());
    EXPECT_EQ(launcher_test::first_out_of_order(in_toast.layout, pieces), QString()) << "the save's toast";
#ifndef _WIN32
    // Not under Wine: there Qt's offscreen platform draws every letter as a box (see the shots),
    // so a line is measured in boxes, not in the text.
    EXPECT_LE(in_toast.widest(), message->width()) << message->text().toStdString();
#endif
    // The label's rectangle is moved into the toast's coordinates; one reaching past the edge
    // would be cut off.
    EXPECT_TRUE(toast->rect().contains(QRect(message->mapTo(toast, QPoint()), message->size())));
}

TEST_F(TemplatesPage, TheIconLoadsOnceWhenThereIsOne) {
    auto& b = make();
    // No file, then a file that is not a picture: both give no icon. Neither failure is
    // remembered, as the same window loads the valid picture below.
    EXPECT_FALSE(b._load_template_hammer_icon());
    const auto file = launcher::resource_path("template_hammer.png");
    write(file, "not a picture");
    EXPECT_FALSE(b._load_template_hammer_icon());
    QImage drawn(24, 24, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    drawn.setPixel(3, 3, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(drawn.save(QString::fromStdString(file.string()), "PNG"));
    const auto loaded = b._load_template_hammer_icon();
    ASSERT_TRUE(loaded);
    // The size stays 24 by 24 although a single pixel is visible, so the transparent border is not
    // cut away.
    EXPECT_EQ(loaded->size(), QSize(24, 24));
    fs::remove(file);
    EXPECT_TRUE(b._load_template_hammer_icon());  // cached
    launcher_test::without_image_library off;
    auto& again = make();
    EXPECT_FALSE(again._load_template_hammer_icon());
}

TEST_F(TemplatesPage, Screenshots) {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Each call builds a new window, so the second one picks up the files written in between.
    const auto shoot = [&](const std::string& name) {
        auto& b = make();
        settle();
        b.show_page("templates");
        settle();
        QApplication::processEvents();
        const QImage shot = root->grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1360, 870));
        launcher_test::save_shot(shot, name);
        const auto cards = b.templates_list_body->findChildren<launcher::widgets::Card*>(Qt::FindDirectChildrenOnly);
        // The empty page has no card, so the enlarged picture is taken in the second round only.
        if (!cards.empty()) {
            const QImage card = cards[0]->grab().toImage();
            launcher_test::save_shot(card.scaled(card.size() * 2), name + "_first_card_x2");
        }
    };
    shoot("main_window_1360x870_templates_empty");
    fs::create_directories(folder());
    write(folder() / "base.json", "{\"name\": \"Main Base\", \"creator\": \"Rex\", \"description\": \"قاعدة من طابقين\", "
                                  "\"entries\": [" + WALL + ", " + FLOOR + ", " + WALL + ", {}]}");
    write(folder() / "farm.json", R"({"name": "مزرعة", "entries": [)" + FLOOR + "]}");
    shoot("main_window_1360x870_templates_two_cards");
    // The direction belongs to the application, which the tests in this program share, so it is
    // put back for those that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
