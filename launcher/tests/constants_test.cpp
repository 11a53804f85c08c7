/*
 * Holds the launcher's fixed data to literal values: folder paths, default settings, labels,
 * palettes, fonts and the navigation table. The tests built on the installation fixture put a
 * settings or state file under paths() and read it back through load_json or _saved_theme, while
 * the plain tests read the tables directly. The theme is state shared by the whole process:
 * settle_theme reads the saved key, and palette() and class_colours() then give what it settled,
 * so those tests depend on the order of their calls. Where an expected value is spelled out, a
 * deliberate change to a table has to be repeated here.
 */
#include <gtest/gtest.h>

#include <set>

#include <QCursor>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "constants/class_constants.hpp"
#include "constants/default_tables.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/settings_labels.hpp"
#include "launcher_fixture.hpp"
#include "utilities/json_store.hpp"
#include "window/torvanekbot.hpp"

namespace {

namespace fs = std::filesystem;

using common::json;
using launcher::TorvanekBot;

// The checks form a chain: DUDEZ_DIR is compared with the root, JSON_DIR with DUDEZ_DIR, and the
// settings files with JSON_DIR. A wrong bot folder therefore fails at the first link, while the
// later lines still tell whether the files hang off the right parent.
TEST(FolderLayout, EveryPathLiesUnderTheBotFolderBesideTheLauncher) {
    // The paths as the system writes them (on Windows a drive and backslashes).
    const fs::path root = fs::absolute("/opt/torvanek").lexically_normal();
    const fs::path temp = fs::absolute("/run/user/1000").lexically_normal();
#if defined(_WIN32)
    const std::string engine = "quorvel.exe";
#else
    const std::string engine = "quorvel";
#endif
    const auto l = launcher::make_folder_layout("/opt/torvanek", "/run/user/1000");
    EXPECT_EQ(l.DUDEZ_DIR, root / "bot");
    EXPECT_EQ(l.ENGINE_EXE, root / "bot" / "engine" / engine);
    EXPECT_EQ(l.JSON_DIR, l.DUDEZ_DIR / "json_files");
    EXPECT_EQ(l.SETTINGS_FILE, l.JSON_DIR / "settings.json");
    EXPECT_EQ(l.APP_STATE_FILE, l.JSON_DIR / "app_state.json");
    EXPECT_EQ(l.CLICKPOINT_CUSTOM_FILE, l.JSON_DIR / "pixel_locs_custom.json");
    EXPECT_EQ(l.JOINSIM_ASSETS_DIR, root / "bot" / "source" / "join_sim" / "assets");
    EXPECT_EQ(l.GRINDER_DROPOFF_EXAMPLE_IMAGE, root / "bot" / "img" / "grinder_dropoff_example.png");
    // The hotkey log and the card mirror lie under the second argument, the temporary folder, and
    // not under the bot folder like the paths above.
    EXPECT_EQ(l.HOTKEY_LOG_FILE, temp / "torvanekbot_hotkeys.log");
    EXPECT_EQ(l.CARD_MIRROR_FILE, temp / "torvanekbot_card.txt");
#if defined(_WIN32)
    EXPECT_EQ(l.UNINSTALLER, root / "unins000.exe");  // an installer's uninstaller, when there is one
#else
    EXPECT_TRUE(l.UNINSTALLER.empty());  // Linux installations have no uninstaller program
#endif
    // A trailing separator or a relative start gives the same absolute layout.
    EXPECT_EQ(launcher::make_folder_layout("/opt/torvanek/", "/tmp").DUDEZ_DIR, l.DUDEZ_DIR);
    // Only absoluteness is asked here, because the full path depends on the directory the test is
    // run from.
    EXPECT_TRUE(launcher::make_folder_layout("relative", "/tmp").DUDEZ_DIR.is_absolute());
}

TEST(FolderLayout, VersionAndUnsetDeploymentAddresses) {
    EXPECT_EQ(launcher::APP_VERSION, "1.0.7");
    // Read as milliseconds this is 6 × 60 × 60 × 1000, six hours.
    EXPECT_EQ(launcher::UPDATE_CHECK_MS, 21600000);
    EXPECT_TRUE(launcher::UPDATE_PAGE_URL().empty());
    EXPECT_TRUE(launcher::UPDATE_DOWNLOAD_URL().empty());
    EXPECT_TRUE(launcher::DISCORD_INVITE_URL().empty());
}

// Adds nothing to the installation fixture; the name groups the tests that need paths() and
// write().
class DefaultTables : public launcher_test::installation {};

// No settings file is written first, so load_json has to return its second argument as it stands.
// First and last key are checked besides the count because the settings keep the order they are
// defined in.
TEST_F(DefaultTables, AMissingSettingsFileGivesTheDefaultsInOrder) {
    const json s = launcher::load_json(paths().SETTINGS_FILE, launcher::DEFAULT_SETTINGS());
    ASSERT_EQ(s.size(), 41u);
    EXPECT_EQ(s.begin().key(), "screen_resolution");
    EXPECT_EQ((--s.end()).key(), "discord_api_key");
    EXPECT_EQ(s["server_number"], "0");
    // The kind of number needs its own check: the JSON library compares 1 and 1.0 as equal, so a
    // default that turned from a float into an integer would pass a plain comparison of values.
    EXPECT_TRUE(s["lag_offset"].is_number_float());
    EXPECT_TRUE(s["height_ele"].is_number_integer());
    EXPECT_FALSE(s.contains("industry_cement_enabled"));
}

// A stored value replaces the default in its place instead of putting the file's keys first. The
// file holds one key, yet all 41 come back.
TEST_F(DefaultTables, APartialSettingsFileKeepsTheDefaultOrder) {
    write(paths().SETTINGS_FILE, R"({"lag_offset": 1.5})");
    const json s = launcher::load_json(paths().SETTINGS_FILE, launcher::DEFAULT_SETTINGS());
    ASSERT_EQ(s.size(), 41u);
    auto it = s.begin();
    EXPECT_EQ(it.key(), "screen_resolution");
    // Two steps from the first key, so lag_offset still stands third although it was the sole key
    // in the file.
    EXPECT_EQ((++++it).key(), "lag_offset");
    EXPECT_EQ(s["lag_offset"], 1.5);
}

// An empty file counts like a missing one: the result is the default state.
TEST_F(DefaultTables, TheLauncherStateHasNoCompactOnStart) {
    write(paths().APP_STATE_FILE, "");
    const json state = launcher::load_json(paths().APP_STATE_FILE, launcher::DEFAULT_APP_STATE());
    // Comparing the dumped text checks keys, values and order at once; a fourth key would show
    // here.
    EXPECT_EQ(state.dump(), R"({"onboarding_complete":false,"always_on_top":false,"theme":"dark"})");
    // value() hands back its second argument when the key is absent, so a reader that passes true
    // gets true from a fresh state.
    EXPECT_TRUE(state.value("compact_on_start", true));
}

// A point is a list of two numbers and a flag. The flag is true for the 24 points of the Y-trap
// table and false for the two deposit stacks checked below, so the two tables can't be swapped
// unnoticed.
TEST(DefaultTablesShape, PointsAndAngles) {
    const json& y = launcher::DEFAULT_Y_TRAP_POINTS();
    int points = 0;
    for (const auto& [group, list] : y.items()) {
        for (const auto& p : list) {
            ++points;
            EXPECT_TRUE(p[2].get<bool>()) << group;
            EXPECT_TRUE(p[0].is_number_float());
        }
    }
    // The total runs over all groups, so a point moved from one group to another keeps it at 24,
    // while one lost or doubled changes it.
    EXPECT_EQ(points, 24);
    EXPECT_EQ(y["crop_front"][4], json::array({-87.34, 18.96, true}));
    const json& d = launcher::DEFAULT_DEPOSIT_ANGLES();
    EXPECT_EQ(d.size(), 6u);
    EXPECT_EQ(d["right_dedi_stack"].size(), 3u);
    EXPECT_EQ(d["rear_dedi_stack"].size(), 4u);
    for (const char* stack : {"right_dedi_stack", "rear_dedi_stack"}) {
        for (const auto& p : d[stack]) EXPECT_FALSE(p[2].get<bool>());
    }
    EXPECT_EQ(launcher::DEFAULT_POLYMER_MEGALAB(), json::array({178.57, -17.09}));
    EXPECT_EQ(launcher::SETTING_IMAGE_HELP[2].second, launcher::SETTING_IMAGE_HELP[3].second);
    // A copy changed by a caller leaves the table as it was.
    json copy = launcher::DEFAULT_SETTINGS();
    // The assignment above made a deep copy, so this write must not reach the shared table that
    // other callers read by reference.
    copy["lag_offset"] = 9.0;
    EXPECT_EQ(launcher::DEFAULT_SETTINGS()["lag_offset"], 1.0);
}

// A form key needs both a label and a default. find_label gives a null pointer for an unknown key,
// and setting_label falls back to the key itself, so a forgotten label would show as raw text in
// the form rather than fail.
TEST(SettingsLabels, EveryFormKeyHasAnArabicLabel) {
    const json& defaults = launcher::DEFAULT_SETTINGS();
    // Takes the list as auto so that key lists of different types or lengths go through the same
    // two checks.
    const auto check = [&](const auto& keys) {
        for (std::string_view key : keys) {
            EXPECT_NE(launcher::find_label(launcher::SETTING_LABELS_AR, key), nullptr) << key;
            EXPECT_TRUE(defaults.contains(std::string(key))) << key;
        }
    };
    check(launcher::BASE_TELEPORTER_KEYS);
    check(launcher::INDUSTRY_TELEPORTER_KEYS);
    check(launcher::BERRY_SETTING_KEYS);
    check(launcher::DISCORD_SETTINGS_KEYS);
    check(launcher::SETTINGS_GROUPS[0].keys);
    EXPECT_EQ(launcher::setting_label("lag_offset"), "معامل التأخير");
    // This key has no label, which makes it the example for the fallback.
    EXPECT_EQ(launcher::setting_label("pego_enabled"), "pego_enabled");
    EXPECT_EQ(*launcher::find_label(launcher::SIDE_LABELS_AR, "left"), "يسار");
    EXPECT_EQ(launcher::find_label(launcher::SIDE_LABELS_AR, "front"), nullptr);
}

TEST(SettingsLabels, CaptureNameLists) {
    // Sets drop repeated names, so the sizes below count distinct names rather than list entries.
    const std::set<std::string_view> items(launcher::CAPTURE_ITEM_SUGGESTIONS.begin(), launcher::CAPTURE_ITEM_SUGGESTIONS.end());
    const std::set<std::string_view> rejoin(launcher::JOINSIM_ITEM_SUGGESTIONS.begin(), launcher::JOINSIM_ITEM_SUGGESTIONS.end());
    EXPECT_EQ(items.size(), 41u);
    EXPECT_EQ(rejoin.size(), 22u);
    std::set<std::string_view> shared;
    for (auto n : items) {
        if (rejoin.count(n)) shared.insert(n);
    }
    // The overlap is pinned exactly: a new name put in both lists fails here until it is added to
    // this set.
    EXPECT_EQ(shared, (std::set<std::string_view>{"beds_title", "tribelog_check", "search"}));
    for (auto point : launcher::CLICKPOINT_SUGGESTIONS) {
        EXPECT_TRUE(point.ends_with("_x") || point.ends_with("_y")) << point;
    }
}

// Of the 53 slots the dark theme overrides 48. The remaining 53 - 48 = 5 are the fixed names in
// the loop below, whose colours both themes share.
TEST(Palette, TheTwoThemes) {
    EXPECT_EQ(launcher::palette_slots().size(), 53u);
    EXPECT_EQ(launcher::DARK_THEME().size(), 48u);
    const auto ark = launcher::themed_palette("ark");
    const auto dark = launcher::themed_palette("dark");
    EXPECT_EQ(ark.BG_MAIN, "#053455");
    EXPECT_EQ(ark.ACCENT, "#1591D6");
    EXPECT_EQ(ark.GRADIENT_END, "#1591D6");
    EXPECT_EQ(dark.BG_MAIN, "#111113");
    EXPECT_EQ(dark.ACCENT, "#7C6CF2");
    EXPECT_EQ(dark.GRADIENT_END, "#7C6CF2");
    for (const char* fixed : {"SUCCESS", "DANGER", "DANGER_HOVER", "WARNING", "ARK_HUD_OUTSIDE"}) {
        EXPECT_EQ(launcher::palette_entry(ark, fixed), launcher::palette_entry(dark, fixed)) << fixed;
    }
    EXPECT_EQ(dark.DANGER_HOVER, "#d10046");
    // An unknown name gives the ark colours, which are the palette as defined. That differs from
    // _saved_theme, which turns an unknown saved key into "dark".
    EXPECT_EQ(launcher::themed_palette("no such theme").BG_MAIN, ark.BG_MAIN);
    std::set<std::string_view> names;
    for (const auto& slot : launcher::palette_slots()) {
        names.insert(slot.name);
        // A slot pairs a name with a pointer to a member, so the loop can read every colour
        // without listing the fields.
        const std::string colour = ark.*slot.member;
        EXPECT_EQ(colour.size(), 7u) << slot.name;
        EXPECT_EQ(colour[0], '#') << slot.name;
    }
    // As many distinct names as slots means that no name is used twice; a lookup by name would
    // otherwise reach just one of the two.
    EXPECT_EQ(names.size(), 53u);
    // A misspelt name in the dark table would match no slot and leave that colour at its ark
    // value.
    for (const auto& entry : launcher::DARK_THEME()) EXPECT_TRUE(names.count(entry.name)) << entry.name;
    ASSERT_EQ(launcher::THEMES.size(), 2u);
    EXPECT_EQ(launcher::THEMES[0].key, "dark");
    EXPECT_EQ(launcher::THEMES[1].key, "ark");
}

// Every colour of both themes, in the order the entries are defined: a changed digit in any
// entry of either theme shows here.
TEST(Palette, EveryColourOfBothThemes) {
    struct entry {
        const char* name;
        const char* ark;
        const char* dark;
    };
    // Rows must stand in the order of palette_slots(), since the loop pairs them by index and
    // compares the names too.
    const entry table[] = {
        {"BG_APP", "#061B2C", "#0A0A0C"},
        {"BG_MAIN", "#053455", "#111113"},
        {"BG_CARD", "#02233C", "#18181B"},
        {"BG_CARD_HOVER", "#083049", "#1F1F23"},
        {"BG_FIELD", "#01182B", "#0D0D0F"},
        {"BORDER", "#0B4A6E", "#27272A"},
        {"TEXT_PRIMARY", "#C1F5FF", "#EDEDEF"},
        {"TEXT_SECONDARY", "#7EBEC9", "#A1A1AA"},
        {"TEXT_MUTED", "#778D9B", "#71717A"},
        {"ACCENT", "#1591D6", "#7C6CF2"},
        {"ACCENT_HOVER", "#0F79B5", "#6A5AE0"},
        {"GRADIENT_END", "#1591D6", "#7C6CF2"},
        {"GRADIENT_END_HOVER", "#0F79B5", "#6A5AE0"},
        {"SUCCESS", "#0F622D", "#0F622D"},
        {"DANGER", "#FF0156", "#FF0156"},
        {"DANGER_HOVER", "#d10046", "#d10046"},
        {"GRAY_BTN", "#083049", "#1F1F23"},
        {"GRAY_BTN_HOVER", "#0B3D5C", "#27272A"},
        {"WARNING", "#E5A93E", "#E5A93E"},
        {"SCROLLBAR_THUMB", "#0B4A6E", "#2E2E33"},
        {"SCROLLBAR_THUMB_HOVER", "#0E5C88", "#3F3F46"},
        {"ARK_HUD_OUTSIDE", "#010203", "#010203"},
        {"ARK_HUD_BAND", "#071C2C", "#0A0A0C"},
        {"ARK_HUD_BAND_LOW", "#12304A", "#131316"},
        {"ARK_HUD_OUTLINE", "#097784", "#2A2640"},
        {"ARK_HUD_LINE", "#03B8C6", "#7C6CF2"},
        {"ARK_HUD_LINE_SOFT", "#0E657E", "#3A3366"},
        {"ARK_HUD_GLOW_IN", "#28798C", "#2A2450"},
        {"ARK_HUD_GLOW_OUT", "#104D68", "#191630"},
        {"ARK_BTN_FILL", "#022E4E", "#141417"},
        {"ARK_BTN_EDGE", "#0277BD", "#34304A"},
        {"ARK_BTN_EDGE_IN", "#025284", "#211E2E"},
        {"ARK_BTN_ICON", "#ABF2FF", "#C4C4CC"},
        {"ARK_WINBTN_OUTLINE", "#006C6F", "#34304A"},
        {"ARK_WINBTN_FILL", "#071B27", "#0A0A0C"},
        {"ARK_WINBTN_GLYPH", "#A6F2FA", "#C4C4CC"},
        {"ARK_CARD_FRAME", "#0B2840", "#131316"},
        {"ARK_CARD_FILL", "#071C2C", "#111113"},
        {"ARK_CARD_GLOW", "#1B4855", "#231F3D"},
        {"ARK_CARD_LINE", "#0CADD8", "#7C6CF2"},
        {"ARK_CARD_LINE_SOFT", "#0F6A88", "#3A3366"},
        {"ARK_CARD_TEXT", "#D2EEF4", "#EDEDEF"},
        {"ARK_ACTION_FILL", "#01395A", "#1C1930"},
        {"ARK_ACTION_HOVER", "#02507E", "#272245"},
        {"ARK_ACTION_EDGE", "#0082D1", "#7C6CF2"},
        {"ARK_ACTION_TEXT", "#9FEBFF", "#DCD6FF"},
        {"ARK_TITLE_CYAN", "#59D9FF", "#A99CFF"},
        {"NAV_ACTIVE_FILL_C", "#0A4A74", "#221E3A"},
        {"NAV_ACTIVE_EDGE_C", "#59D9FF", "#9D90FF"},
        {"NAV_HOVER_FILL_C", "#063C62", "#1A1826"},
        {"TOGGLE_TRACK_BG", "#01182B", "#0D0D0F"},
        {"TOGGLE_THUMB_BG", "#083049", "#1F1F23"},
        {"ARK_WINBTN_HOVER_FILL", "#0A3A5A", "#1C1930"},
    };
    const auto ark = launcher::themed_palette("ark");
    const auto dark = launcher::themed_palette("dark");
    // Stops the test on a different count, because the loop indexes palette_slots() by the table's
    // length and would run past its end if that were shorter.
    ASSERT_EQ(std::size(table), launcher::palette_slots().size());
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const auto& e = table[i];
        EXPECT_EQ(launcher::palette_slots()[i].name, e.name);
        // The expected text is wrapped in an optional because palette_entry returns one: a name it
        // doesn't know then compares unequal instead of being dereferenced.
        EXPECT_EQ(launcher::palette_entry(ark, e.name), std::optional<std::string>(e.ark)) << e.name;
        EXPECT_EQ(launcher::palette_entry(dark, e.name), std::optional<std::string>(e.dark)) << e.name;
    }
}

TEST(Palette, FontsAndShapes) {
    EXPECT_EQ(launcher::FONT_TITLE, (launcher::font_spec{"Segoe UI Semibold", 21}));
    EXPECT_EQ(launcher::FONT_MONO, (launcher::font_spec{"Consolas", 10}));
    const std::array<launcher::int_point, 5> expected{{{6, 0}, {27, 0}, {33, 14}, {17, 32}, {0, 14}}};
    EXPECT_EQ(launcher::ARK_WINBTN_POINTS(), expected);
    // The outline's largest x is 33 and its largest y is 32; counted from 0, that needs 34 × 33
    // pixels.
    EXPECT_EQ(launcher::ARK_WINBTN_SIZE(), (launcher::int_point{34, 33}));
}

// Arabic in the monospace font comes from a font made for Arabic, not spaced out to a fixed
// advance; Latin keeps a fixed pitch where one is installed.
TEST(Palette, TheMonospaceFontDrawsArabicInAnArabicFont) {
    // Has to come before the layouts, which choose their fonts when the line is created.
    launcher::install_font_substitutes();
    for (const QString& text : {QStringLiteral("DUDEZPAIR 002 يسار - ب"), QStringLiteral("تلبورت الغرفة 3"),
                               QStringLiteral("ما فيه نافذة للعبة")}) {
        QTextLayout layout(text, launcher::to_qfont(launcher::FONT_MONO));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool arabic_seen = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QString family = run.rawFont().familyName();
            const bool arabic = family.contains(QStringLiteral("Arabic"), Qt::CaseInsensitive);
            arabic_seen = arabic_seen || arabic;
            // A run whose family name lacks "Arabic" has to be fixed pitch. That catches both
            // Latin in a proportional font and Arabic letters drawn by a proportional font not
            // made for them.
            if (!arabic) {
                EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
            }
        }
        EXPECT_TRUE(arabic_seen) << text.toStdString();
    }
}

class SavedTheme : public launcher_test::installation {};

TEST_F(SavedTheme, AnythingButAValidKeyGivesDark) {
    EXPECT_EQ(launcher::_saved_theme(), "dark");  // no file
    struct row {
        std::string file;
        const char* theme;
    };
    // The rows cover an empty file, broken JSON, values that aren't objects, a missing key,
    // another letter case, a leading space and wrong types. An odd value under another key does no
    // harm, but the byte 0xFF, which can't occur in UTF-8, spoils the whole file.
    const row rows[] = {
        {"", "dark"},
        {"not json", "dark"},
        {"[\"ark\"]", "dark"},
        {"5", "dark"},
        {"\"ark\"", "dark"},
        {"{}", "dark"},
        {R"({"theme": "ark"})", "ark"},
        {R"({"theme": "dark"})", "dark"},
        {R"({"theme": "ARK"})", "dark"},
        {R"({"theme": " ark"})", "dark"},
        {R"({"theme": null})", "dark"},
        {R"({"theme": 1})", "dark"},
        {R"({"theme": ["ark"]})", "dark"},
        {R"({"always_on_top": [1, {}], "theme": "ark"})", "ark"},
        {"{\"theme\": \"ark\xFF\"}", "dark"},
    };
    for (const auto& r : rows) {
        write(paths().APP_STATE_FILE, r.file);
        EXPECT_EQ(launcher::_saved_theme(), r.theme) << r.file;
    }
}

// class_colours() throws until the theme is settled, while palette() can already be read and gives
// the colours as defined. Code that needs themed class colours must therefore run after
// settle_theme.
TEST_F(SavedTheme, ClassColoursAreCopiedAfterTheThemeStep) {
    EXPECT_THROW(launcher::class_constants::class_colours(), std::logic_error);
    EXPECT_EQ(launcher::palette().BG_MAIN, "#053455");  // before the step: the palette as defined
    launcher::settle_theme();  // no saved state: dark
    EXPECT_EQ(launcher::THEME(), "dark");
    // A second call throws even when it names a theme, so colours already handed out can't change
    // under their readers.
    EXPECT_THROW(launcher::settle_theme("ark"), std::logic_error);
    const auto& c = launcher::class_constants::class_colours();
    EXPECT_EQ(c.MiniToggle.TRACK_BG, "#0D0D0F");
    EXPECT_EQ(c.MiniToggle.THUMB_BG, "#1F1F23");
    EXPECT_EQ(c.ToggleSwitch.TRACK_OFF, "#27272A");
    EXPECT_EQ(c.ToggleSwitch.TRACK_ON, "#7C6CF2");
    EXPECT_EQ(c.ToggleSwitch.CIRCLE_BG, "#EDEDEF");
    EXPECT_EQ(TorvanekBot::NAV_ACTIVE_FILL(), "#221E3A");
    EXPECT_EQ(TorvanekBot::NAV_ACTIVE_EDGE(), "#9D90FF");
    EXPECT_EQ(TorvanekBot::NAV_HOVER_FILL(), "#1A1826");
    ASSERT_EQ(c.Toast.STYLES.size(), 4u);
    EXPECT_EQ(c.Toast.STYLES[0].kind, "success");
    EXPECT_EQ(c.Toast.STYLES[1].kind, "error");
    EXPECT_EQ(c.Toast.STYLES[2].kind, "warning");
    EXPECT_EQ(c.Toast.STYLES[3].kind, "info");
    EXPECT_EQ(c.Toast.STYLES[3].colour, "#7C6CF2");
    EXPECT_EQ(c.Toast.STYLES[1].icon, "\u2715");
}

TEST_F(SavedTheme, TheArkThemeKeepsThePaletteAsDefined) {
    // The file has to be there before settle_theme, which reads the saved key at that moment.
    write(paths().APP_STATE_FILE, R"({"theme": "ark"})");
    launcher::settle_theme();
    EXPECT_EQ(launcher::palette().BG_MAIN, "#053455");
    EXPECT_EQ(TorvanekBot::NAV_ACTIVE_FILL(), "#0A4A74");
    EXPECT_EQ(launcher::class_constants::class_colours().MiniToggle.TRACK_BG, "#01182B");
    // A theme saved while the launcher runs changes nothing until the next start.
    write(paths().APP_STATE_FILE, R"({"theme": "dark"})");
    EXPECT_EQ(TorvanekBot::NAV_ACTIVE_FILL(), "#0A4A74");
}

TEST(ClassConstants, LiteralValues) {
    namespace k = launcher::class_constants;
    // The glow colours are plain numbers, not palette lookups. They equal DANGER #FF0156 (255, 1,
    // 86) and SUCCESS #0F622D (15, 98, 45), so a change to either palette entry needs the same
    // change here.
    EXPECT_EQ(k::MiniToggle::OFF_GLOW, (k::rgb{255, 1, 86}));
    EXPECT_EQ(k::MiniToggle::ON_GLOW, (k::rgb{15, 98, 45}));
    EXPECT_EQ(k::SmallArkButton::H, 30);
    EXPECT_EQ(k::SmallArkButton::FONT, (launcher::font_spec{"Segoe UI Semibold", 10}));
    EXPECT_EQ(k::ArkButton::H, 39);
    EXPECT_EQ(k::TemplateCaptureDialog::MAX_SCALE, 10.0);
    EXPECT_EQ(k::CompactOverlay::H, 184);
}

TEST(MainWindowTables, NavigationCursorsAndGroups) {
    // Stops before the loop, which reads nine entries by index.
    ASSERT_EQ(TorvanekBot::NAV_ITEMS.size(), 9u);
    const char* order[] = {"control", "settings", "dudez", "pego", "deposit", "industry", "discord", "templates", "about"};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(TorvanekBot::NAV_ITEMS[i].key, order[i]);
    EXPECT_EQ(TorvanekBot::NAV_ITEMS[1].glyph, "\u2699");  // without a variation selector
    EXPECT_EQ(TorvanekBot::EDGE, 10);
    EXPECT_EQ(TorvanekBot::ANGLE_LABEL_W, 20);
    // The entry with an empty edge stands for the inside of the window and keeps the arrow; an
    // entry for a real edge must give some other shape.
    for (const auto& [edge, name] : TorvanekBot::CURSORS) {
        const int shape = launcher::cursor_shape(name);
        if (edge.empty()) EXPECT_EQ(shape, Qt::ArrowCursor);
        else EXPECT_NE(shape, Qt::ArrowCursor) << edge;
    }
    EXPECT_EQ(launcher::cursor_shape("size_ne_sw"), Qt::SizeBDiagCursor);
    EXPECT_EQ(TorvanekBot::Y_TRAP_GROUPS[1], (std::pair<std::string_view, std::string_view>{"crop_front", "أمام"}));
}

}  // namespace
