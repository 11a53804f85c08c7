// The angle pages on a window over a fresh installation: what the cards show, the save of all
// angles compared byte for byte, the vault operations with scripted dialogs, world switches,
// and screenshots of the deposit and industry pages.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QScrollBar>
#include <QLineEdit>

#include "constants/default_tables.hpp"
#include "render_shots.hpp"
#include "settings_fixture.hpp"
#include "widgets/rounded_entry.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;

// The toast text for "saved", by which the tests recognise a save that went through.
const QString SAVED = QStringLiteral("تم الحفظ");

// Adds to the settings window fixture what the angle tests share: hand-driven timers, the
// per-world file names, and views of entries, files and toasts that can be compared directly.
class AnglePages : public launcher_test::settings_window {
protected:
    // Fires the pending timers one by one, moving the desk's clock 0.5 after each. The cap of 2000
    // ends the loop even when a timer keeps arming itself again; processEvents then delivers what
    // Qt has queued.
    void settle() {
        for (int i = 0; i < 2000 && timers->fire_next(); ++i) desk->advance(0.5);
        QApplication::processEvents();
    }
    // The world is part of the file name: "dedis" gives dedis_official.json, or
    // dedis_singleplayer.json with the flag set.
    fs::path profile(const std::string& base, bool singleplayer = false) const {
        return json_file(base + (singleplayer ? "_singleplayer.json" : "_official.json"));
    }
    // The entry that shows a variable.
    QLineEdit* entry_of(const launcher::widgets::text_variable& var) const {
        for (auto* entry : window->findChildren<launcher::widgets::RoundedEntry*>()) {
            // Compares the variables themselves and not their text, since two entries may show the
            // same angle. Without a match the result is null, which the caller has to test.
            if (entry->variable() == var) return entry->entry;
        }
        return nullptr;
    }
    std::string bytes(const fs::path& path) const { return fs::exists(path) ? read(path) : std::string("<none>"); }
    // Returns the whole list, so a test that compares it also fails on a toast too many.
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& t : toasts()) out.push_back(t.message);
        return out;
    }
};

TEST_F(AnglePages, AProgramWriteIsNormalisedInsideTheWrite) {
    auto& b = make();
    // A number and a numeric string are both accepted, and both are shown with two decimals.
    auto var = b._make_angle_var(json(12.5), json("-3"));
    EXPECT_EQ(var->get(), "12.50 -3.00");
    int writes = 0;
    QObject::connect(var.get(), &launcher::widgets::TextVariable::changed, [&] { ++writes; });
    // Of three numbers the last two are taken as yaw and pitch.
    var->set("5 6 7");
    EXPECT_EQ(var->get(), "6.00 7.00");
    EXPECT_EQ(writes, 2);  // the program's write and the one rewrite
    // Text that may still be in the middle of typing has to stay as it is: one number, a trailing
    // space, a finished pair, or three words that are not all numbers. Rewriting "1 2" to "1.00
    // 2.00" would disturb the user at the keyboard.
    for (const char* typed : {"1", "1 ", "1 2", "a b c", "1 2 x"}) {
        var->set(typed);
        EXPECT_EQ(var->get(), typed);
    }
    auto yaw = launcher::widgets::make_text_variable();
    b._bind_smart_angle_paste_single(yaw);
    // One number alone keeps its three decimals; the pasted line of five below is cut to its
    // fourth number, 44.5, and shown as 44.50.
    yaw->set("12.345");
    EXPECT_EQ(yaw->get(), "12.345");
    yaw->set("1 2 3 44.5 6");
    EXPECT_EQ(yaw->get(), "44.50");
    // A stored value that is no number throws instead of being shown as some angle.
    EXPECT_THROW(b._make_angle_var(json("x"), json(1)), std::invalid_argument);
}

TEST_F(AnglePages, DepositAndIndustryPagesShowTheDefaults) {
    write_settings({{"station_yaw_official", 90}});
    // Three awkward records: a stack whose second box is empty, one without boxes, and one without
    // an id. The empty box is expected as 0.00 0.00, and the record without an id under the key
    // "".
    write_json(profile("dedis"), json::parse(R"([{"dediID": "deposit", "dediBoxes": [{"resource": "metal",
        "location": {"yaw": 4, "pitch": -27}}, {}]}, {"dediID": "odd", "dediBoxes": []}, {"dediBoxes": [{"resource": "x"}]}])"));
    auto& b = make();
    b._ensure_all_pages();
    EXPECT_EQ(b.grinder_deposit_angle_var->get(), "91.84 -6.50");
    EXPECT_EQ(b.grinder_collect_angle_var->get(), "3.34 -4.93");
    ASSERT_EQ(b.right_dedi_stack_row_vars.size(), 3u);
    EXPECT_EQ(b.right_dedi_stack_row_vars[2].first->get(), "12.50 -43.00");
    ASSERT_EQ(b.rear_dedi_stack_row_vars.size(), 4u);
    EXPECT_EQ(b.rear_dedi_stack_row_vars[3].first->get(), "57.50 42.75");
    EXPECT_EQ(b.dudez_face_left_var->get(), "-140.69 2.20");
    EXPECT_EQ(b.dudez_seed_dedi_var->get(), "93.98 3.33");
    EXPECT_EQ(b.height_ele_var->get(), "3");
    EXPECT_EQ(b.render_pushout_var->get(), "0.0");  // the default is a real
    EXPECT_EQ(b.station_yaw_var->get(), "90");
    ASSERT_EQ(b.front_dedi_angle_vars.at("deposit").size(), 2u);
    EXPECT_EQ(b.front_dedi_angle_vars.at("deposit")[0]->get(), "4.00 -27.00");
    EXPECT_EQ(b.front_dedi_angle_vars.at("deposit")[1]->get(), "0.00 0.00");
    EXPECT_EQ(b.front_dedi_resource_vars.at("deposit")[0]->get(), "metal");
    EXPECT_EQ(b.front_dedi_resource_vars.at("")[0]->get(), "x");
    EXPECT_EQ(b.polymer_megalab_angle_var->get(), "178.57 -17.09");
    // Mirrored about the station yaw with the pitch kept: 2 * 90 - 178.57 = 1.43.
    EXPECT_EQ(b.megalab_left_angle_var->get(), "1.43 -17.09");
    EXPECT_EQ(b.lab_stack_row_vars.size(), 6u);
    // With no polymer file stored, the first lab row matches the first deposit box written above.
    EXPECT_EQ(b.lab_stack_row_vars[0].first->get(), "4.00 -27.00");
    EXPECT_EQ(b.polymer_stack_row_vars.size(), 3u);
    EXPECT_EQ(b.tek_ceiling_stack_row_vars.size(), 3u);
    EXPECT_EQ(b.replicator_rear_stack_row_vars.size(), 4u);
    EXPECT_FALSE(b.right_dedi_stack_row_vars[0].second->get());
    EXPECT_EQ(b.settings.at("industry_cement_enabled"), false);
    // A ccc line pasted into an entry shows "yaw pitch" at once.
    QLineEdit* edit = entry_of(b.grinder_deposit_angle_var);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // Inserting over the selection goes through the line edit as a user's paste does. The fourth
    // and fifth numbers are yaw and pitch, so 45.678 and -12.3 become 45.68 -12.30.
    edit->insert(QStringLiteral("-1200.5 300.25 -80.0 45.678 -12.3"));
    EXPECT_EQ(edit->displayText(), "45.68 -12.30");
    EXPECT_EQ(b.grinder_deposit_angle_var->get(), "45.68 -12.30");
    // Nothing was written by building.
    EXPECT_FALSE(fs::exists(profile("deposit_angles")));
    EXPECT_FALSE(fs::exists(profile("polymer_angles")));
}

TEST_F(AnglePages, TheSaveWritesEveryFileOfTheStoredWorld) {
    // The station yaw is stored for the official world alone, so the checks can tell whether a
    // singleplayer save leaves that key at 7.
    write_settings({{"singleplayer", true}, {"station_yaw_official", 7}, {"polymer_enabled", true}});
    // The unknown key "extra" stands first to show that a save keeps both foreign keys and their
    // order.
    write_json(profile("deposit_angles", true), json::parse(R"({"extra": [1, 2], "grinder_collect": [1, 1]})"));
    // Both records carry the id "deposit". The first box has no location yet and the second has an
    // additional z, so the save must create one location and update the other in place.
    write_json(profile("dedis", true), json::parse(R"([{"dediID": "deposit", "dediBoxes": [{"resource": "a", "active": true}]},
        {"dediID": "deposit", "dediBoxes": [{"resource": "b", "location": {"yaw": 1, "pitch": 2, "z": 3}}]}])"));
    write_json(profile("polymer_angles", true), json::parse(R"({"junk": 1})"));
    auto& b = make();
    b._ensure_all_pages();
    // No value is stored for this key. It comes out true beside a true polymer_enabled, where the
    // test above got false without it.
    EXPECT_EQ(b.settings.at("industry_cement_enabled"), true);
    b.station_yaw_var->set("12.5");
    b.render_pushout_var->set("-3");
    // Spaces around a height are accepted, and the stored value is the integer 4.
    b.height_ele_var->set(" 4 ");
    b.height_grind_var->set("0");
    b.right_dedi_stack_row_vars[0].first->set("5 6");
    b.right_dedi_stack_row_vars[0].second->set(true);
    b.grinder_deposit_angle_var->set("130 -2.5");
    b.front_dedi_angle_vars.at("deposit")[0]->set("9 8");  // the later record's, by the card's map
    // The map by id leads to the second "deposit" record, so the first one is reached through the
    // list of records.
    b._front_dedi_records[0].angles[0]->set("11 12");
    b._front_dedi_records[0].resources[0]->set("  cementing ");
    b.save_everything();
    ASSERT_EQ(last_toast()->message, SAVED) << last_toast()->message.toStdString();

    const json s = stored();
    // The yaw is stored twice, under the plain key and under the key of the current world.
    EXPECT_EQ(s.at("station_yaw"), 12.5);
    EXPECT_EQ(s.at("station_yaw_singleplayer"), 12.5);
    EXPECT_EQ(s.at("station_yaw_official"), 7);
    EXPECT_EQ(s.at("render_pushout"), -3.0);
    EXPECT_EQ(s.at("height_ele"), 4);
    EXPECT_EQ(s.at("industry_cement_enabled"), true);
    // The settings in memory must equal the file after a save, or a later save would bring old
    // values back.
    EXPECT_EQ(b.settings, s);

    const json deposit = read_json(profile("deposit_angles", true));
    EXPECT_EQ(deposit.begin().key(), "extra");
    EXPECT_EQ(deposit.at("grinder_deposit"), json::parse("[130.0, -2.5]"));
    // The json comparison treats 130 and 130.0 as equal, so the raw text is searched for the real
    // number.
    EXPECT_NE(read(profile("deposit_angles", true)).find("130.0"), std::string::npos);
    EXPECT_EQ(deposit.at("right_dedi_stack")[0], json::parse("[5.0, 6.0, true]"));
    EXPECT_EQ(deposit.at("rear_dedi_stack").size(), 4u);

    // Two stacks of one id keep their own fields.
    const json dedis = read_json(profile("dedis", true));
    // The resource is trimmed, the active flag survives, and a location is created from the typed
    // 11 12.
    EXPECT_EQ(dedis[0]["dediBoxes"][0], json::parse(R"({"resource": "cementing", "active": true, "location": {"yaw": 11.0, "pitch": 12.0}})"));
    // The yaw and pitch are replaced inside the old location, so z keeps its 3.
    EXPECT_EQ(dedis[1]["dediBoxes"][0], json::parse(R"({"resource": "b", "location": {"yaw": 9.0, "pitch": 8.0, "z": 3}})"));

    const json polymer = read_json(profile("polymer_angles", true));
    // Unlike the deposit file, this one is written anew from its own seven keys, and a foreign key
    // is dropped.
    EXPECT_FALSE(polymer.contains("junk"));
    EXPECT_EQ(polymer.size(), 7u);
    // The value fits a mirror about yaw 0: 2 * 0 - 178.57. Had the yaw of 12.5 typed later moved
    // it, it would be -153.57.
    EXPECT_EQ(polymer.at("megalab_left"), json::parse("[-178.57, -17.09]"));  // the mirror shown at build, now stored
    EXPECT_FALSE(fs::exists(profile("deposit_angles")));
    EXPECT_FALSE(fs::exists(profile("stations", true)));  // no pego field: section 4 is empty
}

TEST_F(AnglePages, OnlyTheFirstBadSectionIsNamedAndNothingIsWritten) {
    write_settings({{"height_ele", 3}});
    write_json(profile("deposit_angles"), json::parse(R"({"a": 1})"));
    auto& b = make();
    b._ensure_all_pages();
    const std::string settings_before = read(paths().SETTINGS_FILE);
    const json memory_before = b.settings;
    // Two sections are bad at once: the height is no whole number as text, and the polymer angle
    // is no pair.
    b.height_ele_var->set("3.0");
    b.polymer_megalab_angle_var->set("x");
    b.save_all_angles();
    // The message says that the storage heights must be whole numbers; the polymer angle is not
    // mentioned.
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("ارتفاعات ديدي التخزين لازم تكون أرقام صحيحة")});
    EXPECT_EQ(read(paths().SETTINGS_FILE), settings_before);
    // The fixture's compact text without spaces must survive byte for byte, which shows more than
    // equal values would.
    EXPECT_EQ(bytes(profile("deposit_angles")), R"({"a":1})");
    EXPECT_EQ(bytes(profile("dedis")), "<none>");
    EXPECT_EQ(b.settings, memory_before);
    clear_toasts();
    b.height_ele_var->set("3");
    // The height is valid again and the polymer angle still bad. A lone "5" in a deposit row is
    // now the first problem, so its section is the one named.
    b.rear_dedi_stack_row_vars[1].first->set("5");
    b.save_all_angles();
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("زاوية القرينبر أو الديديات الجانبية لازم تكون صحيحة")});
    EXPECT_EQ(read(paths().SETTINGS_FILE), settings_before);
}

TEST_F(AnglePages, ThePegoField) {
    // The stations file knows pego1 twice and pego2 not at all, so one save has to update two
    // records and add a third.
    write_json(paths().PEGO_FILE, json::parse(R"([{"teleporter": "pego1"}, {"teleporter": "pego2"}])"));
    write_json(profile("stations"), json::parse(R"([{"name": "pego1", "yaw": 3}, {"name": "pego1", "yaw": 4, "side": "x"}])"));
    auto& b = make();
    b._ensure_all_pages();
    b.pego_angle_var = launcher::widgets::make_text_variable();  // the pego page's field
    b._load_shared_angle("pego", b.pego_angle_var);
    // With two records of one name, the first one's yaw is shown.
    EXPECT_EQ(b.pego_angle_var->get(), "3.00");
    const std::string before = read(profile("stations"));
    // A blank field means no change: the save succeeds and the stations file keeps its exact
    // bytes.
    for (const char* empty : {"", "   "}) {
        b.pego_angle_var->set(empty);
        b.save_all_angles();
        EXPECT_EQ(last_toast()->message, SAVED);
        EXPECT_EQ(read(profile("stations")), before);
    }
    b.pego_angle_var->set("word");
    b.save_all_angles();
    EXPECT_EQ(last_toast()->message, QStringLiteral("زاوية البيغو لازم تكون رقم صحيح"));
    // Zero is an angle and not a blank, so it must be written even though it looks like a default.
    b.pego_angle_var->set(" 0 ");
    b.save_all_angles();
    const json stations = read_json(profile("stations"));
    // Both pego1 records take the new yaw and gain the pitch they lacked, and "side" is kept. The
    // new pego2 record starts at position 0, 0, 0.
    EXPECT_EQ(stations, json::parse(R"([{"name": "pego1", "yaw": 0.0, "pitch": 0}, {"name": "pego1", "yaw": 0.0, "side": "x", "pitch": 0},
        {"name": "pego2", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 0.0, "pitch": 0}])"));
}

TEST_F(AnglePages, StoreFailuresStopTheWritingPhase) {
    // Calibrated lab and shard stacks: the polymer loading reads no dedis file.
    write_json(profile("polymer_angles"), json::parse(R"({"lab_dedi_stack": [[1, 1, false]], "shard_dedi_stack": [[2, 2, true]]})"));
    auto& b = make();
    b._ensure_all_pages();
    // A folder under the file's name exists but cannot be read as a file, which makes the dedis
    // section fail in the middle of the save.
    fs::create_directories(profile("dedis"));  // a folder where the file should be
    b.save_all_angles();
    ASSERT_EQ(last_toast()->kind, "error");
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: "))) << last_toast()->message.toStdString();
    // The writing goes section by section and is not rolled back: the deposit file, written before
    // the failure, stays, and the polymer file after it keeps its old text.
    EXPECT_TRUE(fs::exists(profile("deposit_angles")));
    EXPECT_EQ(read(profile("polymer_angles")), R"({"lab_dedi_stack":[[1,1,false]],"shard_dedi_stack":[[2,2,true]]})");
    fs::remove_all(profile("dedis"));

    // An unwritable settings file leaves the settings as they were.
    clear_toasts();
    const std::string file_before = read(paths().SETTINGS_FILE);
    b.settings["unwritable"] = std::nan("");  // the store refuses to write a NaN
    const json height_before = b.settings.at("height_ele");
    b.height_ele_var->set("9");
    b.save_all_angles();
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أحفظ الملف: "))) << last_toast()->message.toStdString();
    // The height typed as 9 must not stay in memory when the file could not take it, or the two
    // would disagree.
    EXPECT_EQ(b.settings.at("height_ele"), height_before);
    EXPECT_EQ(read(paths().SETTINGS_FILE), file_before);
}

TEST_F(AnglePages, AnUnshowableFileGivesACardWithItsReason) {
    // An angle needs two numbers and this one has a single one, so the section cannot be shown.
    write_json(profile("deposit_angles"), json::parse(R"({"grinder_deposit": [1]})"));
    auto& b = make();
    b._ensure_all_pages();
    ASSERT_TRUE(b._angle_refusals.count(6));
    // The reason is recorded while the pages are built and names the offending key, so the user
    // can find it in the file.
    const QString reason = b._angle_refusals.at(6);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_TRUE(reason.contains("grinder_deposit"));
    // Settings saves still work; the angle save refuses with the card's text.
    EXPECT_TRUE(b.save_settings(true));
    b.save_all_angles();
    EXPECT_EQ(last_toast()->message, reason);
    // Saving defaults over the file would destroy what the user still has to mend, so its text
    // must be unchanged.
    EXPECT_EQ(read(profile("deposit_angles")), R"({"grinder_deposit":[1]})");
}

TEST_F(AnglePages, AWorldSwitchRefillsThePagesAndWritesNoAngleFile) {
    write_settings({{"singleplayer", false}});
    // The singleplayer files differ from the defaults, so the fields themselves show which world
    // they were filled from.
    write_json(profile("deposit_angles", true), json::parse(R"({"grinder_deposit": [1, 2]})"));
    write_json(profile("vaults", true), json::parse(R"([{"name": "sp", "side": "left", "items": []}])"));
    auto& b = make();
    b._ensure_all_pages();
    EXPECT_EQ(b.grinder_deposit_angle_var->get(), "91.84 -6.50");
    EXPECT_TRUE(b.vaults_data.empty());
    // The control page's world switch, flipped to singleplayer.
    b.setting_vars["singleplayer"] = new launcher::widgets::ToggleSwitch(window.get(), true, nullptr);
    clear_toasts();
    // The fields still hold the official world's angles when the switch is saved. Writing them now
    // would put them into the singleplayer files, so this save stores the settings and refills the
    // pages instead.
    b.save_everything();
    EXPECT_EQ(b.grinder_deposit_angle_var->get(), "1.00 2.00");
    ASSERT_EQ(b.vaults_data.size(), 1u);
    // The one toast says that the chosen world changed, that the page was refilled from its files,
    // and that it should be checked and saved again.
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("تغيّر العالم المختار - انعادت تعبئة الصفحة من ملفاته، راجعها واحفظ من جديد")});
    EXPECT_EQ(read(profile("deposit_angles", true)), R"({"grinder_deposit":[1,2]})");
    EXPECT_FALSE(fs::exists(profile("deposit_angles")));
    EXPECT_EQ(stored().at("singleplayer"), true);
    // The next save writes the new world's files.
    b.save_everything();
    EXPECT_EQ(last_toast()->message, SAVED);
    EXPECT_EQ(read_json(profile("deposit_angles", true)).at("grinder_deposit"), json::parse("[1.0, 2.0]"));
    // The copy reloads without the warning.
    clear_toasts();
    // Sets the scripted reply to the confirmation question to yes.
    answer = true;
    b.copy_singleplayer_angles_to_official();
    for (const auto& m : messages()) EXPECT_FALSE(m.startsWith(QStringLiteral("تغيّر العالم")));
}

// ---- vaults ---------------------------------------------------------------------------------------

class Vaults : public AnglePages {
protected:
    // The world is stored explicitly, so the vault tests work on the official file unless they
    // change it.
    void SetUp() override {
        AnglePages::SetUp();
        write_settings({{"singleplayer", false}});
    }
    launcher::TorvanekBot& built() {
        auto& b = make();
        // Replaces the edit dialog: it notes what would have been asked and returns the prepared
        // answer at once, so no test waits for a user.
        b.ask_vault_edit = [this](const QString& title, const std::vector<launcher::dialogs::edit_field>& fields) {
            asked_title = title;
            asked = fields;
            return answer_fields;
        };
        b._ensure_all_pages();
        return b;
    }
    // Read from disk at each call, so a check sees what was stored and not what the launcher
    // remembers.
    json file() const { return read_json(profile("vaults")); }
    QString asked_title;
    std::vector<launcher::dialogs::edit_field> asked;
    // An empty optional plays the user cancelling the dialog.
    std::optional<launcher::dialogs::edit_answer> answer_fields;
};

TEST_F(Vaults, AddSaveAndDelete) {
    auto& b = built();
    EXPECT_NE(window->findChild<QLabel*>("no_vaults"), nullptr);
    EXPECT_FALSE(fs::exists(profile("vaults")));
    // The side is answered with the dialog's Arabic word for left and must be stored as "left".
    answer_fields = launcher::dialogs::edit_answer{{"name", "vault1"}, {"side", QStringLiteral("يسار")}};
    b.add_vault();
    EXPECT_EQ(asked_title, QStringLiteral("إضافة فولت جديد"));
    // The proposed name counts on from the vaults there are: vault1 with none, vault2 with one.
    EXPECT_EQ(asked.at(0).value, "vault1");
    EXPECT_EQ(file(), json::parse(R"([{"name": "vault1", "side": "left", "items": []}])"));
    answer_fields = launcher::dialogs::edit_answer{{"name", "  "}, {"side", QStringLiteral("يمين")}};
    b.add_vault();
    EXPECT_EQ(asked.at(0).value, "vault2");
    // An empty name and a cancelled dialog add nothing, but the name of two spaces above was
    // accepted, hence two vaults in the file.
    answer_fields = launcher::dialogs::edit_answer{{"name", ""}, {"side", QStringLiteral("يمين")}};
    b.add_vault();
    answer_fields.reset();
    b.add_vault();
    ASSERT_EQ(file().size(), 2u);
    EXPECT_EQ(file()[1]["name"], "  ");

    // A name of spaces is refused at the card's save.
    b.save_vault(1);
    EXPECT_EQ(last_toast()->message, QStringLiteral("اسم الفولت لازم يكون معبى"));
    // Words: add, edit, save with an angle.
    b.add_vault_item(0);
    b.add_vault_item(0);
    ASSERT_EQ(b.vault_item_vars.at(0).size(), 2u);
    // Words are trimmed and blank rows left out when saved, so these two rows are stored as the
    // single word "pump".
    b.vault_item_vars.at(0)[0]->set("  pump ");
    b.vault_item_vars.at(0)[1]->set("");
    b.vault_angle_vars.at(0)->set("1 2 3 12.5 -20");
    EXPECT_EQ(b.vault_angle_vars.at(0)->get(), "12.50 -20.00");
    b.vault_angle_vars.at(0)->set("12.5 -20");
    b.save_vault(0);
    EXPECT_EQ(last_toast()->message, QStringLiteral("تم حفظ الفولت"));
    EXPECT_EQ(read(profile("vaults")).find("\"yaw\": 12.5,") != std::string::npos, true);
    EXPECT_EQ(file()[0], json::parse(R"({"name": "vault1", "side": "left", "items": ["pump"], "yaw": 12.5, "pitch": -20.0})"));
    // A bad angle changes nothing, the typed words included.
    const std::string before = read(profile("vaults"));
    b.vault_item_vars.at(0)[0]->set("other");
    b.vault_angle_vars.at(0)->set("7");
    b.save_vault(0);
    EXPECT_EQ(last_toast()->message, QStringLiteral("زاوية الفولت لازم تكون صحيحة (yaw pitch) أو فاضية"));
    EXPECT_EQ(read(profile("vaults")), before);
    // The refused save leaves the typed word in its row, so the user need not type it again after
    // mending the angle.
    EXPECT_EQ(b.vault_item_vars.at(0)[0]->get(), "other");
    // Blank angle removes both keys.
    b.vault_angle_vars.at(0)->set("");
    b.save_vault(0);
    EXPECT_FALSE(file()[0].contains("yaw"));
    EXPECT_FALSE(file()[0].contains("pitch"));

    // Delete, with the name in the question; a declined question keeps it.
    answer = false;
    b.delete_vault(0);
    // The fixture records a question as its title and its text joined by a bar.
    EXPECT_EQ(questions.back(), QStringLiteral("تأكيد الحذف|تحذف الفولت vault1 بكل موارده؟"));
    EXPECT_EQ(file().size(), 2u);
    answer = true;
    b.delete_vault(0);
    ASSERT_EQ(file().size(), 1u);
    // The vault behind the deleted one moves up to index 0, so indices held from before the
    // deletion no longer fit.
    EXPECT_EQ(b.vault_name_vars.at(0)->get(), "  ");
}

TEST_F(Vaults, WordRowsCountBlankRowsWhenOneIsRemoved) {
    write_json(profile("vaults"), json::parse(R"([{"name": "v", "side": "up", "items": ["a", "b", "c"], "keep": 1}])"));
    auto& b = built();
    // The unknown side "up" is shown as right; the file receives "right" with the save at the end
    // of this test.
    EXPECT_EQ(b.vault_side_vars.at(0)->get(), QStringLiteral("يمين"));
    b.vault_item_vars.at(0)[1]->set("");
    answer = true;
    // The index counts the rows on screen, blank ones included: row 2 is "c", and the blanked row
    // 1 drops out in the same write, which leaves "a".
    b.delete_vault_item(0, 2);
    EXPECT_EQ(file()[0]["items"], json::parse(R"(["a"])"));
    write_json(profile("vaults"), json::parse(R"([{"name": "v", "side": "up", "items": ["a", "b", "c"], "keep": 1}])"));
    b.refresh_vaults_section();
    b.vault_item_vars.at(0)[1]->set("");
    // Here the blank row itself is removed. Dropping blanks before applying the index would make
    // row 1 "c" and lose a word.
    b.delete_vault_item(0, 1);
    EXPECT_EQ(file()[0]["items"], json::parse(R"(["a", "c"])"));
    b.save_vault(0);
    EXPECT_EQ(file()[0], json::parse(R"({"name": "v", "side": "right", "items": ["a", "c"], "keep": 1})"));
}

TEST_F(Vaults, AMalformedFileIsNeverWrittenOver) {
    // The text breaks off in the middle of a record, as after an interrupted write.
    write(profile("vaults"), "[{\"name\": ");
    auto& b = built();
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    clear_toasts();
    answer_fields = launcher::dialogs::edit_answer{{"name", "v"}, {"side", QStringLiteral("يمين")}};
    // The add must stop at the unreadable file. Treating it as an empty list would replace the
    // user's text with one new vault.
    b.add_vault();
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_EQ(read(profile("vaults")), "[{\"name\": ");
    // Mended, a rebuild reads it again.
    write(profile("vaults"), "[]");
    b.refresh_vaults_section();
    b.add_vault();
    EXPECT_EQ(file().size(), 1u);
}

TEST_F(Vaults, AWriteAfterTheSettingsFileChangedOutsideWritesNothing) {
    write_json(profile("vaults"), json::parse(R"([{"name": "official", "side": "right", "items": []}])"));
    write_json(profile("vaults", true), json::parse(R"([{"name": "sp", "side": "right", "items": []}])"));
    auto& b = built();
    const std::string official = read(profile("vaults"));
    const std::string sp = read(profile("vaults", true));
    // From here on the window shows the official vaults while the stored settings name the
    // singleplayer world.
    write_settings({{"singleplayer", true}});  // changed outside the launcher
    b.vault_name_vars.at(0)->set("renamed");
    // Either write would be wrong: the official file is no longer the chosen world's, and the
    // singleplayer file would receive a list that was never its own.
    b.save_vault(0);
    EXPECT_EQ(read(profile("vaults")), official);
    EXPECT_EQ(read(profile("vaults", true)), sp);
    // The list now shows the stored world's vaults.
    EXPECT_EQ(b.vault_name_vars.at(0)->get(), "sp");
}

// ---- screenshots ----------------------------------------------------------------------------------

TEST_F(AnglePages, ScreenshotsOfTheDepositAndIndustryPages) {
    write_settings({{"station_yaw_official", 90}});
    write_json(profile("vaults"), json::parse(R"([{"name": "vault metal", "side": "left", "items": ["pump", "metal ingot", "crystal"], "yaw": 45.5, "pitch": -10},
        {"name": "vault2", "side": "right", "items": []}])"));
    write_json(profile("dedis"), json::parse(R"([{"dediID": "deposit", "dediBoxes": [{"resource": "cementing", "location": {"yaw": 4, "pitch": -27}}]}])"));
    auto& b = make();
    // Checked first because the grabbed images below are expected at exactly this size.
    ASSERT_EQ(window->size(), QSize(1360, 870));
    for (const char* page : {"deposit", "industry"}) {
        b.show_page(page);
        // Pending timers and queued events run before the grab, so the image does not catch the
        // page halfway through its update.
        settle();
        const QImage image = window->grab().toImage();
        EXPECT_EQ(image.size(), QSize(1360, 870));
        launcher_test::save_shot(image, std::string("angle_pages_") + page);
    }
    // The deposit page scrolled to its vaults.
    b.show_page("deposit");
    settle();
    auto* vaults = window->findChild<QWidget*>("vaults_card");
    ASSERT_NE(vaults, nullptr);
    auto* scroller = b.pages.at("deposit")->findChild<QAbstractScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    auto* bar = scroller->verticalScrollBar();
    // mapTo gives the card's place relative to the part now in view, and adding the bar's value
    // turns that into a place in the whole page. A card 300 below the top of the view with the bar
    // at 200 gives 490, which leaves 10 pixels above it.
    bar->setValue(vaults->mapTo(scroller->viewport(), QPoint(0, 0)).y() + bar->value() - 10);
    settle();
    launcher_test::save_shot(window->grab().toImage(), "angle_pages_deposit_vaults");
    // The industry page scrolled to its angle card.
    b.show_page("industry");
    settle();
    auto* industry = b.pages.at("industry")->findChild<QAbstractScrollArea*>();
    ASSERT_NE(industry, nullptr);
    // The bar's maximum follows from the laid-out height of the page, so it is read after
    // settling.
    industry->verticalScrollBar()->setValue(industry->verticalScrollBar()->maximum());
    settle();
    launcher_test::save_shot(window->grab().toImage(), "angle_pages_industry_angles");
}

}  // namespace
