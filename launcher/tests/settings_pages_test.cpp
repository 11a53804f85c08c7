// The settings page, its cards, the Discord page and the dudez hub: what they show, what they
// register and save, the theme choice, the uninstall, and screenshots of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include "constants/default_tables.hpp"
#include "constants/settings_labels.hpp"
#include "dialogs/confirm_dialogs.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "pages/uninstall.hpp"
#include "render_shots.hpp"
#include "settings_fixture.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/tab_button.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;

class SettingsPages : public launcher_test::settings_window {
protected:
    // Every pending timer, the page slides included.
    void settle() {
        // The limit of 2000 keeps a timer that rearms itself from hanging the test. The fake
        // desktop's time moves on after each timer that fires.
        for (int i = 0; i < 2000 && timers->fire_next(); ++i) desk->advance(0.5);
        QApplication::processEvents();
    }
    QImage screenshot(const std::string& page, const std::string& name) {
        bot->show_page(page);
        // Settling first keeps a page slide from being caught halfway.
        settle();
        QImage image = window->grab().toImage();
        launcher_test::save_shot(image, name);
        return image;
    }
    template <class W>
    W* find(const QString& name, QWidget* in = nullptr) const {
        // Without a parent the search covers the whole window, so the object name has to be unique
        // there.
        return (in ? in : window.get())->findChild<W*>(name);
    }
    static std::vector<QString> texts_of(QWidget* w) {
        std::vector<QString> out;
        for (auto* label : w->findChildren<QLabel*>()) out.push_back(label->text());
        // displayText() gives the mask characters of a password field, not its content, so
        // searches through this helper see what a user would see.
        for (auto* edit : w->findChildren<QLineEdit*>()) out.push_back(edit->displayText());
        return out;
    }
    static bool has_text(QWidget* w, const QString& needle) {
        for (const auto& t : texts_of(w)) {
            if (t.contains(needle)) return true;
        }
        return false;
    }
};

// ---- the settings group card ----------------------------------------------------------------------

TEST_F(SettingsPages, GroupCardsShowDefaultsAndRegisterByTheDefaultsType) {
    // Only these two keys are stored, so the other rows in the table show their defaults. Both are
    // stored as the integer 1: one has to appear as the text "1", the other as a switch that is
    // on.
    write_settings({{"external_berry", 1}, {"lag_offset", 1}});
    auto& b = make();
    // The rows checked below are spread over pages and tabs that are otherwise built on demand, so
    // everything is built first.
    b._ensure_all_pages();
    struct row_case {
        std::string key;
        std::optional<QString> text;  // nothing: a switch
        bool copy_icon;
    };
    const row_case rows[] = {
        {"bed_spawn", QStringLiteral("DUDEZRENDER"), true},
        {"iguanadon", QStringLiteral("DUDEZIGUANADON"), true},
        {"drop_off", QStringLiteral("DUDEZDEDI"), true},
        {"grindables", QStringLiteral("DUDEZGRINDABLES"), true},
        {"berry_station", QStringLiteral("DUDEZBERRYSTATION"), true},
        {"lag_offset", QStringLiteral("1"), false},  // stored as 1: shows 1
        {"command_prefix", QStringLiteral("%"), false},
        {"berry_type", QStringLiteral("mejoberry"), true},
        {"external_berry", std::nullopt, false},
        {"seeds_230", std::nullopt, false},
        {"side_crop_plot", std::nullopt, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        auto* row = find<QWidget>(QStringLiteral("setting_row_") + QString::fromStdString(r.key));
        // A missing row ends the test here, before the pointer is used by the checks below.
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(has_text(row, QString::fromUtf8(launcher::setting_label(r.key).data())));
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("copy_icon")) != nullptr, r.copy_icon);
        if (r.text) {
            // text_field() is null if the key was registered as a switch, so this also checks that
            // the type of the default chose the right widget.
            ASSERT_NE(text_field(r.key), nullptr);
            EXPECT_EQ(text_field(r.key)->get(), *r.text);
        } else {
            ASSERT_NE(switch_of(r.key), nullptr);
        }
    }
    EXPECT_TRUE(switch_of("external_berry")->get()) << "a stored 1 counts as on";
    EXPECT_FALSE(switch_of("seeds_230")->get());
    // A switch row saves at once, and stores a boolean.
    QTest::mouseClick(switch_of("external_berry"), Qt::LeftButton);
    // The stored 1 started the switch on, so a single click turns it off.
    EXPECT_EQ(stored().at("external_berry"), false);
    EXPECT_EQ(last_toast()->message, QStringLiteral("الإعدادات اتحفظت بنجاح"));
}

TEST_F(SettingsPages, AMissingLagOffsetShowsTheDefaultsText) {
    auto& b = make();
    b._ensure_all_pages();
    // Nothing is stored here, so the text comes from the default and keeps its decimal part; a
    // stored integer 1 shows as "1" instead.
    EXPECT_EQ(text_field("lag_offset")->get(), "1.0");
}

TEST_F(SettingsPages, TheCopyIconCopiesWhatTheFieldHoldsNow) {
    auto& b = make();
    b._ensure_all_pages();
    auto* row = find<QWidget>(QStringLiteral("setting_row_berry_type"));
    auto* copy = row->findChild<QLabel*>(QStringLiteral("copy_icon"));
    // The second round copies an empty field: the clipboard must end up empty and the toast shows
    // a pair of quotes with nothing between them.
    for (const QString& typed : {QStringLiteral("stimberry"), QString()}) {
        // A known earlier content proves that the copy replaced it, which matters most when the
        // copied text is empty.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        text_field("berry_type")->set(typed);
        QTest::mousePress(copy, Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), typed);
        EXPECT_EQ(last_toast()->kind, "success");
        EXPECT_EQ(last_toast()->message, QStringLiteral("تم نسخ \"") + typed + QStringLiteral("\""));
    }
    // The enter and leave events are sent straight to the icon, so the test does not depend on
    // where the real pointer is. The icon keeps its current colour in the "fg" property.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(copy, &enter);
    EXPECT_EQ(copy->property("fg").toString().toStdString(), launcher::palette().ACCENT);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(copy, &leave);
    EXPECT_EQ(copy->property("fg").toString().toStdString(), launcher::palette().TEXT_MUTED);
}

TEST_F(SettingsPages, PictureIconsOnlyWhereThePictureExists) {
    fs::create_directories(paths().GRINDER_DROPOFF_EXAMPLE_IMAGE.parent_path());
    // One picture is written, before the pages are built, and the icon is then expected on two
    // rows, drop_off and grindables.
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(paths().GRINDER_DROPOFF_EXAMPLE_IMAGE.string()));
    auto& b = make();
    b._ensure_all_pages();
    for (const auto& [key, has] : std::vector<std::pair<QString, bool>>{
             {"drop_off", true}, {"grindables", true}, {"bed_spawn", false}, {"lag_offset", false}}) {
        auto* row = find<QWidget>(QStringLiteral("setting_row_") + key);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("picture_icon")) != nullptr, has) << key.toStdString();
    }
}

TEST_F(SettingsPages, AGroupCardRefusesAKeyWithoutADefault) {
    auto& b = make();
    QWidget body;
    // The valid key comes first, so it is the unknown second key that makes the call throw.
    EXPECT_THROW(b._build_settings_group_card(&body, "x", {"lag_offset", "no_such_key"}), std::invalid_argument);
    b._build_settings_group_card(&body, QStringLiteral("فارغ"), {});  // a heading and no rows
    // Both calls used the same body, so a single title also shows that the refused card left no
    // heading behind.
    EXPECT_EQ(body.findChildren<QLabel*>(QStringLiteral("card_title")).size(), 1);
}

// ---- the switch row --------------------------------------------------------------------------------

TEST_F(SettingsPages, SwitchRows) {
    write_settings({{"pego_enabled", false}});
    auto& b = make();
    // The other pages' fields have to be registered as well, since a switch saves them along with
    // itself; the lag_offset field is used below to make a save fail.
    b._ensure_all_pages();
    QWidget holder;
    std::vector<bool> changes;
    auto* plain = b._toggle_row(&holder, "x", "t", "pego_enabled", "d", [&](bool v) { changes.push_back(v); });
    EXPECT_FALSE(plain->get());
    // The registry points to the row just made, so later saves read this switch.
    EXPECT_EQ(b.setting_vars.at("pego_enabled"), plain);
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(stored().at("pego_enabled"), true);
    EXPECT_EQ(changes, std::vector<bool>{true});
    // A failing save still calls on_change; the file keeps the old value.
    text_field("lag_offset")->set("abc");
    QTest::mouseClick(plain, Qt::LeftButton);
    // The text "abc" in lag_offset refuses the whole save, not just that field. The switch itself
    // has moved to off, so on_change receives false while the file still holds true.
    EXPECT_EQ(stored().at("pego_enabled"), true);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(last_toast()->message, QStringLiteral("قيمة رقمية غير صحيحة بأحد الحقول"));
    // With a valid number back in the field, the unchanged file below is due to the command and
    // not to another refused save.
    text_field("lag_offset")->set("1");
    // A command replaces both the save and on_change.
    std::vector<bool> commanded;
    auto* own = b._toggle_row(&holder, "x", "t", "y_trap_bot", "d", [&](bool v) { changes.push_back(v); },
                              [&](bool v) { commanded.push_back(v); });
    clear_toasts();
    const std::string before = read(paths().SETTINGS_FILE);
    QTest::mouseClick(own, Qt::LeftButton);
    EXPECT_EQ(commanded, std::vector<bool>{true});
    // Still the two entries from the first switch: the on_change handed to this row was not
    // called.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(read(paths().SETTINGS_FILE), before);
    EXPECT_TRUE(toasts().empty());
    // A key in neither the record nor the defaults starts off.
    EXPECT_FALSE(b._toggle_row(&holder, "x", "t", "nowhere", "d")->get());
}

// ---- the Discord page ------------------------------------------------------------------------------

TEST_F(SettingsPages, DiscordPageStartsFromTheFileOrItsDefaults) {
    // One settings file and what the page must show for it. An empty object gives the defaults:
    // the switch on and four empty fields.
    struct discord_case {
        json file;
        bool on;
        std::vector<QString> fields;  // token, log_channel, log_active, log_wait
    };
    const discord_case cases[] = {
        {json::object(), true, {"", "", "", ""}},
        {{{"discord_enabled", false}, {"log_channel_dudez", 1234567890123}, {"discord_api_key", "abc"}},
         false,
         {"abc", "1234567890123", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.dump());
        write_settings(c.file);
        auto& b = make();
        b._ensure_page("discord");
        EXPECT_EQ(switch_of("discord_enabled")->get(), c.on);
        std::size_t i = 0;
        // The expected fields are matched by position, so they must be listed in the order of
        // DISCORD_SETTINGS_KEYS.
        for (const auto key : launcher::DISCORD_SETTINGS_KEYS) EXPECT_EQ(text_field(std::string(key))->get(), c.fields[i++]);
    }
    // The number comes back as text.
    ASSERT_TRUE(bot->save_settings(true));
    // The bot from the last case is still in place. Its channel was read from the file as a JSON
    // number, shown as digits, and is now saved as a string.
    EXPECT_EQ(stored().at("log_channel_dudez"), "1234567890123");
}

TEST_F(SettingsPages, DiscordSwitchSavesAndWarnsWhileTheEngineRuns) {
    auto& b = make();
    b._ensure_page("discord");
    // The trailing space is there to be trimmed: "987 " is stored as "987". The token, by
    // contrast, is stored exactly as typed.
    text_field("log_active_queue")->set("987 ");
    QTest::mouseClick(switch_of("discord_enabled"), Qt::LeftButton);
    EXPECT_EQ(stored().at("discord_enabled"), false);
    // The text typed into another field was saved by the click on the switch, so the switch stores
    // the page's fields and not only its own value.
    EXPECT_EQ(stored().at("log_active_queue"), "987");
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].message, QStringLiteral("الإعدادات اتحفظت بنجاح"));
    // The first toast is removed so that the count below covers the second click alone.
    clear_toasts();
    start_engine();
    // With an engine running the save still succeeds, and the warning follows the success toast in
    // that order.
    QTest::mouseClick(switch_of("discord_enabled"), Qt::LeftButton);
    const auto seen = toasts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, "success");
    EXPECT_EQ(seen[1].kind, "warning");
    EXPECT_EQ(seen[1].message, QStringLiteral("يسري من تشغيل البوت الجاي - أوقفه وشغّله من جديد"));
}

TEST_F(SettingsPages, ChipsCopyTheirNameAndLightUp) {
    auto& b = make();
    QWidget* page = b._ensure_page("discord");
    const auto chips = page->findChildren<QFrame*>(QStringLiteral("copy_chip"));
    ASSERT_EQ(chips.size(), 3);
    const QString names[] = {"log_channel", "log_active", "log_wait"};
    for (int i = 0; i < 3; ++i) {
        auto* chip = chips[i];
        // The chip's second label carries the name that is copied.
        auto* name = chip->findChildren<QLabel*>()[1];
        EXPECT_EQ(name->text(), names[i]);
        clear_toasts();
        // The first chip is pressed on its frame and the others on their name label, so both
        // places are shown to react.
        QTest::mousePress(i == 0 ? static_cast<QWidget*>(chip) : name, Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), names[i]);
        ASSERT_EQ(toasts().size(), 1u);
        EXPECT_EQ(toasts()[0].message, QStringLiteral("تم نسخ \"") + names[i] + QStringLiteral("\""));
    }
    // Right to left, in the order made: log_channel rightmost.
    page->resize(1200, 800);
    // Positions mean something only once the page has a size and its layout has run, hence the
    // resize, show and event processing.
    page->show();
    QApplication::processEvents();
    // Mapping to the page gives coordinates that can be compared whatever parent each chip has.
    EXPECT_GT(chips[0]->mapTo(page, QPoint()).x(), chips[1]->mapTo(page, QPoint()).x());
    EXPECT_GT(chips[1]->mapTo(page, QPoint()).x(), chips[2]->mapTo(page, QPoint()).x());
}

TEST_F(SettingsPages, TheTokenIsMaskedAndNeverShown) {
    const std::string token = "MTIz.secret-token-value";
    write_settings({{"discord_api_key", token}});
    auto& b = make();
    QWidget* page = b._ensure_page("discord");
    auto* row = find<QWidget>(QStringLiteral("discord_row_discord_api_key"), page);
    auto* edit = row->findChild<QLineEdit*>();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // One asterisk for each character: the token has 23, so the field shows 23.
    EXPECT_EQ(edit->displayText(), QString(static_cast<qsizetype>(token.size()), QLatin1Char('*')));
    // The added space shows that saving does not trim the token.
    text_field("discord_api_key")->set(QString::fromStdString(token) + " ");
    // All pages are built before the search below, so that it covers their widgets too.
    b._ensure_all_pages();
    ASSERT_TRUE(b.save_settings());
    EXPECT_EQ(stored().at("discord_api_key"), token + " ") << "the token as typed";
    // Looks through the labels, line edits and tooltips of every widget in the application, not
    // just those on the Discord page. The masked field passes because texts_of() reads its
    // displayed text.
    for (auto* w : QApplication::allWidgets()) {
        for (const auto& t : texts_of(w)) EXPECT_FALSE(t.contains(QStringLiteral("secret"))) << t.toStdString();
        EXPECT_FALSE(w->toolTip().contains(QStringLiteral("secret")));
    }
    for (const auto& t : toasts()) EXPECT_FALSE(t.message.contains(QStringLiteral("secret")));
}

// ---- the theme -------------------------------------------------------------------------------------

TEST_F(SettingsPages, ThemeChoices) {
    // A saved theme, the tile clicked and what must follow. Clicking the current theme does
    // nothing. Another theme is written at once; then a running engine brings a notice without a
    // question, while otherwise the question decides between a restart and a notice. For example,
    // dark saved, ark clicked, no engine and a refusal gives a written file, the "later" toast and
    // no restart.
    struct theme_case {
        json saved;            // app_state's theme, or null for none
        std::string clicked;
        bool running;
        bool confirmed;
        bool written;
        QString toast;     // empty: none
        bool restarted;
    };
    const QString later = QStringLiteral("انحفظ المظهر - يتطبق لما تعيد فتح التطبيق");
    const QString running = QStringLiteral("انحفظ المظهر - يتطبق لما تعيد فتح التطبيق (البوت شغّال الحين)");
    // A missing theme counts as dark, so clicking dark writes nothing. An unrecognised saved value
    // does not count as dark, so the same click does write.
    const theme_case cases[] = {
        {json("dark"), "dark", false, true, false, {}, false},
        {json(), "dark", false, true, false, {}, false},  // no key: dark
        {json("dark"), "ark", true, true, true, running, false},
        {json("dark"), "ark", false, false, true, later, false},
        {json("dark"), "ark", false, true, true, {}, true},
        {json("ark"), "dark", false, false, true, later, false},
        {json("nonsense"), "dark", false, false, true, later, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved.dump() + " -> " + c.clicked);
        json state = {{"onboarding_complete", true}};
        // A null case leaves the key out of the file altogether instead of storing a null.
        if (!c.saved.is_null()) state["theme"] = c.saved;
        // The state file is in place before make(), so the new bot starts from this case's theme.
        write_json(paths().APP_STATE_FILE, state);
        auto& b = make();
        b._ensure_page("settings");
        if (c.running) start_engine();
        answer = c.confirmed;
        questions.clear();
        const std::string before = read(paths().APP_STATE_FILE);
        // The fake desktop keeps its events across the cases, so starts are counted as a
        // difference from this number.
        const auto starts = desk->events_of(platform::fake::event_kind::start_process).size();
        b._theme_tiles.at(c.clicked)->findChild<QLabel*>(QStringLiteral("theme_preview"));
        QTest::mousePress(b._theme_tiles.at(c.clicked), Qt::LeftButton);
        if (c.written) {
            EXPECT_EQ(read_json(paths().APP_STATE_FILE).at("theme"), c.clicked);
            // The other keys of the state file must survive a theme change.
            EXPECT_EQ(read_json(paths().APP_STATE_FILE).at("onboarding_complete"), true);
            // The accent outline moves to the clicked tile even though the theme itself has not
            // been applied yet.
            for (const auto& [key, tile] : b._theme_tiles) {
                EXPECT_EQ(tile->property("outline").toString().toStdString(),
                          key == c.clicked ? launcher::palette().ACCENT : launcher::palette().BORDER);
            }
        } else {
            EXPECT_EQ(read(paths().APP_STATE_FILE), before);
        }
        // The restart question belongs to a change made while no engine runs: dark to ark asks
        // once, while dark to dark, or any change with a running engine, asks nothing.
        EXPECT_EQ(questions.size(), c.written && !c.running ? 1u : 0u);
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(toasts().empty());
        } else {
            ASSERT_TRUE(last_toast());
            EXPECT_EQ(last_toast()->kind, "info");
            EXPECT_EQ(last_toast()->message, c.toast);
        }
        const auto started = desk->events_of(platform::fake::event_kind::start_process);
        EXPECT_EQ(started.size() - starts, c.restarted ? 1u : 0u);
        if (c.restarted) {
            // A restart launches this same executable, without arguments.
            EXPECT_EQ(started.back().text, QCoreApplication::applicationFilePath().toStdString());
            EXPECT_TRUE(started.back().arguments.empty());
        }
        // Ending the engine here lets the next case begin without one, since make() leaves it
        // alone.
        if (engine) {
            engine->finish(0);
            engine.reset();
        }
    }
}

TEST_F(SettingsPages, ARefusedRestartKeepsTheLauncher) {
    auto& b = make();
    // The fake desktop refuses the next start with this text, which must reach the toast after the
    // colon.
    desk->set_start_failure("Permission denied");
    b._restart_app();
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->kind, "error");
    EXPECT_EQ(last_toast()->message, QStringLiteral("ما قدرت أعيد التشغيل: Permission denied"));
}

TEST_F(SettingsPages, AFailedThemeWriteLeavesTheStateForAnotherTry) {
    auto& b = make();
    b._ensure_page("settings");
    fs::remove(paths().APP_STATE_FILE);
    // A directory in place of the file makes the write fail. The file has to be removed first,
    // because a directory cannot be created under a name that a file holds. Both happen after the
    // page is built, so the bot has already loaded its state.
    fs::create_directories(paths().APP_STATE_FILE);
    const json before = b.app_state;
    QTest::mousePress(b._theme_tiles.at("ark"), Qt::LeftButton);
    // If the new theme stayed in memory, a second click on the same tile would look like a click
    // on the current theme and write nothing.
    EXPECT_EQ(b.app_state, before);
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أحفظ الملف: ")));
    // No restart is offered for a choice that was not stored.
    EXPECT_TRUE(questions.empty());
}

TEST_F(SettingsPages, ThePreviewsUseTheirOwnColoursUnderEitherPalette) {
    for (const std::string theme : {"dark", "ark"}) {
        SCOPED_TRACE(theme);
        // SetUp() has already settled a theme, so that choice is undone before another one is
        // settled. The bot is made afterwards so that its widgets use the new palette.
        launcher::testing::unsettle_theme();
        launcher::settle_theme(theme);
        auto& b = make();
        b._ensure_page("settings");
        const QPixmap preview = b._theme_tiles.at("ark")->findChild<QLabel*>(QStringLiteral("theme_preview"))->pixmap();
        const QImage image = preview.toImage();
        // The four samples are fixed points in the ark preview. The same values are expected in
        // both rounds, so a preview drawn from the active palette would fail in one of them. The
        // names are upper-cased because QColor::name() returns lower-case digits.
        EXPECT_EQ(image.pixelColor(5, 5).name(QColor::HexRgb).toUpper(), "#053455");
        EXPECT_EQ(image.pixelColor(120, 45).name(QColor::HexRgb).toUpper(), "#02233C");
        EXPECT_EQ(image.pixelColor(50, 24).name(QColor::HexRgb).toUpper(), "#C1F5FF");
        EXPECT_EQ(image.pixelColor(50, 38).name(QColor::HexRgb).toUpper(), "#03B8C6");
    }
}

// ---- uninstall -------------------------------------------------------------------------------------

class Uninstall : public SettingsPages {
protected:
    // An installed copy: the uninstaller beside the bot folder (Linux layouts have none).
    void install_uninstaller() {
        // Changes a copy of the current layout and then installs it, so only the uninstaller's
        // path differs.
        launcher::folder_layout installed = paths();
        installed.UNINSTALLER = installed.DUDEZ_DIR.parent_path() / "unins000.exe";
        launcher::set_layout(installed);
        // Comes after set_layout(), so that paths() already gives the new location. The file only
        // has to exist, as the fake desktop records the start instead of running it.
        write(paths().UNINSTALLER, "MZ");
    }
    std::vector<platform::fake::event> starts() const {
        return desk->events_of(platform::fake::event_kind::start_process);
    }
};

TEST_F(Uninstall, WithoutAnUninstallerItSaysSo) {
    auto& b = make();
    b.uninstall_app();
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->kind, "error");
    EXPECT_EQ(last_toast()->message, QStringLiteral("البرنامج مو مثبّت من ملف التثبيت - احذف مجلده يدوياً"));
    // Without an uninstaller the user is told at once and is not asked to choose first.
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(starts().empty());
}

TEST_F(Uninstall, ChoicesStartTheUninstallerOrNothing) {
    struct uninstall_case {
        std::optional<QString> choice;
        bool running;
        std::optional<std::string> flag;  // nothing: no start
    };
    // Keep and delete differ only in the flag passed on. A running engine adds a warning to the
    // question but does not prevent the uninstall, and both cancel and a dismissed question start
    // nothing.
    const uninstall_case cases[] = {
        {QStringLiteral("keep"), false, "/KEEPSETTINGS"},
        {QStringLiteral("delete"), false, "/DELETESETTINGS"},
        {QStringLiteral("keep"), true, "/KEEPSETTINGS"},
        {QStringLiteral("cancel"), true, std::nullopt},
        {std::nullopt, false, std::nullopt},  // Escape, or closed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice.value_or("none").toStdString());
        install_uninstaller();
        auto& b = make();
        if (c.running) start_engine();
        choice = c.choice;
        questions.clear();
        // Earlier cases may have left start events on the desktop, so each case compares with its
        // own starting count.
        const auto before = starts().size();
        b.uninstall_app();
        ASSERT_EQ(questions.size(), 1u);
        // The line saying that the bot will be stopped comes first, and only when an engine runs;
        // the rest of the question is the same in every case.
        EXPECT_EQ(questions[0].startsWith(QStringLiteral("البوت شغّال الحين وبيتوقف\n")), c.running);
        EXPECT_TRUE(questions[0].endsWith(QStringLiteral("بيتقفل البرنامج وينشال من جهازك\n\nتبي تحتفظ بإعدادات البوت (الإحداثيات والمحطات والتوكن) لو ثبّته مرة ثانية؟")));
        const auto now = starts();
        if (c.flag) {
            ASSERT_EQ(now.size(), before + 1);
            EXPECT_EQ(now.back().text, paths().UNINSTALLER.string());
            // The order of the arguments counts in this comparison: the silent switch, then the
            // choice about the settings.
            EXPECT_EQ(now.back().arguments, (std::vector<std::string>{"/SILENT", *c.flag}));
            EXPECT_FALSE(window->isVisible()) << "the launcher ends";
        } else {
            EXPECT_EQ(now.size(), before);
            // After a cancelled choice the launcher stays open for further use.
            EXPECT_TRUE(window->isVisible());
        }
        if (engine) {
            engine->finish(0);
            engine.reset();
        }
    }
}

// A tray icon that says when it goes.
struct watched_tray : launcher::tray_icon_base {
    explicit watched_tray(bool* gone) : gone_(gone) {}
    // Reports through a pointer owned by the test, so the flag has to live longer than the icon.
    ~watched_tray() override { *gone_ = true; }
    bool shown() const override { return true; }
    void show_message(const QString&, const QString&) override {}
    bool* gone_;
};

TEST_F(Uninstall, TheTrayIconGoesBeforeTheWindow) {
    install_uninstaller();
    auto& b = make();
    bool gone = false;
    b.tray_icon = std::make_unique<watched_tray>(&gone);
    choice = QStringLiteral("keep");
    b.uninstall_app();
    // The checks run once uninstall_app() has returned: the icon has been destroyed, the bot's
    // pointer to it is null and the window is hidden.
    EXPECT_TRUE(gone);
    EXPECT_EQ(b.tray_icon, nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Uninstall, EscapeOnTheRealQuestionCancels) {
    install_uninstaller();
    auto& b = make();
    // Without the scripted answer the bot opens its real dialog.
    b.uninstall_choice = nullptr;
    // uninstall_app() does not return until the dialog is answered, so the answer has to come from
    // inside its event loop. A real QTimer does that, and it is started before the call; the
    // fixture's manual timers fire only when the test asks.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<launcher::dialogs::ChoiceDialog*>(w); d && d->isVisible()) {
                // Stopped before the key is sent, so that no further tick can look for a dialog
                // that is closing.
                poll->stop();
                // The timer is running this very handler, so it is deleted later from the event
                // loop and not on the spot.
                poll->deleteLater();
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
        }
    });
    poll->start();
    b.uninstall_app();
    EXPECT_TRUE(starts().empty());
}

TEST_F(Uninstall, ARefusedStartSaysWhyAndStays) {
    install_uninstaller();
    auto& b = make();
    choice = QStringLiteral("delete");
    // Set after make() and just before the call, so the refusal meets the uninstaller's start; its
    // text must appear in the toast.
    desk->set_start_failure("Permission denied");
    b.uninstall_app();
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->kind, "error");
    EXPECT_EQ(last_toast()->message, QStringLiteral("ما قدرت أشغّل إلغاء التثبيت: Permission denied"));
}

// ---- the dudez hub ---------------------------------------------------------------------------------

TEST_F(SettingsPages, TheHubBuildsItsFirstTabAndQueuesTheOthers) {
    auto& b = make();
    QWidget* hub = b._ensure_page("dudez");
    const auto buttons = hub->findChildren<launcher::widgets::TabButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[0]->active);
    EXPECT_FALSE(buttons[1]->active);
    EXPECT_FALSE(buttons[2]->active);
    // The two tabs that are not shown yet wait here, and _ensure_all_pages() builds them.
    EXPECT_EQ(b._deferred_builds.size(), 2u);
    EXPECT_EQ(hub->findChild<QWidget*>(QStringLiteral("dudez_options")), nullptr);
    // The berry fields live on the third tab, so none of them is registered until that tab is
    // built.
    EXPECT_EQ(b.setting_vars.count("berry_type"), 0u);
    // A click builds and shows the options tab; its queued entry then builds nothing more.
    QTest::mousePress(buttons[2], Qt::LeftButton);
    auto* options = hub->findChild<QWidget*>(QStringLiteral("dudez_options"));
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->isHidden());
    EXPECT_TRUE(buttons[2]->active);
    EXPECT_FALSE(buttons[0]->active);
    // The typed text and the registered pointer serve as markers: building the tab a second time
    // would replace the field and lose both.
    text_field("berry_type")->set("typed");
    auto* registered = b.setting_vars.at("berry_type");
    b._ensure_all_pages();
    EXPECT_EQ(hub->findChildren<QWidget*>(QStringLiteral("dudez_options")).size(), 1);
    EXPECT_EQ(b.setting_vars.at("berry_type"), registered);
    EXPECT_FALSE(options->isHidden()) << "a queued build shows nothing";
    QTest::mousePress(buttons[0], Qt::LeftButton);
    // Leaving a tab hides its widget and does not destroy it, which is why the typed text is still
    // there on return.
    EXPECT_TRUE(options->isHidden());
    QTest::mousePress(buttons[2], Qt::LeftButton);
    EXPECT_EQ(text_field("berry_type")->get(), "typed");
    // Right to left: rooms at the right end.
    hub->resize(1200, 800);
    hub->show();
    QApplication::processEvents();
    EXPECT_GT(buttons[0]->mapTo(hub, QPoint()).x(), buttons[1]->mapTo(hub, QPoint()).x());
    EXPECT_GT(buttons[1]->mapTo(hub, QPoint()).x(), buttons[2]->mapTo(hub, QPoint()).x());
}

TEST_F(SettingsPages, EnsuringAllPagesBeforeTheHubWasOpenedBuildsAllThree) {
    write_settings({{"seeds_230", true}});
    auto& b = make();
    b._ensure_all_pages();
    EXPECT_TRUE(b._deferred_builds.empty());
    EXPECT_EQ(text_field("berry_type")->get(), "mejoberry");
    EXPECT_TRUE(switch_of("seeds_230")->get());
    // With all tabs built, one save covers the fields of each, including defaults that the file
    // did not hold before, such as side_crop_plot.
    ASSERT_TRUE(b.save_settings(true));
    EXPECT_EQ(stored().at("berry_type"), "mejoberry");
    EXPECT_EQ(stored().at("seeds_230"), true);
    EXPECT_EQ(stored().at("side_crop_plot"), false);
    QWidget* hub = b.pages.at("dudez");
    // Working through the queue builds the other tabs without switching to them.
    EXPECT_TRUE(hub->findChildren<launcher::widgets::TabButton*>()[0]->active);
}

TEST_F(SettingsPages, ATabWhoseBuilderFailsIsTriedAgainOnTheNextClick) {
    auto& b = make();
    int attempts = 0;
    int built = 0;
    // A small group with counting builders. The first tab is built during this call, so built is
    // already 1 before any click, while the second waits in the queue.
    QWidget* page = b._build_tab_group(
        "t", "s",
        {{"a", "A", [&](QWidget* parent) { ++built; return new QWidget(parent); }},
         {"b", "B", [&](QWidget* parent) -> QWidget* {
              // Only the first attempt throws, so a second click finds a builder that works.
              if (++attempts == 1) throw std::runtime_error("first build fails");
              return new QWidget(parent);
          }}});
    const auto buttons = page->findChildren<launcher::widgets::TabButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(built, 1);
    QTest::mousePress(buttons[0], Qt::LeftButton);  // the shown tab: nothing new
    EXPECT_EQ(built, 1);
    // The exception must not leave the click handler, and the active tab may change only after a
    // successful build.
    QTest::mousePress(buttons[1], Qt::LeftButton);  // fails: the first tab stays shown
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(buttons[0]->active);
    EXPECT_FALSE(buttons[1]->active);
    QTest::mousePress(buttons[1], Qt::LeftButton);
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(buttons[1]->active);
    // Building by click leaves the queued entry in place, so that entry has to notice by itself
    // that the tab exists.
    ASSERT_EQ(b._deferred_builds.size(), 1u);
    b._deferred_builds.front()();  // its queued entry finds it built
    EXPECT_EQ(attempts, 2);
}

TEST_F(SettingsPages, TheFooterKeepsTheBottomAndRunsItsCommand) {
    auto& b = make();
    QWidget page;
    int runs = 0;
    // The footer is made before the scroll area, yet it must still end up below it.
    b._save_footer(&page, QStringLiteral("x"), [&] { ++runs; });
    auto [canvas, body] = b._scroll_area(&page);
    auto* tall = new QWidget(body);
    // At 3000 pixels in a page of 600 the content has to scroll; if it stretched the page instead,
    // the footer would be pushed out of view.
    tall->setMinimumHeight(3000);
    launcher::page_parts::stack_of(body)->addWidget(tall);
    page.resize(800, 600);
    page.show();
    QApplication::processEvents();
    auto* button = page.findChild<launcher::widgets::RoundedButton*>();
    ASSERT_NE(button, nullptr);
    // Taking 1 off the canvas's height gives its last row of pixels, so the button may start
    // directly below the canvas but not overlap it.
    EXPECT_GT(button->mapTo(&page, QPoint()).y(), canvas->mapTo(&page, QPoint()).y() + canvas->height() - 1);
    EXPECT_LE(button->mapTo(&page, QPoint()).y() + button->height(), 600);
    EXPECT_EQ(body->width(), canvas->viewport()->width()) << "the body is as wide as the canvas";
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // The command passed in takes the place of the normal save, so no save toast appears.
    EXPECT_TRUE(toasts().empty());
}

// ---- screenshots -----------------------------------------------------------------------------------

TEST_F(SettingsPages, Screenshots) {
    write_settings({{"discord_api_key", ""}, {"station_yaw_official", 90.0}});
    auto& b = make();
    // The window's starting size is fixed here so that the shots keep the same dimensions.
    ASSERT_EQ(window->size(), QSize(1360, 870));
    screenshot("settings", "settings_page");
    auto* scroller = b.pages.at("settings")->findChild<QAbstractScrollArea*>();
    // The page is longer than the view, so a second shot is taken from the bottom of the scroll
    // range.
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    screenshot("settings", "settings_page_end");
    b._ensure_page("discord");
    // Appears in the shot as mask characters, as the token field hides its content.
    text_field("discord_api_key")->set("typed-token");
    text_field("log_channel_dudez")->set("123456789012345678");
    screenshot("discord", "discord_page");
    QWidget* hub = b._ensure_page("dudez");
    const auto buttons = hub->findChildren<launcher::widgets::TabButton*>();
    const char* names[] = {"dudez_hub_rooms", "dudez_hub_y_trap", "dudez_hub_options"};
    for (int i = 0; i < 3; ++i) {
        // Clicking the tab first builds it if needed; screenshot() then lets the pending timers
        // run before the picture is taken.
        QTest::mousePress(buttons[i], Qt::LeftButton);
        screenshot("dudez", names[i]);
    }
    // The uninstall question as it opens over the window.
    QPointer<launcher::dialogs::ChoiceDialog> dialog = new launcher::dialogs::ChoiceDialog(
        window.get(), QStringLiteral("إلغاء التثبيت"),
        QStringLiteral("البوت شغّال الحين وبيتوقف\nبيتقفل البرنامج وينشال من جهازك\n\nتبي تحتفظ بإعدادات البوت (الإحداثيات والمحطات والتوكن) لو ثبّته مرة ثانية؟"),
        launcher::uninstall_choices());
    QApplication::processEvents();
    launcher_test::save_shot(dialog->grab().toImage(), "uninstall_question");
    delete dialog;
}

}  // namespace
