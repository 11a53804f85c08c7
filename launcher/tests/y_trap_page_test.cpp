// The Y-TRAP stations tab: the card rows read back (headless), the cards opened on demand,
// their saves and resets, the station add, edit and delete through scripted forms and
// confirmations compared with the file's bytes, store errors and world switches.
#include <QApplication>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "pages/station_rules.hpp"
#include "utilities/text_direction.hpp"
#include "render_shots.hpp"
#include "settings_fixture.hpp"
#include "utilities/json_store.hpp"
#include "widgets/tab_button.hpp"
#include "widgets/toggle_switch.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;
namespace rules = launcher::station_rules;

// The tests compare whole toast texts with these constants, so each must match the page's wording
// character for character, including the dash and spacing.
const QString WORLD_CHANGED = QStringLiteral("تغيّر العالم المختار - انعادت تعبئة الصفحة من ملفاته، راجعها واحفظ من جديد");
const QString POINTS_INVALID = QStringLiteral("نقاط محطة trap لازم تكون صحيحة (yaw pitch)");
const QString SAVED = QStringLiteral("تم حفظ نقاط محطة trap");

// ---- the card's rows read back, headless ----------------------------------------------------------

rules::y_trap_card_texts one_row(const std::string& text, bool crouched) {
    // Names a single group with a single row. The sync touches just the groups it is given, so a
    // record keeps its other groups when this is passed.
    return {{"crop_right", {{text, crouched}}}};
}

// Feeds one typed row at a time to the sync. A row needs exactly two finite numbers separated by
// blanks; the crouch flag comes from the switch and not from the text, which is why each stored
// row ends in true.
TEST(YTrapSync, RowsAreStoredAsReadOrRefusedWhole) {
    struct row {
        const char* text;
        std::optional<const char*> stored;  // the row as JSON; nothing: refused
    };
    // Accepted rows become doubles, so "12 5" is stored as [12.0,5.0,true], and extra blanks
    // around or between the numbers are ignored. Refused are an empty text, a lone number, a comma
    // as separator, a stray word, "nan", and "1e999", which is too large for a double.
    const std::vector<row> table{
        {"-9.05 3.17", "[-9.05,3.17,true]"},
        {"12 5", "[12.0,5.0,true]"},
        {"1.234 -5.678", "[1.234,-5.678,true]"},
        {"  7   8  ", "[7.0,8.0,true]"},
        {"", std::nullopt},
        {"5", std::nullopt},
        {"1,2", std::nullopt},
        {"1 2 x 4", std::nullopt},
        {"nan 1", std::nullopt},
        {"1e999 1", std::nullopt},
    };
    for (const auto& r : table) {
        // The starting row [0, 0, false] differs from every accepted row in its flag as well, so a
        // sync that forgot to write the flag would show. The key "note" stands for anything the
        // page does not know and has to survive.
        json record = json::parse(R"({"name": "t", "crop_right": [[0, 0, false]], "note": 1})");
        const json before = record;
        const bool read = rules::sync_y_trap_record(record, one_row(r.text, true));
        if (r.stored) {
            EXPECT_TRUE(read) << r.text;
            // The dump is compared as text because that also pins the number type: 12 and 12.0 are
            // different texts, while as values they are equal.
            EXPECT_EQ(record["crop_right"].dump(), "[" + std::string(*r.stored) + "]") << r.text;
            EXPECT_EQ(record["note"], 1);
        } else {
            EXPECT_FALSE(read) << r.text;
            // The whole record is compared, not just the group, so a refusal that had already
            // changed something would be caught.
            EXPECT_EQ(record, before) << r.text;
        }
    }
}

// The sync has to read every row before it writes any of them; storing group by group would leave
// a half-updated record behind a refusal.
TEST(YTrapSync, ABadRowInALaterGroupLeavesTheEarlierGroupsAlone) {
    json record = rules::new_y_trap_station("t", "", "يمين", json::array());
    const json before = record;
    // The row "oops" refuses the whole call, so neither the good crop_right row nor the good "3 4"
    // beside it may reach the record.
    const rules::y_trap_card_texts groups{{"crop_right", {{"1 2", false}}}, {"crop_front", {{"3 4", true}, {"oops", true}}}};
    EXPECT_FALSE(rules::sync_y_trap_record(record, groups));
    EXPECT_EQ(record, before);
    // The same crop_right row passes once the bad group is left out. It replaces the group's whole
    // list, so one typed row leaves a list of one row.
    EXPECT_TRUE(rules::sync_y_trap_record(record, {{"crop_right", {{"1 2", false}}}}));
    EXPECT_EQ(record["crop_right"].dump(), "[[1.0,2.0,false]]");
    // A group the texts do not name keeps the points it had.
    EXPECT_EQ(record["crop_front"], before["crop_front"]);
}

// A card shows a row as two numbers and a switch, so a record with any other row shape gets a
// reason in place of its fields.
TEST(YTrapSync, CardsRefuseRecordsTheirRowsCannotShow) {
    json good = json::parse(R"({"name": "a"})");
    // The record holds just a name, so it is normalised first to have its point groups; the bad
    // cases below then differ from a showable record in one group each.
    rules::normalize_y_trap_entry(good);
    EXPECT_FALSE(rules::y_trap_card_refusal(good));
    struct row {
        const char* group;
        json value;
    };
    // In order: a group that is not a list, a row without its flag, a row with text where a number
    // belongs, a row with a fourth element, and a row that is not a list at all.
    for (const auto& r : std::vector<row>{{"crop_front", json("rows")},
                                          {"crop_left", json::parse("[[1, 2]]")},
                                          {"crop_left", json::parse(R"([["a", 1, true]])")},
                                          {"crop_right", json::parse("[[1, 2, true, 4]]")},
                                          {"crop_right", json::parse("[5]")}}) {
        json bad = good;
        bad[r.group] = r.value;
        const auto reason = rules::y_trap_card_refusal(bad);
        ASSERT_TRUE(reason) << r.value.dump();
        // The reason has to name the group, since it is what tells the user which key of the file
        // to mend.
        EXPECT_NE(reason->find(r.group), std::string::npos) << *reason;
    }
}

// ---- the page -------------------------------------------------------------------------------------

class YTrapPage : public launcher_test::settings_window {
protected:
    // The world is fixed after the base set-up and before any page is built, so the pages load the
    // official list, which is also the file that file() returns by default.
    void SetUp() override {
        settings_window::SetUp();
        write_settings({{"singleplayer", false}});
    }
    fs::path file(bool singleplayer = false) const {
        return json_file(singleplayer ? "y_trap_stations_singleplayer.json" : "y_trap_stations_official.json");
    }
    // Writes the list first, because the pages read it while they are built, and sets the form
    // hook before that too. Without an argument the file on disk stays as the test left it. Toasts
    // from the start-up are dropped, so messages() begins empty.
    launcher::TorvanekBot& open(const std::optional<json>& stations = std::nullopt) {
        if (stations) write_json(file(), *stations);
        auto& b = make();
        // Stands in for the edit dialog: it records the title and the proposed fields, then
        // returns form_answer. An empty form_answer acts as a cancel, and an empty forms list
        // proves that no form was asked for.
        b.ask_station_edit = [this](const QString& title, const std::vector<launcher::dialogs::edit_field>& fields) {
            forms.push_back(title);
            shown_fields = fields;
            return form_answer;
        };
        b._ensure_all_pages();
        clear_toasts();
        return b;
    }
    // The page on screen, laid out, as the hub's Y-TRAP tab.
    void show_tab() {
        // Needed by tests that use positions or scrolling, since geometry means nothing before the
        // layout has run. The tab is the hub's second button. The timers are then fired on the
        // test's own clock, with a cap of 2000 so that a repeating timer cannot hang the test.
        QWidget* hub = bot->_ensure_page("dudez");
        bot->show_page("dudez");
        QTest::mousePress(hub->findChildren<launcher::widgets::TabButton*>().at(1), Qt::LeftButton);
        for (int i = 0; i < 2000 && timers->fire_next(); ++i) desk->advance(0.5);
        QApplication::processEvents();
    }
    // Takes direct children only, in the order they were created, so an index here is the
    // station's index in the list.
    std::vector<QWidget*> cards() const {
        std::vector<QWidget*> out;
        for (auto* child : bot->y_trap_list_frame->findChildren<QWidget*>(QStringLiteral("y_trap_card"), Qt::FindDirectChildrenOnly)) {
            out.push_back(child);
        }
        return out;
    }
    // Gives null when the card has no such part, which some tests check for; a card index past the
    // end throws instead.
    QWidget* part(std::size_t card, const char* name) const {
        return cards().at(card)->findChild<QWidget*>(QString::fromUtf8(name));
    }
    // The cast is unchecked, so the name must belong to a label that exists in the card.
    QString text_of(std::size_t card, const char* name) const { return static_cast<QLabel*>(part(card, name))->text(); }
    // Asks for isHidden() and not isVisible(), because isVisible() is also false for every widget
    // of a window that is not on screen, and most tests here run without showing it.
    bool is_open(std::size_t card) const { return !part(card, "y_trap_body")->isHidden(); }
    // The press goes straight to the given widget, at its centre unless a point in its own
    // coordinates is given. Qt passes a press that the widget ignores on to its parent, which is
    // how a press on a label can reach the header.
    void press(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
        QTest::mousePress(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
    }
    void click_named(std::size_t card, const char* name) { press(part(card, name)); }
    // Each row is a pair: the text variable first, the crouch switch's variable second. The at()
    // calls throw for a card that has not been opened, since its rows do not exist yet.
    launcher::widgets::TextVariable& angle(int card, const char* group, std::size_t row) const {
        return *bot->y_trap_row_vars.at(card).at(group).at(row).first;
    }
    // Reads the file anew on each call and returns a copy, so it shows what was written and not
    // what the page holds in y_trap_data.
    json list(bool singleplayer = false) const { return read_json(file(singleplayer)); }
    // The bytes the store writes for the value.
    std::string bytes_of(const json& value) const {
        // Goes through the store itself, so expected bytes follow its own indentation and number
        // format and the tests need no copy of those rules.
        const fs::path scratch = root / "tmp" / "expected.json";
        launcher::save_json(scratch, value);
        return read(scratch);
    }
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& t : toasts()) out.push_back(t.message);
        return out;
    }
    // The side is given as the label the form shows, not as the stored word: the page turns "يسار"
    // into "left" when it saves.
    void answer_form(const QString& name, const QString& station, const QString& side) {
        form_answer = launcher::dialogs::edit_answer{{"name", name}, {"dudez_station", station}, {"dudez_side", side}};
    }

    std::optional<launcher::dialogs::edit_answer> form_answer;
    std::vector<QString> forms;
    std::vector<launcher::dialogs::edit_field> shown_fields;
};

// Gives every point the same yaw and keeps the default pitch, so a row on screen tells which
// station it came from: with yaw 2 the first crop_right row reads "2.00 -27.00".
json station(const std::string& name, double yaw) {
    json record = rules::new_y_trap_station(name, "DUDEZ", "يمين", json::array());
    for (const auto& [key, label] : rules::y_trap_groups()) {
        for (auto& row : record[key]) row[0] = yaw;
    }
    return record;
}

TEST_F(YTrapPage, TheListShowsTheFileOrTheEmptyHint) {
    struct row {
        std::optional<std::string> bytes;  // nothing: no file
    };
    // A missing file, an empty one and an object where a list belongs are all taken as an empty
    // list, without a toast. An object is not mistaken for a single station, even when it has a
    // name.
    for (const auto& r : std::vector<row>{{std::nullopt}, {""}, {"{}"}, {R"({"name": "x"})"}}) {
        // The file of the previous round would otherwise still be there for the round that needs
        // none.
        fs::remove(file());
        if (r.bytes) write(file(), *r.bytes);
        auto& b = open();
        EXPECT_TRUE(b.y_trap_data.is_array() && b.y_trap_data.empty());
        EXPECT_TRUE(cards().empty());
        EXPECT_NE(b.y_trap_list_frame->findChild<QLabel*>(QStringLiteral("y_trap_empty")), nullptr);
        if (r.bytes) {
            EXPECT_EQ(read(file()), *r.bytes) << "the file is left as it is";
        }
        EXPECT_TRUE(messages().empty());
    }

    auto& b = open(json::parse(R"([{"name": "trap001", "dudez_station": "DUDEZ1", "dudez_side": "left"},
                                   {"name": "trap002", "dudez_side": "Right"},
                                   {"name": "trap003", "dudez_station": "D3"}])"));
    ASSERT_EQ(cards().size(), 3u);
    EXPECT_EQ(text_of(0, "y_trap_name"), "trap001");
    using launcher::name_run;
    const QString rlm(QChar(0x200F));
    // Covers the three ways a side is shown: "left" gets its Arabic label, an unknown spelling
    // such as "Right" is shown as it stands, and a missing side counts as right.
    EXPECT_EQ(text_of(0, "y_trap_station"), rlm + name_run("DUDEZ1") + QStringLiteral(" - ") + name_run(QStringLiteral("يسار")));
    EXPECT_EQ(text_of(1, "y_trap_station"), rlm + name_run("") + QStringLiteral(" - ") + name_run("Right"));
    EXPECT_EQ(text_of(2, "y_trap_station"), rlm + name_run("D3") + QStringLiteral(" - ") + name_run(QStringLiteral("يمين")));
    EXPECT_EQ(text_of(2, "y_trap_arrow"), QStringLiteral("◂"));
    EXPECT_EQ(b.y_trap_list_frame->findChild<QLabel*>(QStringLiteral("y_trap_empty")), nullptr);
    // Repeated refreshes must replace the cards; a refresh that only added would give more than
    // three, or leave the empty hint beside them.
    for (int i = 0; i < 3; ++i) b.refresh_y_trap_page();
    EXPECT_EQ(cards().size(), 3u);
    EXPECT_EQ(b.y_trap_list_frame->findChild<QLabel*>(QStringLiteral("y_trap_empty")), nullptr);
    EXPECT_TRUE(b.y_trap_row_vars.empty()) << "closed cards build no rows";
    // The switch is the y_trap_enabled setting's.
    EXPECT_EQ(b.setting_vars.at("y_trap_enabled"), b.y_trap_enabled_toggle);
    // The toggle alone has to store the setting; no save is called between it and the check.
    b.y_trap_enabled_toggle->toggle();
    EXPECT_EQ(stored().at("y_trap_enabled"), true);
}

// The station label reads right to left: the station at the right, then " - ", then the side,
// whatever script the station's name is in.
TEST_F(YTrapPage, TheStationLabelReadsStationThenSideFromTheRight) {
    struct row {
        const char* station;
        const char* side;
        const char* side_shown;
    };
    // The names cover Arabic, Latin with digits, a mix of both, and a side in Latin letters. The
    // direction of a line follows its first strong letter, so a Latin name would turn the label
    // around without the mark at its start.
    const std::vector<row> table{{"غرفة الدودز الشمالية", "right", "يمين"},
                                 {"DUDEZPAIR 002", "left", "يسار"},
                                 {"DUDEZPAIR 002 ب", "left", "يسار"},
                                 {"D3", "Right", "Right"}};
    json records = json::array();
    for (const auto& r : table) records.push_back({{"name", "t"}, {"dudez_station", r.station}, {"dudez_side", r.side}});
    open(records);
    ASSERT_EQ(cards().size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto* label = static_cast<QLabel*>(part(i, "y_trap_station"));
        const QString text = label->text();
        // A plain-text label lays its line out in the direction of the text's first strong letter.
        EXPECT_TRUE(text.isRightToLeft()) << table[i].station;
        // Lays the text out again with the label's font, because the order of characters in the
        // string does not tell where they land on screen once both directions are mixed.
        QTextLayout layout(text, label->font());
        QTextOption option;
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QString station = QString::fromUtf8(table[i].station);
        const int station_at = static_cast<int>(text.indexOf(station));
        // Searches from the end because the side comes last, so the same letters inside the
        // station's name cannot be taken for it.
        const int side_at = static_cast<int>(text.lastIndexOf(QString::fromUtf8(table[i].side_shown)));
        ASSERT_GE(station_at, 0);
        ASSERT_GT(side_at, station_at);
        // The station's run is wholly right of the side's.
        double station_left = 1e9, side_right = -1e9;
        for (int k = station_at; k < station_at + station.size(); ++k) {
            // Both edges of each character are measured, since x falls as the index grows inside a
            // right-to-left run and rises inside a left-to-right one. The smallest x is the run's
            // left edge either way.
            station_left = std::min({station_left, line.cursorToX(k), line.cursorToX(k + 1)});
        }
        for (int k = side_at; k < side_at + QString::fromUtf8(table[i].side_shown).size(); ++k) {
            side_right = std::max({side_right, line.cursorToX(k), line.cursorToX(k + 1)});
        }
        // The leftmost point of the station lies to the right of the side's rightmost point, so
        // the two runs neither overlap nor swap places.
        EXPECT_GT(station_left, side_right) << table[i].station;
    }
}

// Rows are built at the first opening and then kept. Closing and reopening must not lose typed
// text, while a refresh reads the file again and does.
TEST_F(YTrapPage, ACardBuildsItsRowsOnceAndKeepsTypedTextWhileClosed) {
    auto& b = open(json::array({station("a", 1), station("b", 2)}));
    EXPECT_FALSE(is_open(0));
    click_named(0, "y_trap_name");
    ASSERT_TRUE(is_open(0));
    EXPECT_EQ(text_of(0, "y_trap_arrow"), QStringLiteral("▾"));
    EXPECT_EQ(part(0, "y_trap_body")->findChildren<QWidget*>(QStringLiteral("angle_group_row")).size(), 24);
    // The yaw 1 comes from the station and the pitch from the defaults; a loaded row is shown with
    // two decimals.
    EXPECT_EQ(angle(0, "crop_front", 0).get(), "1.00 -45.50");
    angle(0, "crop_front", 0).set("5 6");
    // The pointer is kept so that the check after reopening can compare the widget itself: rebuilt
    // rows would also number 24.
    auto* first_row = part(0, "y_trap_body")->findChildren<QWidget*>(QStringLiteral("angle_group_row")).at(0);
    click_named(0, "y_trap_arrow");
    EXPECT_FALSE(is_open(0));
    EXPECT_EQ(b.y_trap_row_vars.count(0), 1u) << "a closed card keeps its rows";
    // The open state is held by station name apart from the rows, so closing drops the name while
    // the row variables stay.
    EXPECT_EQ(b._y_trap_open.count("a"), 0u);
    click_named(0, "y_trap_station");
    EXPECT_TRUE(is_open(0));
    const auto rows = part(0, "y_trap_body")->findChildren<QWidget*>(QStringLiteral("angle_group_row"));
    EXPECT_EQ(rows.size(), 24);
    EXPECT_EQ(rows.at(0), first_row) << "reopening built nothing new";
    EXPECT_EQ(angle(0, "crop_front", 0).get(), "5 6");
    EXPECT_EQ(b.y_trap_row_vars.count(1), 0u);
    // The open card comes back open after a refresh, rebuilt from the file.
    b.refresh_y_trap_page();
    EXPECT_TRUE(is_open(0));
    EXPECT_FALSE(is_open(1));
    // The typed "5 6" was not saved, so the refresh puts the file's value back.
    EXPECT_EQ(angle(0, "crop_front", 0).get(), "1.00 -45.50");
    EXPECT_EQ(b.y_trap_row_vars.count(1), 0u);
}

TEST_F(YTrapPage, OnlyTheHeaderAndTheTitleToggle) {
    open(json::array({station("a", 1)}));
    show_tab();
    QWidget* buttons = part(0, "y_trap_buttons");
    const QRect edit = part(0, "y_trap_edit")->geometry();
    const QRect remove = part(0, "y_trap_delete")->geometry();
    ASSERT_FALSE(edit.intersects(remove));
    // The buttons are ordered by their position and not by name, so the test holds whichever side
    // the layout puts each on.
    const QRect left = edit.x() < remove.x() ? edit : remove;
    const QRect right = edit.x() < remove.x() ? remove : edit;
    // QRect::right() is the last column inside the rectangle, so buttons that touch differ by 1.
    // Anything above 1 leaves at least one free column to press.
    ASSERT_GT(right.left() - left.right(), 1) << "the buttons stand apart";
    // The point is in the coordinates of the buttons' parent, which is the widget that receives
    // the press.
    const QPoint gap((left.right() + right.left()) / 2, left.center().y());
    press(buttons, gap);
    EXPECT_FALSE(is_open(0)) << "a press between the buttons";
    const QRect card = cards().at(0)->geometry();
    // A few pixels under the card's lower edge, in the frame's coordinates, so the press lands on
    // the list itself.
    press(bot->y_trap_list_frame, QPoint(card.center().x(), card.bottom() + 5));
    EXPECT_FALSE(is_open(0)) << "a press below the card";
    press(part(0, "y_trap_header"), QPoint(part(0, "y_trap_header")->width() / 2, 3));
    EXPECT_TRUE(is_open(0)) << "a press on the header";
    press(part(0, "y_trap_body"));
    EXPECT_TRUE(is_open(0)) << "a press in the body";
    press(part(0, "y_trap_title"));
    EXPECT_FALSE(is_open(0));
    EXPECT_TRUE(forms.empty());
    // No press in this test may have opened the edit form or asked about a delete.
    EXPECT_TRUE(questions.empty());
}

// Open cards are remembered by name, so stations with the same name cannot be told apart once the
// cards are rebuilt.
TEST_F(YTrapPage, SameNamedStationsShareTheirOpenFlagAfterARefresh) {
    auto& b = open(json::array({station("twin", 1), station("twin", 2), station("", 3)}));
    click_named(0, "y_trap_name");
    EXPECT_FALSE(is_open(1)) << "until a refresh each card opens on its own";
    b.refresh_y_trap_page();
    EXPECT_TRUE(is_open(0));
    // The press opened the first card and stored "twin"; the refresh then finds that name for both
    // cards. The unnamed station was not opened and stays closed, which leaves two cards with
    // rows.
    EXPECT_TRUE(is_open(1));
    EXPECT_FALSE(is_open(2));
    EXPECT_EQ(b.y_trap_row_vars.size(), 2u);
    // Closing one twin removes the shared name, so after the next refresh neither of them opens,
    // although the other was not touched.
    click_named(1, "y_trap_name");
    b.refresh_y_trap_page();
    EXPECT_FALSE(is_open(0));
    EXPECT_FALSE(is_open(1));
}

// A save syncs only the card it is called for, but writes the whole list. The untouched second
// station therefore goes to the file too, in its normalised form and with its unknown key.
TEST_F(YTrapPage, SaveWritesTheOpenedCardAndLeavesTheOthersAsLoaded) {
    json second = station("b", 2);
    second["crop_left"] = json::parse("[[1, 2, true]]");  // padded in memory only
    second["note"] = "hand";
    auto& b = open(json::array({station("a", 1), second}));
    click_named(0, "y_trap_name");
    angle(0, "crop_right", 0).set("12 5");
    angle(0, "crop_right", 1).set("-9.051 3.175");
    angle(0, "crop_left", 7).set("x 1 2 3");  // the field's normaliser leaves a line that does not parse
    // Four numbers are more than a row takes; the field keeps the last pair, so -1.5 and 2.25 are
    // what the save stores.
    angle(0, "crop_left", 7).set("100 200 -1.5 2.25");
    b.y_trap_row_vars.at(0).at("crop_front").at(2).second->set(false);
    b.save_y_trap_card(0);
    EXPECT_EQ(messages(), std::vector<QString>{SAVED});
    json expected = json::array({station("a", 1), second});
    expected[0]["crop_right"][0] = json::parse("[12.0, 5.0, true]");
    expected[0]["crop_right"][1] = json::parse("[-9.051, 3.175, true]");
    expected[0]["crop_left"][7] = json::parse("[-1.5, 2.25, true]");
    // The third element of a row is the crouch flag, set above through the second half of the
    // row's variable pair.
    expected[0]["crop_front"][2][2] = false;
    rules::normalize_y_trap_entry(expected[1]);
    EXPECT_EQ(read(file()), bytes_of(expected));
    // A loaded row shows two decimals, but a save must not rewrite the field that way: "-9.051
    // 3.175" would lose a digit in each number and the next save would store the shorter values.
    EXPECT_EQ(angle(0, "crop_right", 1).get(), "-9.051 3.175") << "the field keeps the typed text";
    EXPECT_TRUE(is_open(0)) << "no rebuild";
}

TEST_F(YTrapPage, ABadRowWritesNothingAndStopsTheEditBeforeItsForm) {
    auto& b = open(json::array({station("a", 1)}));
    const std::string before = read(file());
    click_named(0, "y_trap_name");
    // A good change in another group. Had the sync stored rows as it went, this 3 would be in
    // memory after the refusal, where the check still finds 1.
    angle(0, "crop_right", 0).set("3 4");
    for (const char* bad : {"", "5", "1,2", "1 2 x 4"}) {
        clear_toasts();
        angle(0, "crop_left", 7).set(bad);
        b.save_y_trap_card(0);
        EXPECT_EQ(read(file()), before) << bad;
        ASSERT_TRUE(last_toast()) << bad;
        EXPECT_EQ(last_toast()->message, POINTS_INVALID);
        EXPECT_EQ(last_toast()->kind, "error");
        EXPECT_EQ(b.y_trap_data[0]["crop_right"][0][0], 1) << "nothing synced";
        answer_form("renamed", "D", QStringLiteral("يمين"));
        // The edit syncs the open card before it asks anything, so a bad row ends it with the form
        // still unopened, even though an answer stands ready.
        b.edit_y_trap_station(0);
        EXPECT_TRUE(forms.empty()) << bad;
        EXPECT_EQ(read(file()), before);
    }
}

TEST_F(YTrapPage, ResetIsConfirmedAndRewritesOnlyTheStationsPoints) {
    json first = station("a", 1);
    // The side and the extra key are set apart from what a new station has, so a reset that built
    // a fresh record in place of changing the points would fail.
    first["dudez_side"] = "left";
    first["extra"] = true;
    auto& b = open(json::array({first, station("b", 2)}));
    click_named(0, "y_trap_name");
    click_named(1, "y_trap_name");
    // Typed but not saved. The reset rebuilds every card from the list, so this text is gone
    // afterwards and the row reads 2.00 again.
    angle(1, "crop_right", 0).set("77 7");
    const std::string before = read(file());
    answer = false;
    b.reset_y_trap_card_to_defaults(0);
    // The fixture records a question as its title and its text joined by a bar.
    EXPECT_EQ(questions, std::vector<QString>{QStringLiteral("الزوايا الافتراضية|تستبدل كل نقاط هذي المحطة (الـ24) بالزوايا الافتراضية؟")});
    EXPECT_EQ(read(file()), before);
    EXPECT_TRUE(messages().empty());
    answer = true;
    b.reset_y_trap_card_to_defaults(0);
    json expected = json::array({first, station("b", 2)});
    // Only the point groups are replaced in the expected record; its name, station, side and extra
    // key stay.
    for (const auto& [key, label] : rules::y_trap_groups()) expected[0][key] = rules::default_y_trap_points().at(key);
    EXPECT_EQ(read(file()), bytes_of(expected));
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("رجعت النقاط للزوايا الافتراضية")});
    EXPECT_EQ(angle(0, "crop_right", 0).get(), "4.00 -27.00");
    EXPECT_EQ(angle(1, "crop_right", 0).get(), "2.00 -27.00") << "another card's typing is gone";
    // Outside the list: silent, nothing asked.
    questions.clear();
    clear_toasts();
    // With two stations the valid indexes are 0 and 1, so 2 is the first one past the end.
    b.reset_y_trap_card_to_defaults(2);
    b.reset_y_trap_card_to_defaults(-1);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(YTrapPage, AddProposesTheNextNameAndCopiesTheFirstStationsPoints) {
    auto& b = open();
    // The blanks around the name and the station are there to be trimmed; the expected record
    // below has neither.
    answer_form(QStringLiteral("  trap001 "), QStringLiteral(" DUDEZ1  "), QStringLiteral("يسار"));
    b.add_y_trap_station();
    ASSERT_EQ(forms, std::vector<QString>{QStringLiteral("إضافة محطة trap جديدة")});
    ASSERT_EQ(shown_fields.size(), 3u);
    EXPECT_EQ(shown_fields[0].key, "name");
    EXPECT_EQ(shown_fields[0].label, QStringLiteral("اسم المحطة (تيليبورتر)"));
    EXPECT_EQ(shown_fields[0].value, "trap001");
    EXPECT_EQ(shown_fields[1].label, QStringLiteral("محطة الدودز للإيداع"));
    EXPECT_EQ(shown_fields[1].value, "");
    EXPECT_EQ(shown_fields[2].label, QStringLiteral("جهة الدودز"));
    EXPECT_EQ(shown_fields[2].kind, "choice");
    EXPECT_EQ(shown_fields[2].value, "يمين");
    EXPECT_EQ(shown_fields[2].choices, (std::vector<QString>{QStringLiteral("يمين"), QStringLiteral("يسار")}));
    // The empty array means there is no first station to copy from, so the new one gets the
    // default points.
    json expected = json::array({rules::new_y_trap_station("trap001", "DUDEZ1", "يسار", json::array())});
    EXPECT_EQ(read(file()), bytes_of(expected));
    EXPECT_EQ(cards().size(), 1u);
    const json stations = list();  // held: the rows are read from it
    for (const auto& [key, label] : rules::y_trap_groups()) {
        ASSERT_FALSE(stations[0][key].empty()) << key;
        for (const auto& row : stations[0][key]) EXPECT_EQ(row[2], true);
    }

    // The second copies the first as held in memory; what only its card shows is not taken.
    b.y_trap_data[0]["crop_right"][0] = json::parse("[9, 9, false]");
    click_named(0, "y_trap_name");
    // Adding does not sync open cards, so this text stays out of the copy: row 1 of the new
    // station has the values held in memory, 4.0 and -18.6.
    angle(0, "crop_right", 1).set("55 55");
    answer_form(QStringLiteral("trap002"), QStringLiteral(""), QStringLiteral("يمين"));
    b.add_y_trap_station();
    EXPECT_EQ(shown_fields[0].value, "trap002");
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[1].dump(), rules::new_y_trap_station("trap002", "", "يمين", b.y_trap_data).dump());
    EXPECT_EQ(list()[1]["crop_right"][0], json::parse("[9, 9, false]"));
    EXPECT_EQ(list()[1]["crop_right"][1], json::parse("[4.0, -18.6, true]"));
    EXPECT_EQ(list()[1]["dudez_station"], "");

    // Blank or cancelled: nothing written.
    const std::string before = read(file());
    // The ideographic space and the tab show that a name made of any kind of blank counts as
    // empty, not just one made of plain spaces.
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral("\u3000\t")}) {
        answer_form(name, QStringLiteral("D"), QStringLiteral("يمين"));
        b.add_y_trap_station();
        EXPECT_EQ(read(file()), before) << name.toStdString();
    }
    form_answer.reset();
    b.add_y_trap_station();
    EXPECT_EQ(read(file()), before);
    EXPECT_TRUE(messages().empty());
}

// The proposed number is the length of the list plus one and does not look at the names. With one
// of three stations deleted two are left, so the proposal is trap003.
TEST_F(YTrapPage, TheProposedNameCountsTheStations) {
    auto& b = open(json::array({station("trap001", 1), station("trap002", 2), station("trap003", 3)}));
    b.delete_y_trap_station(0);
    form_answer.reset();
    b.add_y_trap_station();
    EXPECT_EQ(shown_fields.at(0).value, "trap003");
}

TEST_F(YTrapPage, EditChangesTheNamingKeysInPlace) {
    json odd = station("a", 1);
    // The stored words are lower case, so "Left" is not recognised and the form falls back to
    // right.
    odd["dudez_side"] = "Left";
    json missing = json::parse(R"({"note": "hand", "name": "m"})");
    auto& b = open(json::array({odd, missing}));
    answer_form(QStringLiteral(" a2 "), QStringLiteral(" D2 "), QStringLiteral("يسار"));
    b.edit_y_trap_station(0);
    EXPECT_EQ(forms.back(), QStringLiteral("تعديل محطة trap"));
    EXPECT_EQ(shown_fields.at(0).value, "a");
    EXPECT_EQ(shown_fields.at(1).value, "DUDEZ");
    EXPECT_EQ(shown_fields.at(2).value, "يمين") << "an odd side preselects right";
    EXPECT_EQ(list()[0]["name"], "a2");
    EXPECT_EQ(list()[0]["dudez_station"], "D2");
    EXPECT_EQ(list()[0]["dudez_side"], "left");

    // This record has neither a station nor a side, so the form shows an empty station and right.
    // Confirming those values must give the same record that normalising alone does.
    answer_form(QStringLiteral("m"), QStringLiteral(""), QStringLiteral("يمين"));
    b.edit_y_trap_station(1);
    EXPECT_EQ(shown_fields.at(1).value, "");
    EXPECT_EQ(shown_fields.at(2).value, "يمين");
    json expected = missing;
    rules::normalize_y_trap_entry(expected);
    // The dump is compared because it also shows the order of the keys, which an edit has to leave
    // alone.
    EXPECT_EQ(list()[1].dump(), expected.dump()) << "key order and the unknown key kept";

    // Blank name, cancel, out of range: nothing written.
    const std::string before = read(file());
    forms.clear();
    answer_form(QStringLiteral("  "), QStringLiteral("D"), QStringLiteral("يمين"));
    b.edit_y_trap_station(0);
    form_answer.reset();
    b.edit_y_trap_station(1);
    b.edit_y_trap_station(2);
    b.edit_y_trap_station(-1);
    // The blank name and the cancel each got as far as the form; the two indexes outside the list
    // did not.
    EXPECT_EQ(forms.size(), 2u);
    EXPECT_EQ(read(file()), before);
}

// The edit stores the open card's rows in memory before its form appears, and a cancel does not
// take them back. Since every write saves the whole list, the next one carries them to the file.
TEST_F(YTrapPage, ACancelledEditsSyncIsWrittenByTheNextWrite) {
    auto& b = open(json::array({station("a", 1), station("b", 2)}));
    click_named(1, "y_trap_name");
    angle(1, "crop_front", 3).set("8 9");
    const std::string before = read(file());
    form_answer.reset();
    b.edit_y_trap_station(1);
    EXPECT_EQ(read(file()), before);
    EXPECT_EQ(b.y_trap_data[1]["crop_front"][3].dump(), "[8.0,9.0,true]");
    answer = true;
    b.delete_y_trap_station(0);
    ASSERT_EQ(list().size(), 1u);
    // With the first station gone the synced one has moved to index 0.
    EXPECT_EQ(list()[0]["crop_front"][3].dump(), "[8.0,9.0,true]");
}

TEST_F(YTrapPage, DeleteIsConfirmedAndTheFollowingCardsMoveUp) {
    auto& b = open(json::array({station("a", 1), station("b", 2), station("c", 3)}));
    answer = false;
    const std::string before = read(file());
    b.delete_y_trap_station(0);
    EXPECT_EQ(questions, std::vector<QString>{QStringLiteral("تأكيد الحذف|تحذف هذي المحطة من Y-TRAP؟")});
    EXPECT_EQ(read(file()), before);
    answer = true;
    b.delete_y_trap_station(0);
    ASSERT_EQ(cards().size(), 2u);
    EXPECT_EQ(text_of(0, "y_trap_name"), "b");
    // The moved card's buttons and rows use its new index.
    click_named(1, "y_trap_name");
    EXPECT_EQ(b.y_trap_row_vars.count(1), 1u);
    angle(1, "crop_right", 0).set("6 6");
    // Presses the button itself and does not call the save by index, because the index the button
    // was bound to is what is being tested: a stale one would save another card.
    press(part(1, "y_trap_save"));
    EXPECT_EQ(list()[1]["crop_right"][0].dump(), "[6.0,6.0,true]");
    EXPECT_EQ(list()[0]["name"], "b");
    // The last station is deleted first, so the index 0 that follows is still valid.
    b.delete_y_trap_station(1);
    b.delete_y_trap_station(0);
    EXPECT_EQ(read(file()), "[]");
    EXPECT_NE(b.y_trap_list_frame->findChild<QLabel*>(QStringLiteral("y_trap_empty")), nullptr);
    questions.clear();
    // With an empty list index 0 is already outside, so the delete ends before asking.
    b.delete_y_trap_station(0);
    EXPECT_TRUE(questions.empty());
}

// A list that could not be read blocks every operation that writes; otherwise an add would replace
// the user's damaged but mendable file with a list of one station.
TEST_F(YTrapPage, AnUnreadableListIsNotWrittenUntilARefreshReadsIt) {
    // The first text is broken JSON. The second parses, but one of its entries is a number and not
    // a station, and that is enough to refuse the whole list.
    for (const char* bytes : {"[{\"name\": ", R"([{"name": "a"}, 3])"}) {
        write(file(), bytes);
        // Built by hand and not through open(), which clears the toasts, and the toast of the
        // failed load is what is looked for here.
        auto& b = make();
        b.ask_station_edit = [this](const QString& title, const std::vector<launcher::dialogs::edit_field>&) {
            forms.push_back(title);
            return form_answer;
        };
        b._ensure_all_pages();
        const auto seen = toasts();
        const auto reason = std::find_if(seen.begin(), seen.end(), [](const launcher_test::toast_seen& t) {
            return t.message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")) && t.message.contains("y_trap_stations");
        });
        ASSERT_NE(reason, seen.end()) << bytes;
        EXPECT_EQ(reason->kind, "error");
        EXPECT_NE(b.y_trap_list_frame->findChild<QLabel*>(QStringLiteral("y_trap_error")), nullptr);
        answer_form("n", "d", QStringLiteral("يمين"));
        const std::vector<std::function<void()>> operations{
            [&] { b.add_y_trap_station(); }, [&] { b.save_y_trap_card(0); }, [&] { b.edit_y_trap_station(0); },
            [&] { b.delete_y_trap_station(0); }, [&] { b.reset_y_trap_card_to_defaults(0); }};
        for (const auto& operation : operations) {
            clear_toasts();
            operation();
            EXPECT_EQ(read(file()), bytes);
            // An operation may stay silent or repeat the load error, but no other message is
            // allowed.
            for (const auto& t : toasts()) EXPECT_EQ(t.message, reason->message);
        }
        EXPECT_TRUE(forms.empty());
        EXPECT_TRUE(questions.empty());
        // Mended, a refresh reads it again.
        write(file(), "[]");
        // The refresh is what lifts the block; mending the file alone is not seen by the page. The
        // add after it then writes a list of one.
        b.refresh_y_trap_page();
        b.add_y_trap_station();
        EXPECT_EQ(list().size(), 1u);
        forms.clear();
        // The next round writes its own broken file, and this removes the list the add has just
        // stored.
        fs::remove(file());
    }
}

TEST_F(YTrapPage, AFailedWriteToastsAndReadsThePageBack) {
    auto& b = open(json::array({station("a", 1)}));
    const std::string before = read(file());
    // Set in memory only, so the write fails inside the store and not in the checks of the rows.
    b.y_trap_data[0]["note"] = std::nan("");  // the store refuses to write a NaN
    b.save_y_trap_card(0);
    ASSERT_TRUE(last_toast());
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أحفظ الملف: "))) << last_toast()->message.toStdString();
    EXPECT_EQ(messages().size(), 1u) << "no success toast";
    EXPECT_EQ(read(file()), before);
    // After a failed write the page loads the file again. Without that the NaN would stay in the
    // list and every later save would fail as well; the save that follows proves it is gone.
    EXPECT_FALSE(b.y_trap_data[0].contains("note")) << "the list follows the file again";
    b.save_y_trap_card(0);
    EXPECT_EQ(last_toast()->message, SAVED);
}

TEST_F(YTrapPage, AHandEditedStationShowsTheReasonAndKeepsItsReset) {
    json bad = station("bad", 1);
    // The second row has text where the yaw belongs, so the card cannot show the group as fields.
    bad["crop_front"] = json::parse(R"([[1, 2, true], ["x", 2, true]])");
    auto& b = open(json::array({bad, station("good", 2)}));
    click_named(0, "y_trap_name");
    ASSERT_TRUE(is_open(0));
    auto* note = part(0, "card_note");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(static_cast<QLabel*>(note)->text().contains(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_TRUE(static_cast<QLabel*>(note)->text().contains("crop_front"));
    // Without fields there is nothing to save, so the card offers no save button. The reset stays,
    // because replacing the points is the way to mend the record from the page.
    EXPECT_EQ(part(0, "y_trap_save"), nullptr);
    EXPECT_NE(part(0, "y_trap_reset"), nullptr);
    EXPECT_EQ(b.y_trap_row_vars.count(0), 0u);
    // The other cards and operations go on; the record is written as it stands.
    b.save_y_trap_card(1);
    rules::normalize_y_trap_entry(bad);
    // Normalising does not repair or drop the bad rows, so saving another card leaves this
    // station's points as the user wrote them.
    EXPECT_EQ(list()[0]["crop_front"], bad["crop_front"]);
    answer = true;
    press(part(0, "y_trap_reset"));
    EXPECT_EQ(list()[0]["crop_front"], rules::default_y_trap_points().at("crop_front"));
    EXPECT_TRUE(is_open(0));
    EXPECT_EQ(part(0, "card_note"), nullptr);
    // With the defaults in place the card can show its rows, so the rebuild gives it fields, stays
    // open and drops the note.
    EXPECT_EQ(b.y_trap_row_vars.count(0), 1u);
}

TEST_F(YTrapPage, ASavedWorldSwitchReloadsTheListSilently) {
    // The other world's list has to be on disk before the switch, since the switch reads it.
    write_json(file(true), json::array({station("sp", 5)}));
    auto& b = open(json::array({station("official", 1)}));
    EXPECT_EQ(text_of(0, "y_trap_name"), "official");
    // The control page's world switch, flipped to singleplayer.
    b.setting_vars["singleplayer"] = new launcher::widgets::ToggleSwitch(window.get(), true, nullptr);
    // The save stores the flipped switch, and the page then has to follow the stored world and
    // load that world's list.
    b.save_everything();
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(text_of(0, "y_trap_name"), "sp");
    EXPECT_EQ(messages(), std::vector<QString>{WORLD_CHANGED}) << "the angle pages' warning, once";
    // The next write goes to the new world's file.
    answer_form("sp2", "", QStringLiteral("يمين"));
    b.add_y_trap_station();
    // The singleplayer list grew from one to two while the official one still has its single
    // station, so the add went by the new world.
    EXPECT_EQ(list(true).size(), 2u);
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(YTrapPage, TheCopyOfTheSingleplayerFilesRefillsTheOfficialList) {
    write_json(file(true), json::array({station("sp", 5)}));
    auto& b = open(json::array({station("official", 1)}));
    answer = true;
    // Overwrites the official file behind the list in memory. The page has to reload, or the next
    // save would write the old station back over the copy.
    b.copy_singleplayer_angles_to_official();
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(text_of(0, "y_trap_name"), "sp");
    for (const auto& m : messages()) EXPECT_FALSE(m.startsWith(QStringLiteral("ما قدرت"))) << m.toStdString();
    // The next write keeps the copied stations.
    b.save_y_trap_card(0);
    EXPECT_EQ(list()[0]["name"], "sp");
}

// The page remembers which world its list was loaded for. When the stored setting names another
// one, a write is dropped and the page refilled, so one world's stations do not land in the
// other's file.
TEST_F(YTrapPage, AWriteForAnotherWorldWritesNothingAndRefills) {
    write_json(file(true), json::array({station("sp", 5)}));
    auto& b = open(json::array({station("official", 1)}));
    const std::string official = read(file());
    const std::string sp = read(file(true));
    const std::vector<std::function<void()>> operations{[&] { b.save_y_trap_card(0); },
                                                        [&] { b.add_y_trap_station(); },
                                                        [&] { b.delete_y_trap_station(0); }};
    for (const auto& operation : operations) {
        // Each operation leaves the page on the singleplayer list, so every round first goes back
        // to the official one.
        write_settings({{"singleplayer", false}});
        b.refresh_y_trap_page();
        ASSERT_EQ(text_of(0, "y_trap_name"), "official");
        write_settings({{"singleplayer", true}});  // changed outside the launcher
        clear_toasts();
        answer_form("x", "", QStringLiteral("يمين"));
        operation();
        EXPECT_EQ(read(file()), official);
        EXPECT_EQ(read(file(true)), sp);
        EXPECT_EQ(messages(), std::vector<QString>{WORLD_CHANGED});
        EXPECT_EQ(text_of(0, "y_trap_name"), "sp");
    }
    // The world is checked before any form or question, so the user is not asked about a station
    // that is about to vanish from the page.
    EXPECT_TRUE(forms.empty());
    EXPECT_TRUE(questions.empty());
}

TEST_F(YTrapPage, TheWheelScrollsOverABodyOpenedAfterTheRefresh) {
    auto& b = open(json::array({station("a", 1), station("b", 2), station("c", 3)}));
    show_tab();
    click_named(0, "y_trap_name");
    QApplication::processEvents();
    QScrollBar* scroll = b.y_trap_canvas->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the open card is taller than the view";
    // The row number, a widget with nothing under it: only the binding of the widget under the
    // pointer scrolls.
    auto* row = part(0, "y_trap_body")->findChildren<QWidget*>(QStringLiteral("angle_group_row")).at(3);
    QLabel* number = row->findChild<QLabel*>();
    ASSERT_NE(number, nullptr);
    // The angle delta of -120 is one notch of a common mouse wheel turned towards the user, which
    // scrolls down. The event is sent straight to the label, as if the pointer stood on it.
    QWheelEvent event(QPointF(2, 2), number->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(number, &event);
    // The view starts at the top, so any value above 0 means the notch reached the canvas. The
    // rows were built after the refresh, so their widgets need the wheel binding too.
    EXPECT_GT(scroll->value(), 0);
}

TEST_F(YTrapPage, Screenshot) {
    json front = station("trap001", 4);
    front["dudez_station"] = "DUDEZPAIR001";
    // An Arabic name, a left side, a three-digit negative yaw and a switched-off crouch flag put
    // the less common looks of a card into the picture.
    json second = station("فخ الشمال", -179);
    second["dudez_station"] = "DUDEZPAIR002";
    second["dudez_side"] = "left";
    second["crop_right"][0] = json::parse("[-9.05, 3.17, false]");
    auto& b = open(json::array({front, second, station("trap003", 2)}));
    // The picture is saved at a fixed size, so a window of another size stops the test before it
    // is taken.
    ASSERT_EQ(window->size(), QSize(1360, 870));
    // Puts the name straight into the set of open cards; the refresh then builds this card open,
    // just as it would after a press.
    b._y_trap_open.insert("فخ الشمال");
    b.refresh_y_trap_page();
    show_tab();
    EXPECT_FALSE(is_open(0));
    EXPECT_TRUE(is_open(1));
    const QImage image = window->grab().toImage();
    EXPECT_EQ(image.size(), QSize(1360, 870));
    launcher_test::save_shot(image, "station_pages_y_trap");
}

}  // namespace
