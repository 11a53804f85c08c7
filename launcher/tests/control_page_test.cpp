// The control page: its first look, the tiles and field group, the statistics and recovery
// counts, the resolution status, the pulse, the pego row, the log card, the brightness
// buttons and the start switch's double-click guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest/QTest>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "alerts_card_shape.hpp"
#include "launcher_fixture.hpp"
#include "pages/control_page.hpp"
#include "platform/clock.hpp"
#include "rendering/imaging.hpp"
#include "render_shots.hpp"
#include "utilities/text_direction.hpp"
#include "source/logs/dudezlogs.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/heartbeat_monitor.hpp"
#include "widgets/mini_toggle.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/seams.hpp"
#include "widgets/toggle_switch.hpp"
#include "window/torvanekbot.hpp"

namespace {

using launcher::TorvanekBot;
namespace fs = std::filesystem;

// label_colour reports hex digits in lower case, which is why the expected side of the comparisons
// goes through lc().
std::string colour_of(const QLabel* label) { return launcher::label_colour(label); }
// The palette mixes letter cases (#FF0156 beside #d10046), so its values are lowered before they
// are compared with a widget's colour.
std::string lc(std::string hex) { return QString::fromStdString(hex).toLower().toStdString(); }

// The card that holds a widget.
launcher::widgets::Card* card_of(QWidget* widget) {
    // Starts at the widget itself and climbs, so the innermost card wins. Null comes back when no
    // ancestor is a card, which callers have to rule out before they use the result.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* card = qobject_cast<launcher::widgets::Card*>(w)) return card;
    }
    return nullptr;
}

// The widget's rectangle in the coordinates of an ancestor; the ancestor must really be above it
// in the tree for mapTo to work. QRect's right() and bottom() are the last pixel inside, so the
// gap between two widgets is left - right - 1: with 106 and 99 that is 6.
QRect in(QWidget* widget, QWidget* ancestor) { return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size()); }

// Matches the complete text, direction marks included, and returns the first hit at any depth, or
// null.
QLabel* label_showing(QWidget* parent, const QString& text) {
    for (auto* label : parent->findChildren<QLabel*>()) {
        if (label->text() == text) return label;
    }
    return nullptr;
}

// Holds one launcher window over the fake desk, with timers that fire when the test says so.
// make() builds the window, and a test may call it repeatedly to start over with other files on
// disk; references from an earlier make() are then dead.
class ControlPage : public launcher_test::installation {
protected:
    void SetUp() override {
        installation::SetUp();
        // The window reads its class colours while it is built, and these throw until the theme is
        // settled.
        launcher::settle_theme();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
    }
    // Tears down from the outside in: the engine ends first, then the window object goes while the
    // root widget it was given still exists, then the root, and the timers last. The base
    // fixture's own cleanup comes after all of them.
    void TearDown() override {
        stop_engine();
        bot.reset();
        root.reset();
        timers.reset();
        installation::TearDown();
    }
    // Clears the previous window in the same order as TearDown. The manual timers must exist
    // before the new window, because its constructor already runs ticks and arms their next turns.
    TorvanekBot& make() {
        stop_engine();
        bot.reset();
        root.reset();
        timers.reset();
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<TorvanekBot>(root.get());
        // Answers yes to each question, so no dialog waits for a user.
        bot->confirm = [](const QString&, const QString&, const QString&, bool) { return true; };
        return *bot;
    }
    // A scripted child that has not ended stands in for a running engine.
    void run_engine() {
        // The fixture and the window share the child. The fixture's own pointer lets stop_engine()
        // end it later, even after the window has let go of it.
        engine = std::make_shared<platform::fake::scripted_child>(4242, true);
        bot->process = engine;
    }
    // Marks the child as ended before dropping it, so a window that still holds it sees a finished
    // process. Without an engine it does nothing, which lets make() and TearDown call it freely.
    void stop_engine() {
        if (!engine) return;
        engine->finish(0);
        engine.reset();
    }
    // Joins the texts of all labels in a toast into one string, so a test can look for a phrase
    // without knowing which label holds it. Entries that have become null are skipped.
    std::vector<QString> toast_texts() const {
        std::vector<QString> texts;
        for (const auto& toast : bot->_toasts) {
            if (!toast) continue;
            QString all;
            for (auto* label : toast->findChildren<QLabel*>()) all += label->text();
            texts.push_back(all);
        }
        return texts;
    }
    // One pass isn't enough, since handling a layout request can post further ones to parents and
    // children.
    void lay_out() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    fs::path log_file() const { return bot->_engine_log_path; }
    // Adds raw bytes to the engine's log file; binary mode keeps "\r\n" and invalid bytes as
    // given. It isn't the window's method of the same name, which takes a line of the engine's
    // output. Closing the stream at the end makes the bytes visible to the next tick.
    void append_log(const std::string& bytes) {
        fs::create_directories(log_file().parent_path());
        std::ofstream out(log_file(), std::ios::binary | std::ios::app);
        out << bytes;
    }

    // Members are destroyed in reverse order of declaration: engine, window, root, timers. That is
    // the order TearDown uses, so keep it when adding one.
    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> bot;
    std::shared_ptr<platform::fake::scripted_child> engine;
};

// Fixes what the page shows before anything runs, including the texts set by the first ticks. The
// uptime tile uses an em dash for "nothing yet" and the last-action tile a plain hyphen, and the
// tile test below relies on that difference to find them.
TEST_F(ControlPage, AFreshStartUpShowsTheStoppedPage) {
    auto& b = make();
    const auto& p = launcher::palette();
    EXPECT_EQ(b.status_var->get(), QStringLiteral("متوقف"));
    EXPECT_EQ(colour_of(b.status_dot), lc(p.DANGER));
    EXPECT_FALSE(b.heartbeat->_running);
    EXPECT_FALSE(b.start_toggle->get());
    EXPECT_TRUE(b.compact_btn->isHidden());
    EXPECT_EQ(b.stat_uptime_var->get(), QStringLiteral("\u2014"));
    EXPECT_EQ(launcher::without_direction_marks(b.stat_errors_var->get()), QStringLiteral("0 / 0"));
    EXPECT_EQ(colour_of(b.stat_errors_label), lc(p.TEXT_PRIMARY));
    EXPECT_EQ(b.stat_suicide_var->get(), QStringLiteral("0 انتحار"));
    EXPECT_EQ(b.stat_rounds_var->get(), QStringLiteral("0 جولة"));
    EXPECT_EQ(b.stat_action_var->get(), QStringLiteral("-")) << "the first tick ran";
    EXPECT_EQ(b.tasks_placeholder->text(), QStringLiteral("ما فيه مهام بعد - شغّل البوت يبدأ يعرضها هنا"));
    EXPECT_EQ(b.tasks_placeholder->parentWidget(), b.tasks_body);
    EXPECT_NE(label_showing(b.alerts_body, QStringLiteral("✅ ما فيه أخطاء أو تحذيرات حتى الآن")), nullptr);
    EXPECT_FALSE(b.log_visible);
    EXPECT_TRUE(b._log_card->isHidden());
    ASSERT_EQ(b.resolution_labels.size(), 2u);
    EXPECT_EQ(b.resolution_labels[0].first, QStringLiteral("1920×1080"));
    EXPECT_EQ(b.resolution_labels[1].first, QStringLiteral("2560×1440"));
    for (const auto& [text, label] : b.resolution_labels) EXPECT_EQ(colour_of(label), lc(p.DANGER));
    // The single-player switch is registered among the settings under its own widget, but the
    // server number isn't: it has its own variable and is saved by its own command on each edit.
    EXPECT_EQ(b.setting_vars.at("singleplayer"), b.singleplayer_toggle);
    EXPECT_EQ(b.setting_vars.count("server_number"), 0u);
    EXPECT_EQ(b.server_number_var->get(), QStringLiteral("0"));
    EXPECT_FALSE(b.singleplayer_toggle->get());
}

TEST_F(ControlPage, TilesStandInTheirColumnsWithAGapOnTheLeftOfAllButTheFirst) {
    auto& b = make();
    lay_out();
    // The card's parent is the cell and the cell's parent is the row that the columns are measured
    // in.
    QWidget* row = card_of(b.stat_errors_label)->parentWidget()->parentWidget();
    // Listed by column from the left: uptime, errors, recovery, last action. The two tiles without
    // a handle of their own are found by their placeholder text.
    std::vector<launcher::widgets::Card*> tiles{card_of(label_showing(row, QStringLiteral("\u2014"))),
                                                card_of(b.stat_errors_label), b.recovery_tile,
                                                card_of(label_showing(row, QStringLiteral("-")))};
    for (auto* t : tiles) ASSERT_NE(t, nullptr);
    EXPECT_EQ(in(tiles[0], row).left(), 0) << "column 0 is the leftmost, with no gap";
    // Starts at 1 because a gap belongs to the left side of its tile, and column 0 has none.
    for (size_t c = 1; c < tiles.size(); ++c)
        EXPECT_EQ(in(tiles[c], row).left() - in(tiles[c - 1], row).right() - 1, 6) << c;
    EXPECT_EQ(in(tiles[3], row).right(), row->width() - 1) << "no gap on the right";

    // The first value of the dual tile is the rightmost, 10 px from the second.
    auto* suicides = label_showing(b.recovery_tile, b.stat_suicide_var->get());
    auto* rounds = label_showing(b.recovery_tile, b.stat_rounds_var->get());
    ASSERT_TRUE(suicides && rounds);
    EXPECT_EQ(in(suicides, b.recovery_tile).left() - in(rounds, b.recovery_tile).right() - 1, 10);
    // The single tile's value is right-aligned across the tile.
    EXPECT_TRUE(b.stat_errors_label->alignment() & Qt::AlignRight);
    // AlignAbsolute keeps Qt from mirroring AlignRight when the layout runs right to left; without
    // it the value would move to the left edge.
    EXPECT_TRUE(b.stat_errors_label->alignment() & Qt::AlignAbsolute);
    EXPECT_EQ(b.stat_errors_label->width(), card_of(b.stat_errors_label)->width() - 32);
}

// Builds three groups in a bare row to show the defaults and the optional arguments. The first two
// register under the same key; the third passes its own padding, no registration and the left
// side.
TEST_F(ControlPage, AFieldGroupDocksBindsAndRegistersAsAsked) {
    auto& b = make();
    launcher::SideRow row(nullptr, launcher::palette().BG_CARD);
    row.resize(700, 50);
    auto first = b._build_field_group(&row, QStringLiteral("A"), QStringLiteral("tip"), "k", 0, 5);
    // The starting value may be an integer, a text or a float; all three end up as text in the
    // variable: "0", "x" and "2.5".
    auto second = b._build_field_group(&row, QStringLiteral("B"), QStringLiteral("tip"), "k", "x", 5);
    // Taken after the second group, so the comparison further down shows what the third one did to
    // the map.
    const auto before = b.setting_vars;
    auto third = b._build_field_group(&row, QStringLiteral("C"), QStringLiteral("tip"), "k", 2.5, 5, {0, 0}, false,
                                      "left");
    row.show();
    lay_out();
    const auto groups = row.findChildren<launcher::SideRow*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->geometry().right(), 699) << "docked right with no gap on its right";
    // Unless told otherwise a group keeps 14 px on its left and none on its right, so the first
    // group sits flush with the row's edge at 699 and the second begins after the gap.
    EXPECT_EQ(groups[0]->geometry().left() - groups[1]->geometry().right() - 1, 14) << "14 px on the left";
    EXPECT_EQ(groups[2]->geometry().left(), 0) << "left with (0, 0)";
    EXPECT_EQ(first->get(), QStringLiteral("0"));
    EXPECT_EQ(second->get(), QStringLiteral("x"));
    EXPECT_EQ(third->get(), QStringLiteral("2.5"));
    EXPECT_EQ(b.setting_vars.at("k"), second.get()) << "the second registration replaces the first";
    EXPECT_EQ(b.setting_vars, before) << "register false leaves setting_vars alone";

    // The icon at the right, the entry to its left, flush; editing changes the variable.
    auto* entry = groups[0]->findChild<launcher::widgets::RoundedEntry*>();
    auto* icon = groups[0]->findChild<QLabel*>();
    EXPECT_EQ(icon->geometry().left() - entry->geometry().right() - 1, 6);
    // Text typed into the entry reaches the variable that the builder returned.
    entry->entry->setText(QStringLiteral("17"));
    EXPECT_EQ(first->get(), QStringLiteral("17"));

    // The tip is no label: it is the tooltip of the icon and of the entry alike.
    EXPECT_EQ(groups[0]->findChildren<QLabel*>().size(), 1u);
    for (QWidget* target : {static_cast<QWidget*>(icon), static_cast<QWidget*>(entry)}) {
        // The event is sent straight to the widget, so the test doesn't depend on where the
        // pointer really is. The tooltip is a separate top-level window, which is why it is looked
        // for among those and not under the group.
        QEnterEvent enter(QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), target->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(target, &enter);
        QString shown;
        for (auto* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "TorvanekTooltip" && w->isVisible()) shown = w->findChild<QLabel*>()->text();
        }
        EXPECT_EQ(shown, QStringLiteral("tip"));
        // Hides this tooltip before the next target is entered; otherwise the second round could
        // read the first one's text.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(target, &leave);
    }
}


TEST_F(ControlPage, TheServerNumberIsSavedOnEveryChangeAndNotAtTheBuild) {
    write(paths().SETTINGS_FILE, R"({"server_number": 4127, "singleplayer": true})");
    auto& b = make();
    // Read once the window stands, so the comparison at the end covers what the switch does.
    const std::string stored = read(paths().SETTINGS_FILE);
    EXPECT_EQ(b.server_number_var->get(), QStringLiteral("4127"));
    EXPECT_TRUE(b.singleplayer_toggle->get());
    std::vector<QString> saved;
    // Replaces the saving command with a recorder. Typing from here on doesn't reach the settings
    // file, and the list shows how often the command ran and with what text.
    b.server_number_command = [&](const launcher::widgets::text_variable& var) { saved.push_back(var->get()); };
    launcher::widgets::RoundedEntry* entry = nullptr;
    for (auto* e : root->findChildren<launcher::widgets::RoundedEntry*>()) {
        // The entry has no name to look it up by; it is the one bound to the server number's
        // variable.
        if (e->variable() == b.server_number_var) entry = e;
    }
    ASSERT_NE(entry, nullptr);
    // Emptying the field is a change of its own, so "12" typed after it gives three calls: "", "1"
    // and "12". The command has to cope with an empty number.
    entry->entry->clear();
    QTest::keyClicks(entry->entry, QStringLiteral("12"));
    EXPECT_EQ(saved, (std::vector<QString>{"", "1", "12"}));
    entry->entry->clear();
    EXPECT_EQ(saved.back(), QString());

    // The single-player switch only shows the other world's yaw; the footer's save writes it.
    b.singleplayer_toggle->toggle();
    b.singleplayer_toggle->toggle();
    EXPECT_EQ(read(paths().SETTINGS_FILE), stored) << "nothing written by the switch";
}

// The window starts unpinned. Calling the command with false asks for what is already so, and must
// neither move the window in the stacking order nor show a toast; true then makes exactly one
// window call.
TEST_F(ControlPage, ThePinSwitchSetToTheStoredStateDoesNothing) {
    auto& b = make();
    // Drops what the build itself recorded, so the lists below hold just the switch's calls.
    desk->clear_events();
    b.pin_toggle->command(false);
    EXPECT_TRUE(desk->events_of(platform::fake::event_kind::set_window_pos).empty());
    EXPECT_TRUE(b._toasts.empty());
    b.pin_toggle->command(true);
    EXPECT_TRUE(b.always_on_top_flag());
    EXPECT_EQ(desk->events_of(platform::fake::event_kind::set_window_pos).size(), 1u);
}

// The two built-in sizes come first and the file's keys follow in file order, without repeating a
// built-in one. A file whose top level isn't an object adds nothing. The "x" of a well-formed key
// is shown as "×", while "1920X1080" is kept as written.
TEST_F(ControlPage, TheResolutionsComeFromTheCustomRegionFileAndFollowTheGameWindow) {
    struct res_case {
        const char* name;
        const char* file;  // nullptr: none
        std::vector<QString> listed;
    };
    const std::vector<res_case> cases{
        {"no file", nullptr, {"1920×1080", "2560×1440"}},
        {"two keys in file order", R"({"3440x1440": {}, "1280x720": {"a": 1}})",
         {"1920×1080", "2560×1440", "3440×1440", "1280×720"}},
        {"a list", "[1, 2]", {"1920×1080", "2560×1440"}},
        {"the built-in sizes captured too", R"({"1920x1080": {"inventory": {}}, "3440x1440": {}, "2560x1440": {}})",
         {"1920×1080", "2560×1440", "3440×1440"}},
        {"an upper-case X", R"({"1920X1080": {}})", {"1920×1080", "2560×1440", "1920X1080"}},
    };
    const auto& p = launcher::palette();
    for (const auto& c : cases) {
        const fs::path file = paths().JSON_DIR / "roi_regions_custom.json";
        // Clears what the previous case left, so that "no file" really has none.
        fs::remove(file);
        if (c.file) write(file, c.file);
        auto& b = make();
        std::vector<QString> listed;
        for (const auto& [text, label] : b.resolution_labels) listed.push_back(text);
        EXPECT_EQ(listed, c.listed) << c.name;
        lay_out();
        EXPECT_GT(in(b.resolution_labels[0].second, root.get()).x(), in(b.resolution_labels[1].second, root.get()).x())
            << c.name << ": the first entry is the rightmost";

        // The window's size decides, not its place: 2020 - 100 = 1920 and 1130 - 50 = 1080. The
        // entry "1920X1080" stays red although its numbers agree.
        const auto game = desk->add_window({"ARK: Survival Ascended", {100, 50, 2020, 1130}});
        b._tick_resolution_status();
        for (const auto& [text, label] : b.resolution_labels)
            EXPECT_EQ(colour_of(label), lc(text == QStringLiteral("1920×1080") ? p.SUCCESS : p.DANGER))
                << c.name << " " << text.toStdString();
        desk->close_window(game);
        // With the game window gone the next tick turns the green entry red again; nothing is
        // remembered from the tick before.
        b._tick_resolution_status();
        for (const auto& [text, label] : b.resolution_labels) EXPECT_EQ(colour_of(label), lc(p.DANGER)) << c.name;
        EXPECT_EQ(timers->delays().back(), 2000);
    }
}

// Broken JSON isn't treated as an empty file: the page falls back to the built-in sizes and tells
// the user which file couldn't be read.
TEST_F(ControlPage, AMalformedRegionFileGivesTheBuiltInsAndAWarning) {
    const fs::path file = paths().JSON_DIR / "roi_regions_custom.json";
    write(file, "{broken");
    auto& b = make();
    EXPECT_EQ(b.resolution_labels.size(), 2u);
    // The toast is looked for after the pending events have run.
    QApplication::processEvents();
    const auto texts = toast_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("ما قدرت أقرأ الملف: "))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("roi_regions_custom.json")));
    // The broken file stays as it was, so the user can still repair it by hand.
    EXPECT_EQ(read(file), "{broken");
}

// The note names a size whose folder is missing, empty or holds files other than images. Built-in
// and custom sizes get separate lines with different endings, since the places for a built-in size
// are already known while a custom size needs both pictures and places captured.
TEST_F(ControlPage, ANoteUnderTheSizesNamesThoseWhoseImageFolderHoldsNoImage) {
    using enum icons;
    const QString built_in_tail = QStringLiteral(" - التقط صورها بصفحة \"التقاط القوالب\" (مكانها جاهز بالبوت)");
    const QString custom_tail = QStringLiteral(" - التقط صورها ومكانها بصفحة \"التقاط القوالب\"");
    struct note_case {
        const char* name;
        icons at_1080, at_1440, at_1600;
        QString note;  // without its direction marks; empty: hidden
    };
    // With everything missing, both built-in sizes share one line and the custom size has the
    // second. When nothing is missing the text is empty and the label hidden.
    const std::vector<note_case> cases{
        {"every folder missing", missing, missing, missing,
         QStringLiteral("ما فيه صور قوالب بعد للدقتين 1920×1080 و2560×1440") + built_in_tail +
             QStringLiteral("\nما فيه صور قوالب بعد للدقة 1600×900") + custom_tail},
        {"an empty built-in folder", empty, png, png, QStringLiteral("ما فيه صور قوالب بعد للدقة 1920×1080") + built_in_tail},
        {"other files only", other_files, png, other_files,
         QStringLiteral("ما فيه صور قوالب بعد للدقة 1920×1080") + built_in_tail +
             QStringLiteral("\nما فيه صور قوالب بعد للدقة 1600×900") + custom_tail},
        {"an empty custom folder", png, png, empty, QStringLiteral("ما فيه صور قوالب بعد للدقة 1600×900") + custom_tail},
        {"images everywhere", png, png, png, QString()},
    };
    // 1920x1080 also stands in the file: listed and named once.
    write(paths().CUSTOM_ROI_FILE, R"({"1600x900": {"inventory": {}}, "1920x1080": {}})");
    for (const auto& c : cases) {
        lay_icons("1920x1080", c.at_1080);
        lay_icons("2560x1440", c.at_1440);
        lay_icons("1600x900", c.at_1600);
        // A new window per case, so the note is the one the build produces, without a tick being
        // called.
        auto& b = make();
        ASSERT_NE(b.resolution_note, nullptr);
        EXPECT_EQ(launcher::without_direction_marks(b.resolution_note->text()), c.note) << c.name;
        EXPECT_EQ(b.resolution_note->isHidden(), c.note.isEmpty()) << c.name;
        // In right-to-left text a size could be laid out with its numbers swapped, as 1080×1920.
        // So the order on screen is checked for the sizes the note names.
        for (const char* size : {"1920×1080", "2560×1440", "1600×900"}) {
            if (c.note.contains(QString::fromUtf8(size))) {
                EXPECT_TRUE(launcher_test::reads_left_to_right(b.resolution_note->text(), QString::fromUtf8(size),
                                                               b.resolution_note->font()))
                    << c.name << " " << size;
            }
        }
        EXPECT_EQ(card_of(b.resolution_note), card_of(b.resolution_labels[0].second)) << c.name;
    }
    // The tick follows the folders.
    auto& b = make();
    // The last case above left images in all folders, so this window starts without a note and a
    // change below is the tick's doing.
    EXPECT_TRUE(b.resolution_note->isHidden());
    lay_icons("2560x1440", missing);
    b._tick_resolution_status();
    EXPECT_EQ(launcher::without_direction_marks(b.resolution_note->text()),
              QStringLiteral("ما فيه صور قوالب بعد للدقة 2560×1440") + built_in_tail);
    EXPECT_FALSE(b.resolution_note->isHidden());
    lay_icons("2560x1440", png);
    b._tick_resolution_status();
    EXPECT_TRUE(b.resolution_note->isHidden());
    // The engine's own folder of a built-in size counts too: it reads that one first.
    lay_icons("1920x1080", missing);
    lay_icons("1080", png);
    b._tick_resolution_status();
    EXPECT_TRUE(b.resolution_note->isHidden()) << b.resolution_note->text().toStdString();
    // The short-named folder now exists but holds nothing, and the long-named one is missing, so
    // the size counts as lacking images again.
    lay_icons("1080", empty);
    b._tick_resolution_status();
    EXPECT_FALSE(b.resolution_note->isHidden());
}

// With images laid for 2560×1440, the note names just 1920×1080. Saving one capture for that size
// hides the note and deleting it brings the note back, both without a tick in between.
TEST_F(ControlPage, ASavedOrDeletedCaptureUpdatesTheNoteAtOnce) {
    lay_icons("2560x1440", icons::png);
    auto& b = make();
    EXPECT_TRUE(b.resolution_note->text().contains(QStringLiteral("1920×1080")));
    // The capture page is built first, so the save and the delete run with it in place.
    b._ensure_page("capture");
    QImage cropped(50, 30, QImage::Format_RGB888);
    cropped.fill(Qt::darkCyan);
    // The picture is as large as the box it was cut from: 60 - 10 = 50 wide and 40 - 10 = 30 high.
    // The last two numbers are the screen size that picks the folder.
    b._save_captured_template("inventory", cropped, {10, 10, 60, 40}, 1920, 1080);
    ASSERT_TRUE(fs::exists(paths().DUDEZ_DIR / "assets" / "icons1920x1080" / "inventory.png"));
    EXPECT_TRUE(b.resolution_note->isHidden()) << b.resolution_note->text().toStdString();
    b._delete_captured_template("1920x1080", "inventory");
    EXPECT_FALSE(b.resolution_note->isHidden());
    EXPECT_TRUE(b.resolution_note->text().contains(QStringLiteral("1920×1080")));
}

// The note shown whole inside the resolutions card, at the starting size and the smallest.
TEST_F(ControlPage, TheSizesNoteWrapsInsideItsCard) {
    struct shot_case {
        const char* name;
        int w, h;
        bool images;
        const char* custom;  // the custom region file, nullptr: none
    };
    const std::vector<shot_case> cases{
        {"control_page_1360x870_no_images", 1360, 870, false, nullptr},
        {"control_page_1280x750_no_images", 1280, 750, false, R"({"3440x1440": {}, "1600x900": {}, "1280x720": {}})"},
        {"control_page_1280x750_images", 1280, 750, true, nullptr},
    };
    for (const auto& c : cases) {
        // Both built-in folders are set anew for each case, because files from the case before
        // would still be there.
        for (const char* key : {"1920x1080", "2560x1440"}) lay_icons(key, c.images ? icons::png : icons::missing);
        fs::remove(paths().CUSTOM_ROI_FILE);
        if (c.custom) write(paths().CUSTOM_ROI_FILE, c.custom);
        auto& b = make();
        root->resize(c.w, c.h);
        // Runs the timers the build armed, moving the clock on by half a second per shot. The
        // limit of 40 is needed because the ticks arm themselves again, so fire_next() wouldn't
        // run dry.
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        lay_out();
        QWidget* body = b.tasks_body->parentWidget()->parentWidget();
        auto* res_card = card_of(b.resolution_labels[0].second);
        EXPECT_EQ(b.resolution_note->isHidden(), c.images) << c.name;
        // The resolutions card ends at the last pixel of the page body; bottom() is inclusive,
        // hence the - 1.
        EXPECT_EQ(in(res_card, body).bottom(), body->height() - 1) << c.name;
        EXPECT_EQ(res_card->height(), res_card->sizeHint().height()) << c.name;
        if (!c.images) {
            // A wrapping label can be given less height than its lines need and would then cut
            // them off silently. heightForWidth() at the real width tells what it needs.
            EXPECT_GE(b.resolution_note->height(), b.resolution_note->heightForWidth(b.resolution_note->width())) << c.name;
            EXPECT_LE(in(b.resolution_note, res_card).bottom() + 12, res_card->height()) << c.name << ": inside the card";
            EXPECT_GT(in(b.resolution_note, res_card).top(), in(b.resolution_labels[0].second, res_card).bottom()) << c.name;
        }
        launcher_test::save_shot(root->grab().toImage(), c.name);
        launcher_test::save_shot(res_card->grab().toImage().scaled(res_card->size() * 2), std::string(c.name) + "_card_x2");
        if (c.h == 750) {
            // Scrolled to the end: the whole card shows.
            auto* bar = b.control_scroll->verticalScrollBar();
            // At 750 px the card may lie below the visible part, so the page is scrolled down
            // before the card is measured against the viewport.
            bar->setValue(bar->maximum());
            lay_out();
            EXPECT_LE(in(res_card, b.control_scroll->viewport()).bottom(), b.control_scroll->viewport()->height() - 1) << c.name;
            launcher_test::save_shot(root->grab().toImage(), std::string(c.name) + "_scrolled");
        }
        if (!c.images) {
            const QImage note = b.resolution_note->grab().toImage();
            // The left half is cut out and enlarged three times: half the width times three is
            // width * 3 / 2.
            launcher_test::save_shot(note.copy(0, 0, note.width() / 2, note.height()).scaled(note.width() * 3 / 2, note.height() * 3),
                                     std::string(c.name) + "_note_left_x3");
        }
    }
}

// 3725 seconds are 3600 + 2 × 60 + 5, so 01:02:05. Hours don't roll over into days: 90000 gives
// 25, and 360000 gives three digits. A negative span is shown as zero.
TEST_F(ControlPage, UptimeIsWrittenAsHoursMinutesAndSeconds) {
    const std::vector<std::pair<long long, const char*>> cases{
        {0, "00:00:00"}, {3725, "01:02:05"}, {90000, "25:00:00"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(launcher::format_uptime(seconds), QString(text)) << seconds;
}

TEST_F(ControlPage, TheStatisticsTickFollowsTheEngine) {
    auto& b = make();
    const auto& p = launcher::palette();
    run_engine();
    // A start time in the future would give a negative span if the wall clock were used for the
    // uptime. The tick has to take the monotonic start set on the next line, 3725 seconds ago.
    b.bot_start_time = platform::time_now() + 5000;  // the wall clock was set back since
    b._bot_start_monotonic = platform::monotonic() - 3725;
    b.error_count = 3;
    b.warning_count = 12;
    b.last_action = QStringLiteral("pego_station");
    b._tick_stats();
    EXPECT_EQ(b.stat_uptime_var->get(), QStringLiteral("01:02:05"));
    EXPECT_EQ(launcher::without_direction_marks(b.stat_errors_var->get()), QStringLiteral("3 / 12"));
    EXPECT_EQ(colour_of(b.stat_errors_label), lc(p.DANGER));
    EXPECT_EQ(b.stat_action_var->get(), QStringLiteral("pego_station"));
    EXPECT_EQ(timers->delays().back(), 1000);

    // The engine ended by itself: the uptime freezes; a stop clears it.
    stop_engine();
    // The process is gone but bot_start_time is still set. That combination means the engine ended
    // by itself, so the last uptime stays although the clock moves on ten seconds.
    b.process.reset();
    desk->advance(10);
    b.error_count = 0;
    b.warning_count = 7;
    b._tick_stats();
    EXPECT_EQ(b.stat_uptime_var->get(), QStringLiteral("01:02:05"));
    EXPECT_EQ(colour_of(b.stat_errors_label), lc(p.TEXT_PRIMARY)) << "warnings never colour it";
    // Clearing the start time is what tells a stop from an engine that ended by itself; the next
    // tick puts the dash back.
    b.bot_start_time.reset();
    b._tick_stats();
    EXPECT_EQ(b.stat_uptime_var->get(), QStringLiteral("\u2014"));
}

TEST_F(ControlPage, AFailingTickStillReArms) {
    auto& b = make();
    // The count before the tick, so that exactly one new timer can be shown after it.
    const auto armed = timers->delays().size();
    // The tile's text has to change, from "0 / 0" to "1 / 0", for the variable to signal its
    // readers and so reach the one that throws.
    b.error_count = 1;
    // A step of the tick that raises: a reader of the errors text that fails.
    QObject::connect(b.stat_errors_var.get(), &launcher::widgets::TextVariable::changed, root.get(),
                     [](const QString&) { throw std::runtime_error("a failing reader"); });
    ::testing::internal::CaptureStderr();
    // The exception must not leave this call. A tick that failed without arming its successor
    // would stop the statistics for the rest of the session.
    b._tick_stats();
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("a failing reader"), std::string::npos) << "the guard reports it";
    EXPECT_EQ(timers->delays().size(), armed + 1);
    EXPECT_EQ(timers->delays().back(), 1000);
}

// The tick remembers a byte offset into the log and searches only what lies beyond it. The counts
// add up over the window's life: a log that starts again moves the offset back but doesn't reset
// them.
TEST_F(ControlPage, RecoveryCountsReadOnlyWhatTheLogGained) {
    auto& b = make();
    const std::string suicide = "14:00:01 - INFO - suicide - suicide done: char died from the implant - respawning\r\n";
    const std::string round =
        "14:00:02 - CRITICAL - enter - bot is now in the render pod rendering the station after 2 attempts\r\n";

    // Missing file: the texts stay.
    b.stat_suicide_var->set(QStringLiteral("kept"));
    // Without a log file the tick returns before it writes the texts, so a value set by hand
    // survives.
    b._tick_recovery_counts();
    EXPECT_EQ(b.stat_suicide_var->get(), QStringLiteral("kept"));

    // The invalid bytes in the middle must neither stop the search nor shift the offset, which
    // counts bytes and has to equal the file's size afterwards.
    append_log(suicide + "noise \xff\xfe bytes\r\n" + round + suicide);
    b._tick_recovery_counts();
    EXPECT_EQ(b.suicide_count, 2);
    EXPECT_EQ(b.round_count, 1);
    EXPECT_EQ(b.stat_suicide_var->get(), QStringLiteral("2 انتحار"));
    EXPECT_EQ(b.stat_rounds_var->get(), QStringLiteral("1 جولة"));
    EXPECT_EQ(b._engine_log_offset, fs::file_size(log_file()));

    // A phrase split between two reads is not counted, nor one in another letter case.
    append_log("14:00:03 - INFO - suicide - suicide done: char di");
    // The offset moves past the half phrase, so the second read begins in its middle and finds
    // nothing. The search also respects letter case, so the count stays at 2.
    b._tick_recovery_counts();
    append_log("ed from the implant - respawning\r\nSUICIDE DONE: CHAR DIED FROM THE IMPLANT\r\n");
    b._tick_recovery_counts();
    EXPECT_EQ(b.suicide_count, 2);

    // Emptied by a new run: read from the start.
    write(log_file(), round);
    // The file is now shorter than the offset, a sure sign of a new log. Its one round is added to
    // the earlier one, making 2.
    b._tick_recovery_counts();
    EXPECT_EQ(b.round_count, 2);
    EXPECT_EQ(b._engine_log_offset, round.size());

    // Emptied and already grown past the offset: a new log too, read from its start.
    write(log_file(), suicide + suicide + round);
    // This log is longer than the stored offset, so its size alone doesn't show that it was
    // replaced. Reading on from the old offset would miss its beginning; read in full it adds two
    // suicides (2 + 2 = 4) and one round (2 + 1 = 3).
    b._tick_recovery_counts();
    EXPECT_EQ(b._engine_log_offset, fs::file_size(log_file()));
    EXPECT_EQ(b.suicide_count, 4);
    EXPECT_EQ(b.round_count, 3);
}

// Writes through the engine's own log handler instead of a hand-made line, so a change to the
// handler's layout that hid the phrases from the tick would show here.
TEST_F(ControlPage, TheEngineLogHandlersRecordsAreCounted) {
    auto& b = make();
    fs::create_directories(log_file().parent_path());
    write(log_file(), "");
    namespace logs = source::logs::dudezlogs;
    logs::file_handler handler(log_file());
    const auto record = [](int level, const std::string& message) {
        logs::log_record r;
        r.logger_name = "Dudez";
        r.level = level;
        r.level_name = logs::level_name(level);
        r.function = "f";
        r.message = message;
        return r;
    };
    handler.handle(record(logs::INFO_LEVEL, "suicide done: char died from the implant - respawning"));
    handler.handle(record(logs::CRITICAL_LEVEL, "bot is now in the render pod rendering the station after 1 attempts"));
    b._tick_recovery_counts();
    handler.handle(record(logs::INFO_LEVEL, "suicide done: char died from the implant - respawning"));
    // The second tick finds one more suicide and must not count the earlier records again: 1 + 1 =
    // 2, and the rounds stay at 1.
    b._tick_recovery_counts();
    EXPECT_EQ(b.suicide_count, 2);
    EXPECT_EQ(b.round_count, 1);
}

// The engine writes its records to its log file only: the tail counts and alerts those of the
// alerting levels for the run started here, once each, as it counts the output's lines.
TEST_F(ControlPage, TheEnginesLoggedErrorsAndWarningsReachTheTileTheAlertsAndTheLog) {
    auto& b = make();
    fs::create_directories(log_file().parent_path());
    namespace logs = source::logs::dudezlogs;
    // Like the helper in the test before, but with the function name given, since that name
    // appears in the shown line.
    const auto record = [](int level, const std::string& function, const std::string& message) {
        logs::log_record r;
        r.logger_name = "Dudez";
        r.level = level;
        r.level_name = logs::level_name(level);
        r.function = function;
        r.message = message;
        return r;
    };
    {
        // A log left by an earlier run, read before any start: not this run's errors.
        logs::file_handler earlier(log_file());
        earlier.handle(record(logs::ERROR_LEVEL, "f", "from the last session"));
    }
    // With no engine running, the tick passes over the old error. It neither counts it nor raises
    // an alert.
    b._tick_stats();
    EXPECT_EQ(b.error_count, 0);
    EXPECT_TRUE(b.alerts.empty());

    // Must come before the records: the tail takes errors and warnings for a run started by this
    // window.
    run_engine();
    write(log_file(), "");  // the engine empties its log as it starts
    // Opened after the log was emptied, as the engine would do, so its records start at the top of
    // the file.
    logs::file_handler handler(log_file());
    handler.handle(record(logs::INFO_LEVEL, "visit", "تنفيذ المهمة: snail1"));
    handler.handle(record(logs::ERROR_LEVEL, "execute_task",
                          "task snail1 raised an exception, skipping this round:\n  raised inside snail1.execute()\n"
                          "region_not_captured_error: no captured template/coordinates for 'inventory'"));
    handler.handle(record(logs::WARNING_LEVEL, "feed", "berries low"));
    handler.handle(record(logs::CRITICAL_LEVEL, "pod", "stuck"));
    b._tick_stats();
    // ERROR and CRITICAL both count as errors, which makes 2; the warning makes 1 and the INFO
    // record is left out.
    EXPECT_EQ(b.error_count, 2);
    EXPECT_EQ(b.warning_count, 1);
    EXPECT_EQ(launcher::without_direction_marks(b.stat_errors_var->get()), "2 / 1") << "shown in the same tick";
    EXPECT_EQ(colour_of(b.stat_errors_label), lc(launcher::palette().DANGER));
    // Newest first. The critical record was written last, so it stands at index 0, and its kind is
    // given as "ERROR".
    ASSERT_EQ(b.alerts.size(), 3u);
    EXPECT_EQ(b.alerts[0].kind, "ERROR");
    EXPECT_EQ(b.alerts[0].text, "stuck");
    EXPECT_EQ(b.alerts[1].kind, "WARNING");
    EXPECT_EQ(b.alerts[1].text, "berries low");
    EXPECT_EQ(b.alerts[2].text, "task snail1 raised an exception, skipping this round:\n  raised inside snail1.execute()\n"
                                "region_not_captured_error: no captured template/coordinates for 'inventory'")
        << "the message, with the lines that carry it on";
    EXPECT_EQ(b.alerts_body->findChildren<QLabel*>("alert_text").size(), 3);
    EXPECT_EQ(b.last_action, "-") << "the task list names what runs, not the record's function";
    const QString shown = launcher::without_direction_marks(b.log_text->toPlainText());
    EXPECT_TRUE(shown.contains("ERROR - execute_task - task snail1 raised")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("raised inside snail1.execute()"));
    EXPECT_FALSE(shown.contains(QString::fromUtf8("تنفيذ المهمة"))) << "an INFO record is not shown";

    // Nothing new, nothing counted; a record whose end is still being written waits for it.
    b._tick_stats();
    append_log("12:00:09 - ERROR - open - unable to open");
    // The appended text has no line end yet, so the tick holds it back instead of raising an alert
    // with half a message. Records differ here from the recovery phrases, where the part before a
    // split is simply passed over.
    b._tick_stats();
    EXPECT_EQ(b.error_count, 2);
    append_log(" the inventory\n");
    b._tick_stats();
    // Once the line is complete the two parts count as one record, and the alert carries the
    // joined message.
    EXPECT_EQ(b.error_count, 3);
    EXPECT_EQ(b.alerts[0].text, "unable to open the inventory");
    EXPECT_EQ(launcher::without_direction_marks(b.stat_errors_var->get()), "3 / 1");

    // The phrases still count beside them.
    handler.handle(record(logs::ERROR_LEVEL, "suicide", "suicide done: char died from the implant - respawning"));
    // One record may serve both purposes: its message counts as a suicide and its level as an
    // error, 3 + 1 = 4.
    b._tick_stats();
    EXPECT_EQ(b.suicide_count, 1);
    EXPECT_EQ(b.error_count, 4);

    // Once stopped, what the log still gains is no run's.
    b.stop_bot();
    handler.handle(record(logs::ERROR_LEVEL, "f", "after the stop"));
    b._tick_stats();
    EXPECT_EQ(b.error_count, 4);
}

TEST_F(ControlPage, ThePulseColoursBothDotsOnlyWhileTheEngineRuns) {
    // The colour brightens over these phases: its green byte goes through 125, 135, 146 and 157.
    const std::vector<std::pair<double, const char*>> phases{
        {0.0, "#137d39"}, {0.12, "#14873e"}, {0.24, "#169243"}, {0.36, "#179d48"}};
    for (const auto& [t, colour] : phases) EXPECT_EQ(launcher::pulse_colour(t), colour) << t;

    auto& b = make();
    const auto& p = launcher::palette();
    // Reads the dot drawn in the status pill by its item tag; it is a shape on a canvas, not a
    // label, so colour_of() can't be used for it.
    const auto pill_dot = [&] { return b.status_pill->item(b.sidebar_status_dot->tag).fill; };
    const std::string pill_before = pill_dot();
    // While stopped, the pulse leaves both dots as they are but still arms its next turn in 60 ms.
    // It can thus pick up again by itself once an engine runs.
    b._pulse_status_dot(0.12);
    EXPECT_EQ(colour_of(b.status_dot), lc(p.DANGER)) << "stopped: never touched";
    EXPECT_EQ(pill_dot(), pill_before);
    EXPECT_EQ(timers->delays().back(), 60);

    run_engine();
    b._pulse_status_dot(0.12);
    EXPECT_EQ(colour_of(b.status_dot), lc("#14873e"));
    EXPECT_EQ(pill_dot(), "#14873e");
}

TEST_F(ControlPage, ThePegoRowStateSetsEveryDirectChild) {
    auto& b = make();
    // The holder is an optional that stays empty until the pego page is built; the call has to
    // return quietly then, and again below when the holder exists without a "row" entry.
    b._set_pego_delay_row_state(false);  // before the pego page: nothing
    b.pego_delay_row_holder.emplace();
    b._set_pego_delay_row_state(false);  // no row yet: nothing
    // The row owns the widgets created under it and deletes them when the test ends.
    QWidget row;
    auto* entry = new QLineEdit(&row);
    auto* button = new QLabel(&row);
    auto* nested_holder = new QWidget(&row);
    auto* nested = new QLineEdit(nested_holder);
    // Two widgets start disabled, one directly in the row and one a level deeper, so that enabling
    // the row shows which of them it reaches.
    button->setEnabled(false);
    nested->setEnabled(false);
    (*b.pego_delay_row_holder)["row"] = &row;
    b._set_pego_delay_row_state(false);
    EXPECT_FALSE(entry->isEnabled());
    b._set_pego_delay_row_state(true);
    for (auto* w : {static_cast<QWidget*>(entry), static_cast<QWidget*>(button), nested_holder})
        EXPECT_TRUE(w->isEnabled());
    // Qt keeps a widget that was disabled by name disabled when its parent is enabled, so this
    // also shows that the method didn't walk down the tree.
    EXPECT_FALSE(nested->isEnabled()) << "deeper widgets keep their own state";
}

// Covers how the log's drawn background and its text follow the size of the canvas, then how tags
// style a line. The text lies 14 px inside the canvas on all sides, so a canvas needs more than 28
// px each way.
TEST_F(ControlPage, TheLogCardHoldsTheTaggedTextInItsRoundedField) {
    auto& b = make();
    const auto& p = launcher::palette();
    std::vector<std::string> names;
    for (const auto& t : b.log_text->tags()) names.push_back(t.name);
    // The order is checked as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"ERROR", "WARNING", "DEBUG", "INFO", "SYSTEM", "RTL"}));
    EXPECT_FALSE(b.log_text->isReadOnly());
    EXPECT_EQ(b.log_text->wordWrapMode(), QTextOption::WordWrap);
    EXPECT_EQ(b.log_placeholder->text(), QStringLiteral("🖥\nما فيه نشاط بعد\nاضغط \"تشغيل البوت\" يبدأ السجل هنا"));

    // Shown in a tall window, the card draws its field once it is laid out.
    root->resize(1360, 1000);
    b._toggle_technical_log();
    lay_out();
    ASSERT_TRUE(b._log_canvas->picture.has_value());
    // The layout may have drawn the field any number of times by now, so the later checks count
    // from here.
    const int drawn = b._log_canvas->picture_updates;

    // 28 px draws nothing and moves nothing; 29 px leaves a 1 px text area.
    const QRect before = b.log_text->geometry();
    // One side of 28 px is enough to skip the work: 28 - 2 × 14 leaves no room for text. A skipped
    // resize leaves both the picture and the text's place untouched.
    b._log_canvas->resize(300, 28);
    b._log_canvas->resize(28, 300);
    EXPECT_EQ(b.log_text->geometry(), before);
    EXPECT_EQ(b._log_canvas->picture_updates, drawn);
    b._log_canvas->resize(300, 29);
    // 300 - 28 = 272 wide and 29 - 28 = 1 high.
    EXPECT_EQ(b.log_text->geometry(), QRect(14, 14, 272, 1));
    EXPECT_EQ(b._log_canvas->picture_updates, drawn + 1);

    b._log_canvas->resize(200, 120);
    const QImage& bg = *b._log_canvas->picture;
    EXPECT_EQ(bg.size(), QSize(200, 120));
    // The corner pixel lies outside the rounded shape and so has the card's colour; the middle has
    // the field's.
    EXPECT_EQ(launcher::imaging::pixel_at(bg, 0, 0), launcher_test::opaque(p.BG_CARD));
    EXPECT_EQ(launcher::imaging::pixel_at(bg, 100, 60), launcher_test::opaque(p.BG_FIELD));
    EXPECT_EQ(b.log_text->geometry(), QRect(14, 14, 172, 92));
    EXPECT_EQ(b._log_canvas->picture_updates, drawn + 2) << "one item, its picture replaced";

    // Without the image library: no new picture, the text still placed.
    {
        // Turns the image library off until the end of the block, so the checks after it have it
        // back.
        launcher_test::without_image_library off;
        b._log_canvas->resize(150, 100);
        EXPECT_EQ(b._log_canvas->picture_updates, drawn + 2);
        EXPECT_EQ(b.log_text->geometry(), QRect(14, 14, 122, 72));
    }

    // Lines take their tag's colour and the RTL tag's right justification.
    b.log_text->insert_end(QStringLiteral("12:00:00 - ERROR - x - boom\n"), {"RTL", "ERROR"});
    b.log_text->insert_end(QStringLiteral("plain\n"), {"RTL"});
    const QTextBlock first = b.log_text->document()->firstBlock();
    EXPECT_EQ(launcher::without_direction_marks(first.text()), QStringLiteral("12:00:00 - ERROR - x - boom"));
    EXPECT_TRUE(first.blockFormat().alignment() & Qt::AlignRight);
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color().name().toStdString(), lc(p.DANGER));
    EXPECT_EQ(launcher::without_direction_marks(first.next().text()), QStringLiteral("plain"));
    EXPECT_TRUE(first.next().blockFormat().alignment() & Qt::AlignRight);
    // The RTL tag alone must set no colour. Testing for the property tells "none set" from a
    // colour that merely happens to equal the default.
    EXPECT_FALSE(first.next().begin().fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

// A press moves each monitor by the step and keeps the result inside the monitor's range: 95 + 10
// is written as 100, and 0 - 10 as 0. The toast is for the case where no monitor took the value,
// which includes having none.
TEST_F(ControlPage, BrightnessPressesStepEveryMonitorAndOnlyNoneAcceptingIsTold) {
    struct bright_case {
        const char* name;
        std::vector<platform::fake::physical_monitor_spec> monitors;
        int delta;
        std::vector<platform::DWORD> first_writes;
        bool toast;
    };
    const std::vector<bright_case> cases{
        {"95 of 0 to 100", {{0, 95, 100}}, 10, {100}, false},
        {"at the maximum", {{0, 100, 100}}, 10, {100}, false},
        {"at the minimum", {{0, 0, 100}}, -10, {0}, false},
        {"none accepts", {{0, 50, 100, false, true}}, 10, {}, true},
        {"no monitor", {}, 10, {}, true},
        {"one of two", {{0, 50, 100, true, true}, {0, 50, 100, false, true}}, -10, {40}, false},
    };
    for (const auto& c : cases) {
        // The window goes before its fake desk is replaced, so nothing in it is left using the old
        // one.
        bot.reset();
        root.reset();
        desk = &platform::fake::install();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, 1920, 1040}});
        auto& b = make();
        std::vector<platform::HANDLE> handles;
        for (const auto& m : c.monitors) handles.push_back(desk->add_physical_monitor(m));
        b._do_adjust_brightness(c.delta);
        // The steps run outside the press, so the test waits up to 2000 × 5 ms for them. The
        // assertion after it keeps a timeout apart from a wrong value.
        for (int i = 0; i < 2000 && !launcher::testing::brightness_idle(); ++i) QTest::qWait(5);
        ASSERT_TRUE(launcher::testing::brightness_idle()) << c.name;
        // Gives the result a chance to reach the window as a toast before the toasts are read.
        QApplication::processEvents();
        // Only the first monitor's writes are compared. In the last case it accepts 50 - 10 = 40,
        // and that alone is enough to keep the toast away although the second refuses.
        if (!handles.empty()) {
            EXPECT_EQ(desk->physical_monitor(handles[0]).writes, c.first_writes) << c.name;
        }
        const auto texts = toast_texts();
        EXPECT_EQ(texts.size(), c.toast ? 1u : 0u) << c.name;
        if (c.toast && !texts.empty()) {
            EXPECT_TRUE(texts[0].contains(QStringLiteral("DDC/CI"))) << texts[0].toStdString();
        }
    }
}

// Each press builds on the one before: 50, 60, 70, 60. If the presses ran side by side, each could
// start from 50 and the writes might be 60, 60 and 40.
TEST_F(ControlPage, BrightnessPressesRunOneAfterAnother) {
    auto& b = make();
    const auto handle = desk->add_physical_monitor({0, 50, 100});
    b._do_adjust_brightness(10);
    b._do_adjust_brightness(10);
    b._do_adjust_brightness(-10);
    for (int i = 0; i < 2000 && !launcher::testing::brightness_idle(); ++i) QTest::qWait(5);
    EXPECT_EQ(desk->physical_monitor(handle).writes, (std::vector<platform::DWORD>{60, 70, 60}));
}

// A window that goes takes its presses with it: none waits or runs once it is gone, so none is
// left inside the layer, which goes with the program's static objects after main.
TEST_F(ControlPage, AGoneWindowsBrightnessPressesEndWithIt) {
    auto& b = make();
    desk->add_physical_monitor({0, 50, 100});
    // Enough presses that many are likely still waiting when the window goes; the steps alternate
    // between up and down.
    for (int i = 0; i < 2000; ++i) b._do_adjust_brightness(i % 2 == 0 ? 1 : -1);
    // Kept as a bare address, used merely as the key under which the presses were filed; it isn't
    // read through after the window is gone.
    const void* gone = &b;
    bot.reset();
    root.reset();
    // Asked right after the destructors, with no waiting, so the window itself has to end its
    // presses on the way out.
    EXPECT_EQ(launcher::testing::brightness_steps_of(gone), 0);
    for (int i = 0; i < 2000 && !launcher::testing::brightness_idle(); ++i) QTest::qWait(5);
}

// A double click would otherwise start the engine and stop it again at once. The guard compares
// the time between two presses with the system's double-click interval.
TEST_F(ControlPage, ADoubleClickOnTheStartSwitchActsOnce) {
    auto& b = make();
    std::vector<bool> commands;
    // The recorder takes the place of the real command, so no engine ever starts here and the
    // switch's true state stays "stopped".
    b.start_toggle_command = [&](bool value) { commands.push_back(value); };
    // Qt gives milliseconds while the desk's clock moves in seconds.
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    ASSERT_GT(interval, 0);

    // Two presses within the interval: the first starts, the second only slides the switch back.
    QTest::mousePress(b.start_toggle, Qt::LeftButton, {}, QPoint(40, 20));
    desk->advance(interval / 2);
    QTest::mousePress(b.start_toggle, Qt::LeftButton, {}, QPoint(40, 20));
    // The second press issues no command at all, neither a start nor a stop.
    EXPECT_EQ(commands, std::vector<bool>{true});
    EXPECT_FALSE(b.start_toggle->get()) << "back to what runs: nothing";
    EXPECT_TRUE(b._toasts.empty());

    // Presses further apart: start, then stop.
    commands.clear();
    // Moves well beyond the last press, so the guard can't link the next one to the pair above.
    desk->advance(interval * 2);
    QTest::mousePress(b.start_toggle, Qt::LeftButton, {}, QPoint(40, 20));
    desk->advance(interval * 2);
    QTest::mousePress(b.start_toggle, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(commands, (std::vector<bool>{true, false}));
}

// The page at the starting size and at the smallest, saved for a look by eye.
TEST_F(ControlPage, ThePageFitsTheWindowAndTheAlertsAndLogGiveUpHeightFirst) {
    struct shot_case {
        const char* name;
        int w, h;
        bool log;
    };
    const std::vector<shot_case> cases{
        {"control_page_1360x870_stopped", 1360, 870, false},
        {"control_page_1360x870_alerts", 1360, 870, false},
        {"control_page_1280x750_alerts", 1280, 750, false},
        {"control_page_1360x870_log", 1360, 870, true},
        {"control_page_1360x1000_log", 1360, 1000, true},
        {"control_page_1280x750_log", 1280, 750, true},
    };
    const auto& p = launcher::palette();
    for (const auto& c : cases) {
        auto& b = make();
        root->resize(c.w, c.h);
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        // The alerts case is told by the ending of its name, unlike the log case, which has a
        // field of its own.
        const bool alerts = std::string(c.name).ends_with("_alerts");
        if (alerts) {
            // The start-up failure, a record whose message a traceback carries on, a warning.
            b.append_log(QString::fromUtf8("ERROR:لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية - شغّل اللعبة "
                                           "قبل أو أثناء تشغيل البوت\n"));
            // The engine has to run before the error is read from the log file; the tail would
            // pass it over otherwise.
            run_engine();
            append_log("12:00:01 - ERROR - execute_task - task snail1 raised an exception, skipping this round:\r\n"
                       "  raised inside snail1.execute()\r\nsource::utility::template_regions::region_not_captured_error: "
                       "no captured template/coordinates for 'inventory' at 1920x1080 - open the control panel's "
                       "\"Template Capture Tool\" page and capture it first\r\n");
            // Reads the traceback record now, between the two direct lines, so that the three
            // alerts arrive in a known order with the warning newest.
            b._tick_recovery_counts();
            b.append_log(QStringLiteral("12:00:02 - WARNING - feed - berries low\n"));
        }
        if (c.log) {
            b._toggle_technical_log();
            // The lines go into the text widget with ready-made tags, past the code that sorts
            // real output, since just the look matters here.
            const std::vector<std::pair<const char*, std::vector<std::string>>> lines{
                {"12:00:01 - ERROR - open - unable to open up the objects inventory\n", {"RTL", "ERROR"}},
                {"12:00:02 - WARNING - pego - the pego did not answer\n", {"RTL", "WARNING"}},
                {"12:00:03 - DEBUG - tick - a debug line\n", {"RTL", "DEBUG"}},
                {"12:00:04 - INFO - visit - pego_station visited\n", {"RTL", "INFO"}},
                {"تم تشغيل البوت (quorvel 1.0.7)\n", {"RTL", "SYSTEM"}},
                {"a plain traceback line\n", {"RTL"}},
            };
            for (const auto& [text, tags] : lines) b.log_text->insert_end(QString::fromUtf8(text), tags);
            // Hidden by hand because inserting into the text directly doesn't do it.
            b.log_placeholder->hide();
        }
        lay_out();
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        lay_out();
        // Stops if the contents forced the window to another size; the measurements below would
        // then be about a size not asked for.
        ASSERT_EQ(root->size(), QSize(c.w, c.h));
        QWidget* page = b.pages.at("control");
        QWidget* body = b.tasks_body->parentWidget()->parentWidget();
        auto* res_card = card_of(b.resolution_labels[0].second);
        QWidget* toggle_row = b.log_toggle_btn->parentWidget();
        auto* alerts_card = card_of(b.alerts_body);
        // The bottom rows keep their full height at every size.
        EXPECT_EQ(in(res_card, body).bottom(), body->height() - 1) << c.name << ": the resolutions at the bottom";
        EXPECT_EQ(in(res_card, body).top() - in(toggle_row, body).bottom() - 1, 16) << c.name;
        EXPECT_EQ(res_card->height(), res_card->sizeHint().height()) << c.name;
        EXPECT_EQ(toggle_row->height(), toggle_row->sizeHint().height()) << c.name;
        EXPECT_LE(in(alerts_card, body).bottom() + 10, in(toggle_row, body).top()) << c.name;
        if (alerts) {
            // An alert shows all its lines, or, in a card too short for it, none: the newest
            // always shows.
            const auto rows = b.alerts_body->findChildren<QWidget*>("alert_row");
            ASSERT_EQ(rows.size(), 3) << c.name;
            for (QWidget* row : rows) {
                auto* text = row->findChild<QLabel*>("alert_text");
                EXPECT_GE(text->height(), text->heightForWidth(text->width())) << c.name << ": " << text->text().toStdString();
                for (auto* label : row->findChildren<QLabel*>())
                    EXPECT_LE(in(label, alerts_card).bottom(), in(row, alerts_card).bottom()) << c.name;
                // Whole means shown and ending inside the card. A row that is shown but cut off is
                // neither whole nor hidden, so it fails the next check.
                const bool whole = !row->isHidden() && in(row, alerts_card).bottom() < alerts_card->height();
                EXPECT_TRUE(whole || row->isHidden()) << c.name << ": " << text->text().toStdString();
                if (row == rows[0]) {
                    EXPECT_TRUE(whole) << c.name << ": the newest";
                }
            }
            // The middle row is the traceback. Its text has to stand taller than two lines, which
            // shows that the carried-on lines weren't dropped.
            EXPECT_GT(rows[1]->findChild<QLabel*>("alert_text")->height(),
                      2 * QFontMetrics(launcher::to_qfont(launcher::FONT_LABEL)).height())
                << c.name << ": the traceback's lines";
        }
        if (c.log) {
            EXPECT_FALSE(b._log_card->isHidden());
            // bottom() is the last pixel inside, so + 11 leaves 10 free pixels between the cards:
            // a card ending at 99 is followed by one starting at 110.
            EXPECT_EQ(in(b._log_card, body).top(), in(alerts_card, body).bottom() + 11) << c.name;
            EXPECT_EQ(in(b._log_card, body).bottom() + 11, in(toggle_row, body).top()) << c.name;
        } else if (!alerts) {
            EXPECT_EQ(alerts_card->height(), alerts_card->sizeHint().height()) << "room to spare";
        }
        if (c.h == 1000) {
            EXPECT_GT(b._log_canvas->height(), 100);
            ASSERT_TRUE(b._log_canvas->picture.has_value());
            const QImage& bg = *b._log_canvas->picture;
            EXPECT_EQ(launcher::imaging::pixel_at(bg, 0, 0), launcher_test::opaque(p.BG_CARD));
            EXPECT_EQ(launcher::imaging::pixel_at(bg, bg.width() / 2, bg.height() / 2),
                      launcher_test::opaque(p.BG_FIELD));
        }
        // The one combination where nothing can shrink any further; the spare height has to come
        // from the scroll bar.
        if (c.h == 750 && c.log) {
            // Too short for every shown card: the log keeps its readable height and the page scrolls.
            EXPECT_EQ(b._log_card->height(), b._log_card->minimumHeight()) << "the log is not squeezed away";
            EXPECT_EQ(alerts_card->height(), alerts_card->sizeHint().height()) << "one line of alerts is readable";
            EXPECT_GT(b.control_scroll->verticalScrollBar()->maximum(), 0);
        }
        // right() + 1 is the switch's outer edge, and 4 + 22 + 32 = 58 px remain from there to the
        // page's edge.
        EXPECT_EQ(in(b.start_toggle, page).right() + 1 + 4 + 22 + 32, page->width())
            << c.name << ": the start switch at the card's right edge";
        launcher_test::save_shot(root->grab().toImage(), c.name);
    }
}

// Alerts already shown, then the log shown and hidden again: the newest alert stays whole
// each time, at every size the page is tried at.
TEST_F(ControlPage, TheNewestAlertStaysWholeWhenTheLogIsShownAndHidden) {
    // Runs each size with both orders of arrival, because a tall newest row and a short one make
    // different demands on the card.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1360, 870}, {1280, 750}, {1360, 1000}, {1920, 1040}})
    for (bool traceback_newest : {false, true}) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h) +
                                  (traceback_newest ? ", the traceback newest" : ", the warning newest");
        auto& b = make();
        root->resize(w, h);
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        // The start-up failure, a warning, a record whose message a traceback carries on, in
        // either order: the newest is the tallest row or a short one.
        b.append_log(QString::fromUtf8("ERROR:لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية - شغّل اللعبة "
                                       "قبل أو أثناء تشغيل البوت\n"));
        run_engine();
        // Kept as a function so that the warning can be added either before or after the traceback
        // record.
        const auto warning = [&] { b.append_log(QStringLiteral("12:00:02 - WARNING - feed - berries low\n")); };
        if (traceback_newest) warning();
        append_log("12:00:01 - ERROR - execute_task - task snail1 raised an exception, skipping this round:\r\n"
                   "  raised inside snail1.execute()\r\nsource::utility::template_regions::region_not_captured_error: "
                   "no captured template/coordinates for 'inventory' at 1920x1080 - open the control panel's "
                   "\"Template Capture Tool\" page and capture it first\r\n");
        // Takes the record from the log file at this point; without the call the warning would be
        // the newest in both runs.
        b._tick_recovery_counts();
        if (!traceback_newest) warning();
        lay_out();
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        lay_out();
        auto* alerts_card = card_of(b.alerts_body);
        // Returns false for an empty list, so a page that lost its alerts fails the check instead
        // of being indexed at 0.
        const auto newest_whole = [&] {
            const auto rows = b.alerts_body->findChildren<QWidget*>("alert_row");
            if (rows.isEmpty()) return false;
            return !rows[0]->isHidden() && in(rows[0], alerts_card).bottom() < alerts_card->height();
        };
        EXPECT_TRUE(newest_whole()) << where << ": before the log";
        // Shown, hidden and shown once more: the last round catches a height left over from the
        // earlier changes. Each turn toggles once, and the assertion keeps the loop's value and
        // the page in step.
        for (bool log : {true, false, true}) {
            b._toggle_technical_log();
            ASSERT_EQ(b.log_visible, log);
            lay_out();
            EXPECT_TRUE(newest_whole()) << where << (log ? ": the log shown" : ": the log hidden");
        }
    }
}

// A card the column leaves shorter than it asks for still shows its newest alert: whole while
// the card holds it, its pad given up first, and its top when even that is too little.
TEST_F(ControlPage, AnAlertsCardShorterThanItAsksForStillShowsTheNewestAlert) {
    auto& b = make();
    root->resize(1360, 870);
    for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
    // Hands over complete records directly, without a log file or a running engine, so the long
    // one is certain to be the newest.
    b._take_engine_record(QStringLiteral("12:00:01 - WARNING - main - berries low"));
    b._take_engine_record(QStringLiteral(
        "12:00:02 - ERROR - execute_task - task DUDEZRENDER raised an exception, skipping this round:\n"
        "  raised inside DUDEZRENDER.execute()\nsource::utility::template_::region_not_captured_error: no captured "
        "template/coordinates for 'inventory' at 1922x1107 - open the control panel's \"Template Capture Tool\" page "
        "and capture it first"));
    lay_out();
    auto* card = card_of(b.alerts_body);
    QWidget* content = b.alerts_body->parentWidget();
    // Looked up anew on each use because a layout may have rebuilt the rows; value(0) gives null
    // for an empty list.
    const auto newest = [&] { return b.alerts_body->findChildren<QWidget*>("alert_row").value(0); };
    ASSERT_NE(newest(), nullptr);
    // The row's place while the card has its full height, kept as the mark that the shortened
    // cards are compared with.
    const QRect row = in(newest(), content);
    for (int short_by : {1, 14, row.height()}) {
        // With the row's last pixel at 99 the full height is 114. One pixel short gives 113, 14
        // short gives 100, which just holds the row, and short by the row's own height cuts into
        // it.
        const int h = row.bottom() + 15 - short_by;  // 14 px of pad below the row when not short
        card->setFixedHeight(h);
        lay_out();
        ASSERT_EQ(card->height(), h);
        const std::string where = "the card " + std::to_string(short_by) + " px short";
        EXPECT_FALSE(newest()->isHidden()) << where << ": the newest alert is cut away";
        // The row must stay in its place and at its size; squeezing or shifting it would make its
        // first lines unreadable when the card is too short.
        EXPECT_EQ(in(newest(), content), row) << where << ": the newest alert moved";
        EXPECT_EQ(content->mask(), QRegion()) << where << ": nothing of the content is masked";
        // Covers the first two heights. At the third the row can't fit, and the checks above
        // merely ask that it is shown from its top.
        if (row.bottom() < h) {
            EXPECT_LE(in(newest(), card).bottom(), card->height() - 1) << where << ": whole while the card holds it";
        }
    }
}

// However many alerts there are and however short the card, each one that does not show whole
// is counted in the line under the last whole row, which itself shows whole in the card.
TEST_F(ControlPage, EveryAlertTheCardDoesNotShowIsCountedUnderTheRowsItShows) {
    const QString long_error = launcher_test::long_alert_line();
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1280, 750}, {1360, 870}, {1920, 1040}}) {
        // Odd counts end with the long error as the newest alert and even ones with the short
        // warning, so both kinds come to stand on top.
        for (int count : {1, 2, 3, 4, 6}) {
            auto& b = make();
            root->resize(w, h);
            for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
            for (int i = 0; i < count; ++i)
                b.append_log(i % 2 == 0 ? long_error : QStringLiteral("12:00:02 - WARNING - feed - berries low\n"));
            for (bool log : {false, true, false}) {
                // Toggles just when the page is in the other state, so the first round measures
                // the page as it was built.
                if (b.log_visible != log) b._toggle_technical_log();
                lay_out();
                const std::string where = std::to_string(w) + "x" + std::to_string(h) + ", " + std::to_string(count) +
                                          " alerts" + (log ? ", the log shown" : "");
                auto* card = card_of(b.alerts_body);
                int whole = 0, last_bottom = 0;
                for (auto* row : b.alerts_body->findChildren<QWidget*>("alert_row")) {
                    // Rows that are hidden or cut off at the card's edge don't count as shown;
                    // they belong in the number that the line below reports.
                    if (row->isHidden() || in(row, card).bottom() >= card->height()) continue;
                    ++whole;
                    last_bottom = std::max(last_bottom, in(row, card).bottom());
                }
                ASSERT_GE(whole, 1) << where << ": the newest alert shows";
                EXPECT_EQ(launcher_test::alerts_card_fault(b), "") << where;
                auto* more = card->findChild<QLabel*>("alerts_more");
                ASSERT_NE(more, nullptr);
                // With 6 alerts of which 2 are whole, the line has to speak of 4. A row cut in
                // half counts among the 4.
                const int hidden = count - whole;
                if (hidden == 0) {
                    EXPECT_TRUE(more->isHidden()) << where;
                    continue;
                }
                ASSERT_FALSE(more->isHidden()) << where << ": " << hidden << " alerts not shown and no line says so";
                // The space after the number is part of the match, so a 1 isn't satisfied by a
                // text that says 12.
                EXPECT_TRUE(more->text().startsWith(QStringLiteral("و ") + QString::number(hidden) + QStringLiteral(" ")))
                    << where << ": " << more->text().toStdString();
                const QRect line = in(more, card);
                EXPECT_GT(line.top(), last_bottom) << where << ": under the rows";
                EXPECT_LT(line.bottom(), card->height()) << where << ": whole in the card";
                // A line squeezed below the height it asks for would be inside the card and still
                // unreadable.
                EXPECT_GE(line.height(), more->sizeHint().height()) << where;
            }
        }
    }
}

// Alerts that come while the card cannot be seen, then a stop from the compact card and the
// control page shown again: the card decides what it shows at the height it has then. Each
// row it shows is whole and follows the one above it, newest first, and the line under them
// counts the rest.
TEST_F(ControlPage, AlertsThatCameWhileTheCardWasAwayShowWholeAfterAStopFromTheCompactCard) {
    const QString long_error = launcher_test::long_alert_line(), traceback = launcher_test::traceback_alert_record();
    // Three ways for the alerts card to be out of sight. In each the card can't be measured when
    // an alert comes, so a decision made at that moment would rest on a stale height.
    enum class away { compact_card, other_page, minimised };
    const std::vector<std::pair<away, const char*>> aways{
        {away::compact_card, "the compact card shown"}, {away::other_page, "the capture page current"},
        {away::minimised, "the window minimised"}};
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1360, 870}, {1280, 750}})
    for (const auto& [how, how_name] : aways)
    for (int count : {2, 3, 5}) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + ", " + how_name + ", " +
                                  std::to_string(count) + " alerts";
        auto& b = make();
        root->resize(w, h);
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        run_engine();
        // All three cases pass through the compact card first, and two of them leave it again for
        // the state they are about.
        b.enter_compact_mode();
        ASSERT_TRUE(b._compact) << where;
        // What the window manager does with the window the card stands in for.
        root->showMinimized();
        lay_out();
        if (how != away::compact_card) {
            b.leave_compact_mode();
            lay_out();
        }
        if (how == away::other_page) b.show_page("capture");
        if (how == away::minimised) root->showMinimized();
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        lay_out();
        // The alerts take turns: long error, warning, traceback. With 2 or 5 alerts the newest is
        // the warning, with 3 the traceback.
        for (int i = 0; i < count; ++i) {
            if (i % 3 == 0) b.append_log(long_error);
            if (i % 3 == 1) b.append_log(QStringLiteral("12:00:02 - WARNING - feed - berries low\n"));
            if (i % 3 == 2) b._take_engine_record(traceback);
            lay_out();
            // Two seconds between alerts, so they arrive one by one and not as a single burst.
            desk->advance(2);
        }
        // The stop is to come from the compact card, so the other two cases have to go back to it.
        if (how != away::compact_card) b.enter_compact_mode();
        root->showMinimized();
        lay_out();
        b.stop_bot_from_overlay();
        stop_engine();
        lay_out();
        b.show_page("control");
        for (int i = 0; i < 40 && timers->fire_next(); ++i) desk->advance(0.5);
        lay_out();
        // The next checks measure the card, which makes sense only when the window is back and the
        // card is on screen.
        ASSERT_FALSE(root->isMinimized()) << where;
        ASSERT_TRUE(b.alerts_body->isVisible()) << where;
        EXPECT_EQ(launcher_test::alerts_card_fault(b), "") << where;
        // And at the other size, the window resized with the card shown.
        root->resize(w == 1360 ? 1280 : 1360, h == 870 ? 750 : 870);
        lay_out();
        EXPECT_EQ(launcher_test::alerts_card_fault(b), "") << where << ", then resized";
    }
}

// The errors tile's value reads as its heading "أخطاء / تحذيرات" does, from the right: the
// error count at the right under "أخطاء", the warnings at the left.
TEST_F(ControlPage, TheErrorsTileReadsInItsHeadingsOrder) {
    // Compares positions on the screen, not the order of characters, since direction marks can
    // make the two differ.
    auto& b = make();
    for (const auto& [errors, warnings] : std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {10, 3}}) {
        b.error_count = errors;
        b.warning_count = warnings;
        b._tick_stats();
        const QString text = b.stat_errors_label->text();
        const QString e = QString::number(errors), w = QString::number(warnings);
        ASSERT_EQ(launcher::without_direction_marks(text), e + QStringLiteral(" / ") + w);
        // A plain label lays its text out by the text's first strong letter.
        const launcher_test::one_line_layout laid(text, b.stat_errors_label->font(),
                                                  text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        const int e_at = static_cast<int>(text.indexOf(e));
        // Searched from the end because both counts can be the same text: in "0 / 0" the first and
        // the last hit are different digits.
        const int w_at = static_cast<int>(text.lastIndexOf(w));
        // A larger x is further to the right, so the errors have to have the larger one.
        EXPECT_GT(laid.line.cursorToX(e_at), laid.line.cursorToX(w_at)) << text.toStdString() << ": the errors at the right";
    }
}

// Copying from the technical log gives the engine's text without the marks that lay it out,
// as a user pastes it for support.
TEST_F(ControlPage, CopyingFromTheLogLeavesTheDirectionMarksOut) {
    auto& b = make();
    const QString record = QStringLiteral("12:00:01 - ERROR - open - (assets/icons1920x1080/) not found");
    b.log_text->insert_end(record + QStringLiteral("\n"), {"RTL", "ERROR"});
    b.log_text->insert_end(QString::fromUtf8("تم تشغيل البوت (quorvel 1.0.7)\n"), {"RTL", "SYSTEM"});
    // Makes sure there is something to remove. If the shown text carried no marks, the checks on
    // the clipboard would pass without proving anything.
    ASSERT_NE(b.log_text->toPlainText(), launcher::without_direction_marks(b.log_text->toPlainText()))
        << "the shown text carries marks";
    b.log_text->selectAll();
    b.log_text->copy();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, launcher::without_direction_marks(b.log_text->toPlainText()));
    // The record was inserted without marks, so the copy has to begin with exactly those
    // characters.
    EXPECT_TRUE(copied.startsWith(record)) << copied.toStdString();
    for (const QChar c : copied) {
        const char16_t u = c.unicode();
        // These ranges are Unicode's invisible direction controls: the two marks, the embeddings
        // and overrides, and the isolates.
        EXPECT_FALSE(u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            << "a mark on the clipboard: U+" << std::hex << static_cast<int>(u);
    }
}

}  // namespace

namespace {

// The log field drawn whole at four times its size and reduced: what the corner shortcut
// must give pixel for pixel.
QImage whole_log_field(int w, int h, const std::string& card, const std::string& field) {
    namespace im = launcher::imaging;
    // At four times the size the corner value 56 becomes 14 px once reduced, and the box's last
    // pixel is 4 * w - 1 because its corners are given inclusively.
    QImage mask = im::grey_mask(4 * w, 4 * h);
    im::fill_rounded_box(mask, 0, 0, 4 * w - 1, 4 * h - 1, 56);
    return im::resize_lanczos(im::blend_through(im::rgba_image(4 * w, 4 * h, launcher::parse_colour(card)),
                                                im::rgba_image(4 * w, 4 * h, launcher::parse_colour(field)), mask),
                              w, h);
}

TEST(LogField, IsTheWholeFieldReducedAtEverySize) {
    // An earlier test in the same process may have settled the theme, and settling it twice
    // throws. This test doesn't use the fixture, so it clears that state itself.
    launcher::testing::unsettle_theme();
    launcher::settle_theme("ark");
    const auto& p = launcher::palette();
    // 29 × 29 is the smallest field the log card draws; the other sizes add odd, even and unequal
    // sides.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{29, 29}, {43, 60}, {44, 44}, {45, 47}, {160, 90}}) {
        const QImage fast = launcher::log_background(w, h, p.BG_CARD, p.BG_FIELD);
        const QImage whole = whole_log_field(w, h, p.BG_CARD, p.BG_FIELD);
        ASSERT_EQ(fast.size(), whole.size());
        // Counted over the whole picture before it is reported, so a failure gives one number per
        // size instead of a message per pixel.
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differing += launcher::imaging::pixel_at(fast, x, y) != launcher::imaging::pixel_at(whole, x, y);
        EXPECT_EQ(differing, 0) << w << "x" << h;
    }
    // Leaves the theme unsettled, so that a test which runs later can settle its own.
    launcher::testing::unsettle_theme();
}

}  // namespace
