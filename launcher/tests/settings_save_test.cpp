// The settings save and the world profiles: how fields become stored values, the profile
// switch and copy, the server number, and failures of the store.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "constants/default_tables.hpp"
#include "pages/settings_store.hpp"
#include "settings_fixture.hpp"

namespace {

using common::json;
using launcher::widgets::make_text_variable;
namespace fs = std::filesystem;

class SettingsSave : public launcher_test::settings_window {};

const QString BAD = QStringLiteral("قيمة رقمية غير صحيحة بأحد الحقول");
const QString SAVED = QStringLiteral("الإعدادات اتحفظت بنجاح");

// The type of a key's default decides how its text is read. Whole-number and decimal keys go
// through a strict parse that can fail the save, while string keys are stored as text, with outer
// blanks removed for the channel ids.
TEST_F(SettingsSave, FieldsBecomeTheirDefaultsTypes) {
    struct field_case {
        std::string key;
        QString typed;
        std::optional<json> stored;  // nothing: the error toast, nothing written
    };
    // Whole numbers accept outer spaces, Arabic-Indic digits and underscores between digits, so
    // "7_200" gives 7200, but a decimal point, comma, exponent, hex prefix or empty text fails.
    // Twenty nines do not fit in 64 bits and fail too. Decimals must be finite: "1e999" overflows
    // and is refused like "inf". The no-break space counts as a blank for a channel id, whereas
    // the prefix, the key and a name without a default keep their spaces.
    const field_case cases[] = {
        {"dudez_visit_delay", "7200", json(7200)},
        {"dudez_visit_delay", " 7200 ", json(7200)},
        {"dudez_visit_delay", QStringLiteral("٧٢٠٠"), json(7200)},
        {"dudez_visit_delay", "7_200", json(7200)},
        {"dudez_visit_delay", "7200.0", std::nullopt},
        {"dudez_visit_delay", "7,200", std::nullopt},
        {"dudez_visit_delay", "7e3", std::nullopt},
        {"dudez_visit_delay", "", std::nullopt},
        {"dudez_visit_delay", "0x10", std::nullopt},
        {"dudez_visit_delay", "99999999999999999999", std::nullopt},
        {"lag_offset", "1", json(1.0)},
        {"lag_offset", "1.5", json(1.5)},
        {"lag_offset", "1,5", std::nullopt},
        {"lag_offset", "nan", std::nullopt},
        {"lag_offset", "inf", std::nullopt},
        {"lag_offset", "1e999", std::nullopt},
        {"command_prefix", "  ", json("  ")},
        {"command_prefix", "", json("")},
        {"log_channel_dudez", " 123 ", json("123")},
        {"log_wait_queue", QStringLiteral("\u00A0456\t"), json("456")},
        {"discord_api_key", " tok en ", json(" tok en ")},
        {"not_a_default", " as typed ", json(" as typed ")},
    };
    auto& b = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " '" + c.typed.toStdString() + "'");
        // One window serves the whole table, so the file from the case before must go; otherwise
        // the existence checks below would pass or fail on old data.
        fs::remove(paths().SETTINGS_FILE);
        clear_toasts();
        auto var = make_text_variable(c.typed);
        b._register_text_setting(c.key, var);
        const bool saved = b.save_settings();
        EXPECT_EQ(saved, c.stored.has_value());
        if (c.stored) {
            ASSERT_TRUE(fs::exists(paths().SETTINGS_FILE));
            const json file = stored();
            EXPECT_EQ(file.at(c.key), *c.stored);
            // The JSON library treats 1 and 1.0 as equal, so the comparison above cannot tell an
            // integer from a float; the stored type needs its own check.
            EXPECT_EQ(file.at(c.key).is_number_float(), c.stored->is_number_float()) << "2 is stored as 2.0";
            EXPECT_EQ(b.settings.at(c.key), *c.stored);
            EXPECT_EQ(last_toast()->message, SAVED);
            EXPECT_EQ(var->get(), c.typed) << "the field keeps what was typed";
        } else {
            EXPECT_FALSE(fs::exists(paths().SETTINGS_FILE));
            ASSERT_TRUE(last_toast());
            EXPECT_EQ(last_toast()->kind, "error");
            EXPECT_EQ(last_toast()->message, BAD);
        }
        // A field left registered would take part in the next case's save. The twenty nines under
        // dudez_visit_delay, for instance, would make the valid lag_offset "1" after it fail.
        b.setting_vars.erase(c.key);
    }
}

// These texts parse as numbers but lie outside the accepted range, so they get a message about the
// range instead of the general one for bad numbers.
TEST_F(SettingsSave, ValuesTheEngineWouldRefuseAreNotWritten) {
    const QString delay = QStringLiteral("التوقيت لازم يكون ثانية وحدة أو أكثر");
    const QString lag = QStringLiteral("معامل التأخير لازم يكون أكبر من 0 وما يتعدى 100");
    struct range_case {
        std::string key;
        QString typed;
        std::optional<json> stored;  // nothing: the refusal toast, nothing written
        QString refusal;
    };
    // The delays start at 1, so "1" passes and "0" does not. The lag factor must be above 0 and at
    // most 100: 0.05 and exactly 100 pass, 100.5 is refused.
    const range_case cases[] = {
        {"dudez_visit_delay", "0", std::nullopt, delay},
        {"dudez_visit_delay", "-5", std::nullopt, delay},
        {"industry_visit_delay", "0", std::nullopt, delay},
        {"pego_visit_delay", "-1800", std::nullopt, delay},
        {"pego_visit_delay", "1", json(1), {}},
        {"industry_visit_delay", "2700", json(2700), {}},
        {"lag_offset", "0", std::nullopt, lag},
        {"lag_offset", "-1", std::nullopt, lag},
        {"lag_offset", "100.5", std::nullopt, lag},
        {"lag_offset", "10000000000", std::nullopt, lag},
        {"lag_offset", "0.05", json(0.05), {}},
        {"lag_offset", "100", json(100.0), {}},
    };
    auto& b = make();
    b._ensure_all_pages();  // the pages' own fields first, so the ones below replace them
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " '" + c.typed.toStdString() + "'");
        fs::remove(paths().SETTINGS_FILE);
        clear_toasts();
        auto var = make_text_variable(c.typed);
        b._register_text_setting(c.key, var);
        // Taken anew for each case, because an accepted value changes the record and a later
        // refusal must be compared with that newer state.
        const json before = b.settings;
        EXPECT_EQ(b.save_settings(), c.stored.has_value());
        ASSERT_TRUE(last_toast());
        if (c.stored) {
            EXPECT_EQ(stored().at(c.key), *c.stored);
            EXPECT_EQ(last_toast()->message, SAVED);
        } else {
            EXPECT_FALSE(fs::exists(paths().SETTINGS_FILE));
            EXPECT_EQ(b.settings, before);
            EXPECT_EQ(last_toast()->kind, "error");
            EXPECT_EQ(last_toast()->message, c.refusal);
        }
        b.setting_vars.erase(c.key);
    }
}

// The quiet flag silences the success toast alone; a failed save still has to tell the user, so
// exactly one toast is expected after the bad yaw.
TEST_F(SettingsSave, QuietSavesShowOnlyTheirFailure) {
    auto& b = make();
    EXPECT_TRUE(b.save_settings(true));
    EXPECT_TRUE(toasts().empty());
    b.station_yaw_var->set("abc");
    EXPECT_FALSE(b.save_settings(true));
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].message, BAD);
}

TEST_F(SettingsSave, ABadValueLeavesRecordAndFileAsTheyWere) {
    write_settings({{"lag_offset", 2.0}});
    auto& b = make();
    b._ensure_all_pages();
    const json before = b.settings;
    // The raw bytes are kept, not the parsed JSON, so even a rewrite with equal values and
    // different spacing would be noticed.
    const std::string file_before = read(paths().SETTINGS_FILE);
    text_field("lag_offset")->set("x");
    EXPECT_FALSE(b.save_settings());
    EXPECT_EQ(b.settings, before);
    EXPECT_EQ(read(paths().SETTINGS_FILE), file_before);
}

TEST_F(SettingsSave, TheTekBedYawGoesToTheSwitchesWorld) {
    write_settings({{"singleplayer", true}, {"station_yaw_singleplayer", 12}, {"station_yaw_official", 30}});
    auto& b = make();
    b._ensure_all_pages();
    // The control page's switch, flipped to official.
    auto* world = new launcher::widgets::ToggleSwitch(b.content, true);
    // The save takes the world from the switch registered under this key, so replacing the entry
    // lets the test choose the world.
    b.setting_vars["singleplayer"] = world;
    world->set(false);
    // The switch above was made without a handler, so the flip's effect is called by hand. It
    // loads the official 30 into the yaw field; typing before this call would lose the typed
    // value.
    b._on_singleplayer_toggle(false);
    EXPECT_EQ(b.station_yaw_var->get(), "30");
    b.station_yaw_var->set("90.5");
    ASSERT_TRUE(b.save_settings());
    const json file = stored();
    EXPECT_EQ(file.at("singleplayer"), false);
    EXPECT_EQ(file.at("station_yaw_official"), 90.5);
    // The active world's yaw goes to its profile key and to station_yaw as well, while the 12 of
    // the world that was left stays untouched.
    EXPECT_EQ(file.at("station_yaw"), 90.5);
    EXPECT_EQ(file.at("station_yaw_singleplayer"), 12);
}

// The yaw shown comes from the chosen world's profile key, then from a lone station_yaw, then from
// 0.0.
TEST_F(SettingsSave, TheFlipShowsTheChosenWorldsYaw) {
    struct flip_case {
        json file;
        bool to_singleplayer;
        QString shown;
    };
    // The text keeps the stored number's type: integer 0 shows as "0" and float 90.0 as "90.0".
    // The last case holds both profile keys, so showing 90 would mean the wrong world was read.
    const flip_case cases[] = {
        {{{"station_yaw", 45.5}}, true, "45.5"},  // the profile key takes the file's station_yaw
        {{{"station_yaw", 45.5}}, false, "45.5"},
        {json::object(), true, "0.0"},
        {{{"station_yaw_singleplayer", 0}}, true, "0"},
        {{{"station_yaw_official", 90.0}}, false, "90.0"},
        {{{"station_yaw_official", 90}, {"station_yaw_singleplayer", -12.25}}, true, "-12.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.dump());
        write_settings(c.file);
        auto& b = make();
        b._on_singleplayer_toggle(c.to_singleplayer);
        EXPECT_EQ(b.station_yaw_var->get(), c.shown);
        EXPECT_EQ(read(paths().SETTINGS_FILE), c.file.dump()) << "a flip writes nothing";
    }
}

// The first save creates the profile keys, after which a lone station_yaw no longer decides the
// yaw by itself. Both worlds must therefore receive the old value.
TEST_F(SettingsSave, ALoneStationYawSurvivesASaveOfTheOtherWorld) {
    // The engine reads station_yaw for either world when the file has no profile key.
    write_settings({{"station_yaw", 45}});
    auto& b = make();
    EXPECT_EQ(b._current_station_yaw(), json(45));
    EXPECT_EQ(b.station_yaw_var, nullptr) << "built with the settings page";
    b._ensure_all_pages();
    EXPECT_EQ(b.station_yaw_var->get(), "45");
    ASSERT_TRUE(b.save_settings());
    EXPECT_EQ(stored().at("station_yaw"), 45.0);
    EXPECT_EQ(stored().at("station_yaw_official"), 45.0);
    // This world is not the active one and no field was typed for it, yet it gets the 45 too;
    // without that, a later flip would find no yaw of its own to show.
    EXPECT_EQ(stored().at("station_yaw_singleplayer"), 45);
}

// Although called a number, this value is stored as a string without trimming or checking, so " 12
// a" and an empty text are both accepted, and the autosave shows no toast on success.
TEST_F(SettingsSave, TheServerNumberIsWrittenAsTyped) {
    auto& b = make();
    auto var = make_text_variable();
    for (const QString& text : {QStringLiteral("12"), QStringLiteral(" 12 a"), QString()}) {
        var->set(text);
        // Writes at once, without save_settings. The record in memory is updated along with the
        // file, so a later full save does not bring back an older number.
        b._autosave_server_number(var);
        EXPECT_EQ(stored().at("server_number"), text.toStdString());
        EXPECT_EQ(b.settings.at("server_number"), text.toStdString());
    }
    EXPECT_TRUE(toasts().empty());
    // A full save keeps it as the field last wrote it.
    ASSERT_TRUE(b.save_settings(true));
    EXPECT_EQ(stored().at("server_number"), "");
}

// The record may change only after the write has succeeded. Otherwise the launcher would show and
// use values that are not on disk.
TEST_F(SettingsSave, AFailedWriteLeavesTheRecord) {
    auto& b = make();
    b._ensure_all_pages();
    const json before = b.settings;
    // Nothing has been saved yet, so the path is free for the folder. The lag value set next is
    // valid, which leaves the write as the step that fails.
    fs::create_directories(paths().SETTINGS_FILE);  // a folder where the file goes
    text_field("lag_offset")->set("2");
    EXPECT_FALSE(b.save_settings());
    EXPECT_EQ(b.settings, before);
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->kind, "error");
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أحفظ الملف: ")));
    auto var = make_text_variable("7");
    b._autosave_server_number(var);
    EXPECT_EQ(b.settings.at("server_number"), before.at("server_number"));
}

// The file stopped reading while the launcher ran (the user is editing it by hand): each save
// is stopped with the read error, and the user's bytes stay.
TEST_F(SettingsSave, AFileThatBecameUnreadableIsNotWrittenOver) {
    auto& b = make();
    b._ensure_all_pages();
    const json before = b.settings;
    // Valid up to the last colon and then cut off, as in a half-finished edit, so the parser fails
    // at the end of the text.
    const std::string typed = "{\"lag_offset\": 1.5, \"server_number\": ";
    write(paths().SETTINGS_FILE, typed);
    const std::vector<std::pair<const char*, std::function<void()>>> saves{
        {"the save button", [&] { EXPECT_FALSE(b.save_settings()); }},
        {"the server number's autosave", [&] { b._autosave_server_number(make_text_variable("7")); }},
    };
    for (const auto& [what, save] : saves) {
        SCOPED_TRACE(what);
        // A valid number, so the save cannot stop early at the conversion and the toast has to
        // come from reading the file.
        text_field("lag_offset")->set("2");
        save();
        EXPECT_EQ(read(paths().SETTINGS_FILE), typed);
        EXPECT_EQ(b.settings, before);
        ASSERT_TRUE(last_toast());
        EXPECT_EQ(last_toast()->kind, "error");
        EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: "))) << last_toast()->message.toStdString();
    }
}

// The callbacks depend on the stored world changing through a successful save, not on the switch
// being flipped.
TEST_F(SettingsSave, ProfileReloadsRunWhenTheStoredWorldChanges) {
    auto& b = make();
    int reloads = 0;
    b._profile_reloads.push_back([&] { ++reloads; });
    b._ensure_all_pages();
    ASSERT_TRUE(b.save_settings(true));
    EXPECT_EQ(reloads, 0) << "the world stayed official";
    auto* world = new launcher::widgets::ToggleSwitch(b.content, true);
    b.setting_vars["singleplayer"] = world;
    // The file goes from official to singleplayer here, which counts as one change; the identical
    // save that follows adds none.
    ASSERT_TRUE(b.save_settings(true));
    EXPECT_EQ(reloads, 1);
    ASSERT_TRUE(b.save_settings(true));
    EXPECT_EQ(reloads, 1);
    world->set(false);
    // The flip back to official is pending when the bad lag value stops the save, so the stored
    // world stays singleplayer and the count stays at 1.
    text_field("lag_offset")->set("bad");
    EXPECT_FALSE(b.save_settings(true));
    EXPECT_EQ(reloads, 1) << "nothing was written";
}

class ProfileCopy : public launcher_test::settings_window {};

// Missing sources do not stop the copy: the others and the yaw are still copied, and the warning
// lists the bases that had nothing to copy.
TEST_F(ProfileCopy, CopiesWhatIsThereAndNamesWhatIsNot) {
    write_settings({{"station_yaw_singleplayer", 33.5}, {"station_yaw_official", 1}, {"station_yaw", 7}});
    write_json(json_file("dedis_singleplayer.json"), json::array({1, 2}));
    write_json(json_file("vaults_singleplayer.json"), json::array());  // [] is a file too
    write(json_file("stations_singleplayer.json"), "  \n");                // blank: missing
    write(json_file("deposit_angles_singleplayer.json"), "null");         // null: missing
    // Its singleplayer source is blank, so this official file must be left alone instead of being
    // emptied.
    write_json(json_file("stations_official.json"), {{"kept", true}});
    auto& b = make();
    int reloads = 0;
    b._profile_reloads.push_back([&] { ++reloads; });
    b.copy_singleplayer_angles_to_official();
    EXPECT_EQ(read_json(json_file("dedis_official.json")), json::array({1, 2}));
    EXPECT_EQ(read_json(json_file("vaults_official.json")), json::array());
    EXPECT_EQ(read_json(json_file("stations_official.json")), json({{"kept", true}}));
    EXPECT_FALSE(fs::exists(json_file("deposit_angles_official.json")));
    const json file = stored();
    EXPECT_EQ(file.at("station_yaw_official"), 33.5);
    // The copy changes the official profile key but leaves station_yaw at 7.
    EXPECT_EQ(file.at("station_yaw"), 7);
    EXPECT_EQ(b.settings, file);
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->kind, "warning");
    EXPECT_EQ(last_toast()->message,
              QStringLiteral("تم النسخ، بس ما فيه ملف محفوظ لـ: stations, deposit_angles, polymer_angles, y_trap_stations"));
    EXPECT_EQ(reloads, 1);
    // The official world is active: the field shows the copied yaw, so a save keeps it.
    EXPECT_EQ(b.station_yaw_var->get(), "33.5");
    // Had the field still shown the old official 1, this save would have written it back over the
    // copied 33.5.
    ASSERT_TRUE(b.save_settings(true));
    EXPECT_EQ(stored().at("station_yaw_official"), 33.5);
}

TEST_F(ProfileCopy, TheSingleplayerYawWhenTheFileLacksIt) {
    struct yaw_case {
        json file;
        json official;
    };
    // A lone station_yaw of 45 stands in for the singleplayer yaw, but an official 3 does not:
    // with no singleplayer yaw and no station_yaw, it is overwritten with 0.0.
    const yaw_case cases[] = {
        {json::object(), json(0.0)},
        {{{"station_yaw", 45}}, json(45)},
        {{{"station_yaw_official", 3}}, json(0.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.dump());
        write_settings(c.file);
        auto& b = make();
        b.copy_singleplayer_angles_to_official();
        EXPECT_EQ(stored().at("station_yaw_official"), c.official);
    }
}

TEST_F(ProfileCopy, AllSixGiveTheSuccessToast) {
    for (const auto base : launcher::settings_rules::PROFILE_BASES) {
        // Each file carries its own base name, so a copy that mixed up two profiles would show in
        // the check below.
        write_json(json_file(std::string(base) + "_singleplayer.json"), {{"base", std::string(base)}});
    }
    auto& b = make();
    b.copy_singleplayer_angles_to_official();
    for (const auto base : launcher::settings_rules::PROFILE_BASES) {
        EXPECT_EQ(read_json(json_file(std::string(base) + "_official.json")).at("base"), std::string(base));
    }
    EXPECT_EQ(last_toast()->kind, "success");
    EXPECT_EQ(last_toast()->message, QStringLiteral("تم نسخ كل الزوايا من اللاعب الفردي للأوفيشال"));
}

TEST_F(ProfileCopy, CancelChangesNothing) {
    write_json(json_file("dedis_singleplayer.json"), json::array({1}));
    write_settings({{"station_yaw_singleplayer", 5}});
    auto& b = make();
    // The fixture's reply to the confirmation question, set before the copy asks it. The other
    // copy tests leave it at its starting value, which lets the copy go ahead.
    answer = false;
    b.copy_singleplayer_angles_to_official();
    EXPECT_FALSE(fs::exists(json_file("dedis_official.json")));
    // Compares the whole file, so an added official yaw would show as well as a changed value.
    EXPECT_EQ(stored(), json({{"station_yaw_singleplayer", 5}}));
    EXPECT_TRUE(toasts().empty());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("نسخ الزوايا للأوفيشال|")));
}

TEST_F(ProfileCopy, ABrokenSettingsFileStopsItWithItsReason) {
    write_json(json_file("dedis_singleplayer.json"), json::array({1}));
    auto& b = make();
    // Broken after the window is made, so the copy itself meets the error. The \n is a real line
    // break inside a JSON string, which JSON forbids, and the parser's message would quote the
    // text read so far, including the start of the key.
    write(paths().SETTINGS_FILE, "{\"discord_api_key\": \"secret-token\nrest\"}");
    b.copy_singleplayer_angles_to_official();
    // The settings must be read before a profile file is copied; in the other order this failure
    // would leave the official profile half replaced.
    EXPECT_FALSE(fs::exists(json_file("dedis_official.json")));
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->kind, "error");
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_FALSE(last_toast()->message.contains(QStringLiteral("secret"))) << last_toast()->message.toStdString();
}

// The parser's message ends with the last text it read, which can hold a key. The cut starts at ";
// last read:" and keeps the path, position and reason; a message without that part comes back
// unchanged.
TEST(SettingsRules, StoreMessagesDropTheParsersQuote) {
    EXPECT_EQ(launcher::settings_rules::shown_store_message(
                  "/x/settings.json: [json.exception.parse_error.101] parse error at line 1, column 30: syntax error "
                  "while parsing value - invalid string: control character U+000A (LF) must be escaped to \\u000A or "
                  "\\n; last read: '\"secret-token<U+000A>'"),
              "/x/settings.json: [json.exception.parse_error.101] parse error at line 1, column 30: syntax error while "
              "parsing value - invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n");
    EXPECT_EQ(launcher::settings_rules::shown_store_message("/x: this is a folder, not a file"),
              "/x: this is a folder, not a file");
}

#ifndef _WIN32  // POSIX modes; on Windows the store gives the file an access list of its owner
TEST_F(SettingsSave, EveryWriterLeavesTheFileOwnerOnly) {
    auto& b = make();
    const auto mode = [&] {
        struct stat info {};
        ::stat(paths().SETTINGS_FILE.c_str(), &info);
        // The mask drops the file-type bits and leaves the permission bits, so the result can be
        // compared with 0600.
        return info.st_mode & 0777;
    };
    ASSERT_TRUE(b.save_settings(true));
    EXPECT_EQ(mode(), 0600u);
    // Widened again before each further writer. Without this, the 0600 left by the save before
    // would satisfy the check even if the next writer did not set the mode.
    fs::permissions(paths().SETTINGS_FILE, fs::perms(0644));
    b._autosave_server_number(make_text_variable("3"));
    EXPECT_EQ(mode(), 0600u);
    fs::permissions(paths().SETTINGS_FILE, fs::perms(0644));
    // No profile files exist here, but the copy still writes the official yaw to the settings
    // file, so it counts as a writer.
    b.copy_singleplayer_angles_to_official();
    EXPECT_EQ(mode(), 0600u);
}
#endif

}  // namespace
