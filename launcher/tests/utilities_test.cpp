#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QRandomGenerator>
#include <QWidget>

#include "constants/palette.hpp"
#include "launcher_fixture.hpp"
#include "render_shots.hpp"
#include "platform/brightness.hpp"
#include "platform/job.hpp"
#include "utilities/brightness.hpp"
#include "utilities/game_window.hpp"
#include "utilities/hotkey_log.hpp"
#include "utilities/kill_on_close.hpp"
#include "utilities/resources.hpp"
#include "utilities/text_direction.hpp"
#include "utilities/title_bar.hpp"

namespace {

namespace fs = std::filesystem;
using platform::fake::event_kind;

// Qt draws from its global generator for temporary file names and the like, and refills its
// state every 624 draws. This program holds a std::mt19937 of its own, and the Windows build once
// bound Qt's refill call to that copy, which did not keep a register Qt's caller relied on.
TEST(QtRandom, TheGlobalGeneratorOutlivesItsRefills) {
    std::uint64_t sum = 0;
    for (int i = 0; i < 5000; ++i) sum += QRandomGenerator::global()->generate();
    EXPECT_NE(sum, 0u);
}

TEST(TextDirection, WrapsInOneRightToLeftEmbedding) {
    EXPECT_EQ(launcher::rtl(""), "\u202B\u202C");
    EXPECT_EQ(launcher::rtl("سرير 2"), "\u202Bسرير 2\u202C");
    EXPECT_EQ(launcher::rtl(launcher::rtl("x")), "\u202B\u202Bx\u202C\u202C");
    EXPECT_EQ(launcher::rtl(QStringLiteral("a")), QString::fromUtf8("\u202Ba\u202C"));
}

// Engine and launcher lines of either script read right to left, each Latin stretch whole.
TEST(TextDirection, ALineIsLaidOutRightToLeftWithItsLatinStretchesIsolated) {
    const auto iso = [](const char* s) { return launcher::ltr_run(QString::fromUtf8(s)); };
    const auto rtl = [](const QString& s) { return launcher::rtl(s); };
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    struct line_case {
        const char* name;
        QString line;
        QString shown;
    };
    const std::vector<line_case> cases{
        {"start-up failure", u("ERROR:لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية"),
         rtl(iso("ERROR") + u(":لم تظهر نافذة لعبة ") + iso("ARK: Survival Ascended") + u(" خلال ") + iso("120") +
             u(" ثانية"))},
        {"a Latin record, its commas and colon inside",
         u("12:00:01 - ERROR - execute_task - task snail1 raised an exception, skipping this round:"),
         rtl(iso("12:00:01 - ERROR - execute_task - task snail1 raised an exception, skipping this round:"))},
        {"brackets and quotes at the ends, spaces outside", u("  [INFO] for 'inventory' (x)...  "),
         rtl(u("  ") + iso("[INFO] for 'inventory' (x)...") + u("  "))},
        {"a bracket pair kept whole", u("تم تشغيل البوت (quorvel 1.0.7)"),
         rtl(u("تم تشغيل البوت ") + iso("(quorvel 1.0.7)"))},
        {"brackets around a stretch stay with the sentence", u("اضغط (yaw pitch) هنا"),
         rtl(u("اضغط (") + iso("yaw pitch") + u(") هنا"))},
        {"a path's slashes, its brackets with the sentence",
         u("راح يعتمد على القوالب (assets/icons1282x747/)، التقطها"),
         rtl(u("راح يعتمد على القوالب (") + iso("assets/icons1282x747/") + u(")، التقطها"))},
        {"a command's leading slash", u("اكتب الأمر /start بأي قناة"),
         rtl(u("اكتب الأمر ") + iso("/start") + u(" بأي قناة"))},
        {"a command at the line's end", u("اكتب /start"), rtl(u("اكتب ") + iso("/start"))},
        {"a path with backslashes", u("نسخت إلى \\server\\bot\\ خلاص"),
         rtl(u("نسخت إلى ") + iso("\\server\\bot\\") + u(" خلاص"))},
        {"a slash between Arabic words stays", u("نعم / لا"), rtl(u("نعم / لا"))},
        {"a slash apart from the Latin word stays", u("شغّل ARK / بعدين"), rtl(u("شغّل ") + iso("ARK") + u(" / بعدين"))},
        {"Arabic alone", u("تم إيقاف البوت ١٢"), rtl(u("تم إيقاف البوت ١٢"))},
        {"line by line, ends kept", u("a b\r\nب\n"), rtl(iso("a b")) + u("\r\n") + rtl(u("ب")) + u("\n")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        const QString shown = launcher::rtl_line(c.line);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(launcher::without_direction_marks(shown), c.line) << c.name << ": nothing but marks added";
    }
}

// A path through Arabic folders is one stretch from its root to its last name: drawn right to
// left, its folders read left to right in their order, and the sentence around it keeps its own.
TEST(TextDirection, APathThroughArabicFoldersReadsAsWritten) {
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    struct path_case {
        const char* name;
        QString line;
        QStringList pieces;  // in their written order, left to right
    };
    const std::vector<path_case> cases{
        {"a Windows path in Arabic", u("ما انفتح الملف C:\\Users\\محمد\\bot\\settings.json - جرّب"),
         {u("C:"), u("Users"), u("محمد"), u("bot"), u("settings")}},
        {"a POSIX path at the line's end", u("ما انفتح الملف /srv/محمد/bot/settings.json"),
         {u("srv"), u("محمد"), u("bot"), u("settings")}},
        {"a Latin line", u("ERROR: cannot open /srv/محمد/bot/settings.json: Permission denied"),
         {u("ERROR"), u("open"), u("srv"), u("محمد"), u("bot"), u("settings"), u("Permission")}},
        {"a folder name of two words and its reason",
         u("C:\\users\\me\\Desktop\\محمد تجربة\\TORVANEKBOT\\bot\\templates: Not a directory"),
         {u("Desktop"), u("محمد تجربة"), u("TORVANEKBOT"), u("templates"), u("Not"), u("directory")}},
        {"a folder of three words", u("نسخت إلى /home/u/Program Files (x86)/محمد/bot. خلاص"),
         {u("home"), u("Program Files"), u("x86"), u("محمد"), u("bot")}},
        {"in brackets", u("الملف (C:\\محمد\\bot\\a.json) ناقص"), {u("C:"), u("محمد"), u("bot"), u("a.json")}},
    };
    for (const auto& c : cases) {
        const QString shown = launcher::rtl_line(c.line);
        EXPECT_EQ(launcher::without_direction_marks(shown), c.line) << c.name;
        const launcher_test::one_line_layout laid(shown, QFont("Segoe UI", 11));
        EXPECT_EQ(launcher_test::first_out_of_order(laid.layout, c.pieces), QString()) << c.name;
    }
    // The sentence's words stay outside the path: its stop, the next word, a dash.
    EXPECT_TRUE(launcher::rtl_line(u("نسخت إلى /home/u/محمد/bot. خلاص")).contains(u("bot\u2069. خلاص")));
    EXPECT_TRUE(launcher::rtl_line(u("الملف /srv/محمد ما انفتح")).contains(u("محمد\u2069 ما انفتح")));
    EXPECT_TRUE(launcher::rtl_line(u("الملف C:\\محمد - ناقص")).contains(u("محمد\u2069 - ناقص")));
}

// As drawn right to left: the path keeps its closing slash after its last letters and stays
// between its brackets, and the command keeps its slash before it.
TEST(TextDirection, SlashesAreDrawnWithTheirStretch) {
    const QString engine_line = QString::fromUtf8("راح يعتمد على القوالب (assets/icons1282x747/)، التقطها");
    const QString command_line = QString::fromUtf8("اكتب الأمر /start");
    QLabel label(launcher::rtl_line(engine_line) + '\n' + launcher::rtl_line(command_line));
    label.setFont(QFont("Segoe UI", 11));
    label.setLayoutDirection(Qt::RightToLeft);
    label.adjustSize();
    label.resize(label.width() + 40, label.height());  // room for the marks the size hint leaves out
    launcher_test::save_shot(label.grab().toImage(), "slashes_in_a_log_line");

    struct order_case {
        const char* name;
        QString line;
        int left, right;  // indexes in the plain line: the first is drawn left of the second
    };
    const int open = static_cast<int>(engine_line.indexOf('(')), close = static_cast<int>(engine_line.indexOf(')'));
    const int seven = close - 2, last_slash = close - 1, slash = static_cast<int>(command_line.indexOf('/'));
    const std::vector<order_case> cases{
        {"the closing slash after the last digit", engine_line, seven, last_slash},
        {"the closing slash inside the brackets", engine_line, close, last_slash},
        {"the path inside the brackets", engine_line, open + 1, open},
        {"the command's slash before its word", command_line, slash, slash + 1},
    };
    for (const auto& c : cases) {
        const QString shown = launcher::rtl_line(c.line);
        // The index of a character of the plain line in the shown one, past the marks.
        const auto shown_index = [&](int plain) {
            int seen = -1;
            for (int i = 0; i < shown.size(); ++i) {
                if (launcher::without_direction_marks(QString(shown[i])).isEmpty()) continue;
                if (++seen == plain) return i;
            }
            return -1;
        };
        const launcher_test::one_line_layout laid(shown, QFont("Segoe UI", 11));
        const QTextLine& line = laid.line;
        const auto centre = [&](int plain) {
            int at = shown_index(plain);
            return (line.cursorToX(&at, QTextLine::Leading) + [&] {
                int again = shown_index(plain);
                return line.cursorToX(&again, QTextLine::Trailing);
            }()) / 2;
        };
        EXPECT_LT(centre(c.left), centre(c.right)) << c.name;
    }
}

class Utilities : public launcher_test::installation {};

TEST_F(Utilities, ResourcesLieInTheInstallationFolder) {
    EXPECT_EQ(launcher::resource_path("icon.ico"), paths().LAUNCHER_DIR / "icon.ico");
    EXPECT_EQ(paths().DUDEZ_DIR.parent_path(), paths().LAUNCHER_DIR);
    const fs::path elsewhere = fs::absolute("/elsewhere/x.png");
    EXPECT_EQ(launcher::resource_path(elsewhere.string()), elsewhere);
}

TEST_F(Utilities, TheHotkeyLogAppendsStampedLines) {
    desk->set_utc_offset(0);
    desk->advance(9 * 3600 + 5 * 60 + 31);
    launcher::_hotkey_log("hotkey 1 unavailable (another app already uses it)");
    launcher::_hotkey_log("hotkey 2 unavailable (another app already uses it)");
#if defined(_WIN32)
    const std::string end = "\r\n";  // the log is text: the system's line end
#else
    const std::string end = "\n";
#endif
    EXPECT_EQ(read(paths().HOTKEY_LOG_FILE), "09:05:31 hotkey 1 unavailable (another app already uses it)" + end +
                                                 "09:05:31 hotkey 2 unavailable (another app already uses it)" + end);
    // An unwritable folder loses the line quietly.
    auto broken = paths();
    broken.HOTKEY_LOG_FILE = root / "missing" / "hotkeys.log";
    launcher::set_layout(broken);
    EXPECT_NO_THROW(launcher::_hotkey_log("lost"));
    EXPECT_FALSE(fs::exists(broken.HOTKEY_LOG_FILE));
}

TEST_F(Utilities, TheGameWindowIsTheTopmostVisibleMatch) {
    EXPECT_FALSE(launcher::find_ark_window_hwnd());
    EXPECT_FALSE(launcher::find_ark_window_rect());
    desk->add_window({"ArkAscended", {0, 0, 100, 100}});
    desk->add_window({" ARK: Survival Ascended", {0, 0, 100, 100}});
    desk->add_window({"", {0, 0, 100, 100}});
    EXPECT_FALSE(launcher::find_ark_window_hwnd());
    desk->add_window({"ARK: Survival Ascended", {0, 0, 100, 100}, false});  // hidden
    EXPECT_FALSE(launcher::find_ark_window_hwnd());
    const auto lower = desk->add_window({"ARK: Survival Ascended", {10, 20, 1930, 1100}});
    const auto upper = desk->add_window({"Ark: Survival Ascended - Server 42", {-5, 0, 2555, 1440}});
    EXPECT_EQ(launcher::find_ark_window_hwnd(), upper);
    EXPECT_EQ(launcher::find_ark_window_rect(), (std::array<platform::LONG, 4>{-5, 0, 2555, 1440}));
    desk->close_window(upper);
    EXPECT_EQ(launcher::find_ark_window_rect(), (std::array<platform::LONG, 4>{10, 20, 1930, 1100}));
    EXPECT_EQ(launcher::find_ark_window_hwnd(), lower);
}

TEST(TitleBar, HexToColorref) {
    EXPECT_EQ(launcher::_hex_to_colorref("#061B2C"), 0x2C1B06u);
    for (const char* same : {"061B2C", "##061B2C", "#061b2c", "#061B2CFF"}) {
        EXPECT_EQ(launcher::_hex_to_colorref(same), 0x2C1B06u) << same;
    }
    EXPECT_EQ(launcher::_hex_to_colorref("#12345"), 0x050000u | 0x3400u | 0x12u);
    for (const char* bad : {"#FFF", "", "#", "#GG0000", "#12 456"}) {
        EXPECT_THROW(launcher::_hex_to_colorref(bad), std::invalid_argument) << bad;
    }
}

TEST_F(Utilities, TheDarkTitleBarTakesTheThemesCaptionColours) {
    launcher::settle_theme("dark");
    QWidget window;
    launcher::enable_dark_titlebar(&window);
    const auto attrs = desk->events_of(event_kind::dwm_attribute);
    ASSERT_EQ(attrs.size(), 4u);
    EXPECT_EQ(attrs[0].data, 20u);
    EXPECT_EQ(attrs[1].data, 19u);
    EXPECT_EQ(attrs[0].flags, 1u);
    EXPECT_EQ(attrs[2].data, launcher::DWMWA_CAPTION_COLOR);
    EXPECT_EQ(attrs[2].flags, 0x0C0A0Au);
    EXPECT_EQ(attrs[3].data, launcher::DWMWA_TEXT_COLOR);
    EXPECT_EQ(attrs[3].flags, 0xEFEDEDu);
    EXPECT_EQ(attrs[0].hwnd, static_cast<platform::HWND>(window.winId()));
    const auto refresh = desk->events_of(event_kind::set_window_pos);
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].flags, 0x37u);
    // Where the desktop has no such attributes nothing fails.
    desk->set_dwm_unsupported(true);
    EXPECT_NO_THROW(launcher::enable_dark_titlebar(&window));
}

TEST_F(Utilities, TheBlankIconIsWrittenOncePerRun) {
    const fs::path icon = launcher::_get_blank_icon_path();
    EXPECT_EQ(icon.filename(), "torvanekbot_blank_titlebar_icon.ico");
    EXPECT_EQ(icon.parent_path(), paths().CARD_MIRROR_FILE.parent_path());
    const std::string bytes = read(icon);
    ASSERT_EQ(bytes.size(), 6u + 2 * 16 + (40 + 16 * 16 * 4 + 4 * 16) + (40 + 32 * 32 * 4 + 4 * 32));
    EXPECT_EQ(bytes.substr(0, 6), std::string("\0\0\1\0\2\0", 6));
    QIcon loaded(QString::fromStdString(icon.string()));
    EXPECT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.pixmap(32, 32).toImage().pixelColor(5, 5).alpha(), 0);
    fs::remove(icon);
    EXPECT_EQ(launcher::_get_blank_icon_path(), icon);
    EXPECT_FALSE(fs::exists(icon));  // not written again in the same run

    QWidget window;
    launcher::hide_titlebar_icon(&window);
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.windowIcon().pixmap(16, 16).toImage().pixelColor(3, 3).alpha(), 0);
}

TEST_F(Utilities, BrightnessMovesEveryMonitorWithinItsBounds) {
    struct row {
        platform::fake::physical_monitor_spec spec;
        int delta;
        platform::DWORD written;
    };
    const row rows[] = {
        {{0, 95, 100}, +10, 100},
        {{0, 5, 100}, -10, 0},
        {{0, 100, 100}, +10, 100},
        {{50, 45, 40}, +10, 50},
        {{50, 45, 40}, -10, 50},
    };
    for (const auto& r : rows) {
        desk = &platform::fake::install();
        const auto handle = desk->add_physical_monitor(r.spec);
        EXPECT_EQ(launcher::_adjust_screen_brightness(r.delta), 1);
        const auto state = desk->physical_monitor(handle);
        EXPECT_EQ(state.writes, std::vector<platform::DWORD>{r.written}) << r.spec.current << " + " << r.delta;
        EXPECT_EQ(state.released, 1);
    }
}

TEST_F(Utilities, BrightnessCountsOnlyTheMonitorsThatAccepted) {
    const auto ddc = desk->add_physical_monitor({0, 40, 100, true, true});
    const auto no_ddc = desk->add_physical_monitor({0, 40, 100, false, true});
    const auto refuses = desk->add_physical_monitor({0, 40, 100, true, false});
    EXPECT_EQ(launcher::_adjust_screen_brightness(10), 1);
    EXPECT_TRUE(desk->physical_monitor(no_ddc).writes.empty());
    EXPECT_EQ(desk->physical_monitor(refuses).writes, std::vector<platform::DWORD>{50});
    for (auto h : {ddc, no_ddc, refuses}) EXPECT_EQ(desk->physical_monitor(h).released, 1);

    desk = &platform::fake::install();
    EXPECT_EQ(launcher::_adjust_screen_brightness(10), 0);  // no monitor with DDC/CI
    desk->set_monitor_configuration_missing(true);
    EXPECT_THROW(launcher::_adjust_screen_brightness(10), platform::monitor_configuration_error);
}

TEST_F(Utilities, TheKillOnCloseGroupKeepsItsFailuresAsState) {
    const auto job = launcher::create_kill_on_close_job();
    ASSERT_TRUE(job);
    EXPECT_EQ(desk->job_limit_flags(*job), platform::JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
    desk->add_process({500, "quorvel", "/bot/engine/quorvel"});
    launcher::assign_process_to_job(job, 500);
    EXPECT_TRUE(launcher::kill_on_close_status().ok());
    EXPECT_EQ(desk->job_members(*job), std::vector<std::uint32_t>{500});

    launcher::assign_process_to_job(job, 501);  // already ended
    EXPECT_EQ(launcher::kill_on_close_status().outside, std::vector<std::uint32_t>{501});
    EXPECT_FALSE(launcher::kill_on_close_status().ok());

    desk->clear_events();
    launcher::assign_process_to_job(std::nullopt, 500);  // no group: no call at all
    EXPECT_TRUE(desk->events().empty());

    desk->set_job_limit_fails(true);
    const auto unlimited = launcher::create_kill_on_close_job();
    EXPECT_TRUE(unlimited);
    EXPECT_TRUE(launcher::kill_on_close_status().job_made);
    EXPECT_FALSE(launcher::kill_on_close_status().limit_set);

    desk->set_job_create_fails(true);
    EXPECT_FALSE(launcher::create_kill_on_close_job());
    EXPECT_FALSE(launcher::kill_on_close_status().job_made);
}

}  // namespace
