// The dudez rooms tab: the room cards as the file holds them, the search, the visit delay, and
// the room's add, edit and delete through scripted forms and confirmations, compared with the
// file's bytes.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTest>

#include <functional>

#include "render_shots.hpp"
#include "settings_fixture.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;

// What one room card shows.
struct card_view {
    QString title, teleporter;
    std::vector<QStringList> rows;  // side, name, berry station
};

// Drives the real page with scripted answers: the edit form and the confirmation are replaced by
// functions that note what they were asked and return what the test has set. Results are read back
// from the built labels and from the file.
class RoomsPage : public launcher_test::settings_window {
protected:
    // With no value the file is left as the test wrote it, which is how missing, blank and damaged
    // files reach the page.
    launcher::TorvanekBot& open(const std::optional<json>& rooms) {
        if (rooms) write_json(paths().DUDEZ_FILE, *rooms);
        bot.reset();  // a window of its own per open
        auto& b = make();
        // The order inside matters: the request is noted, then while_open changes the file, and
        // only then does the answer go back. The page therefore sees the change between opening
        // the form and using its result.
        b.ask_station_edit = [this](const QString& title, const std::vector<launcher::dialogs::edit_field>& fields) {
            forms.push_back(title);
            shown_fields = fields;
            if (while_open) while_open();
            return form_answer;
        };
        // The question is flattened to title|message|button, with |danger added when the flag is
        // set, so one string comparison covers the four arguments.
        b.confirm = [this](const QString& title, const QString& message, const QString& confirm_text, bool danger) {
            questions.push_back(title + "|" + message + "|" + confirm_text + (danger ? "|danger" : ""));
            return answer;
        };
        b._ensure_page("dudez");  // the rooms tab is the hub's first
        return b;
    }
    void answer_form(const char* teleporter, const char* berry_station) {
        form_answer = launcher::dialogs::edit_answer{{"teleporter", QString::fromUtf8(teleporter)},
                                                     {"berry_station", QString::fromUtf8(berry_station)}};
    }
    std::vector<launcher::widgets::Card*> card_widgets() const {
        // findChildren returns siblings in child order, and the tests rely on that being the order
        // in which the cards stand on the page.
        const auto found = bot->dudez_list_frame->findChildren<launcher::widgets::Card*>(QStringLiteral("dudez_room_card"));
        return {found.begin(), found.end()};
    }
    static QString text_of(QWidget* in, const char* name) {
        auto* label = in->findChild<QLabel*>(QString::fromUtf8(name));
        // A missing label gives (none), which keeps it apart from a label that is there but empty,
        // such as the teleporter of a room without one.
        return label ? label->text() : QStringLiteral("(none)");
    }
    std::vector<card_view> cards() const {
        std::vector<card_view> out;
        for (auto* card : card_widgets()) {
            card_view view{text_of(card, "room_title"), text_of(card, "room_teleporter"), {}};
            for (auto* row : card->findChildren<QWidget*>(QStringLiteral("room_row"))) {
                view.rows.push_back({text_of(row, "row_side"), text_of(row, "row_name"), text_of(row, "row_berry")});
            }
            out.push_back(view);
        }
        return out;
    }
    std::vector<QString> titles() const {
        std::vector<QString> out;
        for (const auto& c : cards()) out.push_back(c.title);
        return out;
    }
    // Looks for the note alone. A file that cannot be read shows a different label, so an empty
    // page does not have to mean true here.
    bool says_no_match() const {
        return bot->dudez_list_frame->findChild<QLabel*>(QStringLiteral("dudez_no_match")) != nullptr;
    }
    json file() const { return read_json(paths().DUDEZ_FILE); }
    std::string bytes() const { return read(paths().DUDEZ_FILE); }
    // Runs what the timers hold: the card actions a press or double click queued, the page's
    // slide-in.
    void settle() {
        // Timers are fired by hand, moving the fake clock by 0.5 each time. The cap of 2000 ends
        // the loop even if a timer keeps setting itself again.
        for (int i = 0; i < 2000 && timers->fire_next(); ++i) desk->advance(0.5);
        QApplication::processEvents();
    }

    // Unset stands for a cancelled form. An answer with empty texts is a different case and is
    // tested separately.
    std::optional<launcher::dialogs::edit_answer> form_answer;
    std::function<void()> while_open;  // the other writer, while the form is open
    std::vector<QString> forms;
    // Holds the fields of the latest form, while forms keeps the titles of each form opened since
    // it was last cleared.
    std::vector<launcher::dialogs::edit_field> shown_fields;
};

QString room(int n) { return QStringLiteral("غرفة ") + QString::number(n); }

// Counting from 0, PAIR A is records 0, 2 and 3, pair b is 1 and 6, record 4 has no teleporter,
// and record 5 differs from PAIR A by a trailing space and has no name. The tests below use these
// positions.
const json ROOMS = json::parse(R"([
    {"name": "dudez1", "teleporter": "PAIR A", "resource_type": "element", "side": "left", "berry_station": "BERRY A"},
    {"name": "dudez3", "teleporter": "pair b", "resource_type": "element", "side": "right", "berry_station": "BERRY B"},
    {"name": "dudez2", "teleporter": "PAIR A", "resource_type": "element", "side": "right", "berry_station": "BERRY A"},
    {"name": "snails", "teleporter": "PAIR A", "resource_type": "collect", "side": "front", "depo_tp": "DEPO"},
    {"name": "loose", "side": "right"},
    {"teleporter": "PAIR A ", "side": "left"},
    {"name": "dudez5", "teleporter": "pair b", "resource_type": "element", "side": "left", "berry_station": "طوت"}
])");

TEST_F(RoomsPage, OneCardPerRoomInOrderOfFirstRecordWithTheRightSideFirst) {
    open(ROOMS);
    const auto shown = cards();
    // The rooms' first records are 0, 1, 4 and 5, which gives four cards, numbered 1 to 4 in that
    // order.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, room(1));
    EXPECT_EQ(shown[0].teleporter, "PAIR A");
    // The right record first, then the others in file order; an odd side shown as it is.
    EXPECT_EQ(shown[0].rows, (std::vector<QStringList>{{QStringLiteral("يمين"), "dudez2", "BERRY A"},
                                                       {QStringLiteral("يسار"), "dudez1", "BERRY A"},
                                                       {"front", "snails", ""}}));
    EXPECT_EQ(shown[1].teleporter, "pair b");
    EXPECT_EQ(shown[1].rows.back(), (QStringList{QStringLiteral("يسار"), "dudez5", QStringLiteral("طوت")}));
    // Records without a teleporter make the room of the empty teleporter; a trailing space is
    // a room of its own.
    EXPECT_EQ(shown[2].title, room(3));
    EXPECT_EQ(shown[2].teleporter, "");
    EXPECT_EQ(shown[2].rows, (std::vector<QStringList>{{QStringLiteral("يمين"), "loose", ""}}));
    EXPECT_EQ(shown[3].teleporter, "PAIR A ");
    // A record without a name still gets its row, with the name and berry station left empty.
    EXPECT_EQ(shown[3].rows, (std::vector<QStringList>{{QStringLiteral("يسار"), "", ""}}));
    EXPECT_FALSE(says_no_match());
}

// A name wider than its label keeps the label's width and its own first letters, and ends in
// an ellipsis at its reading end; the whole name shows on hover. A short name is left alone.
TEST_F(RoomsPage, ANameWiderThanItsLabelEndsInAnEllipsis) {
    const std::vector<const char*> names{"dudez1", "dudezlong_right", "dudezlong_left_1غرفة",
                                         "غرفة الدودز الشمالية الكبيرة"};
    json rooms = json::array();
    // All the names share one teleporter and one side, so they land in a single card with the rows
    // in the order of the list.
    for (const char* name : names) rooms.push_back({{"name", name}, {"teleporter", "PAIR A"}, {"side", "right"}});
    open(rooms);
    const auto rows = card_widgets().at(0)->findChildren<QWidget*>(QStringLiteral("room_row"));
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(names.size()));
    const QChar ellipsis(0x2026);
    for (auto* row : rows) {
        auto* label = row->findChild<QLabel*>(QStringLiteral("row_name"));
        const QFontMetrics metrics(label->font());
        // The label is twelve digits wide in its own font, so which names are cut depends on the
        // font at hand. The loop measures each name instead of assuming.
        EXPECT_EQ(label->width(), metrics.horizontalAdvance(QLatin1Char('0')) * 12);
        const QString shown = label->text();
        // The tooltip is set only when the name was cut, so the full name is found there, and
        // otherwise in the text itself.
        const QString name = label->toolTip().isEmpty() ? shown : label->toolTip();
        EXPECT_NE(std::find(names.begin(), names.end(), name.toStdString()), names.end()) << name.toStdString();
        if (metrics.horizontalAdvance(name) <= label->width()) {
            EXPECT_EQ(shown, name);
            EXPECT_TRUE(label->toolTip().isEmpty());
            continue;
        }
        ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
        QString kept = shown.chopped(1);
        if (kept.endsWith(QChar(0x200D))) kept.chop(1);  // the joiner that keeps an Arabic letter's joined form
        EXPECT_TRUE(name.startsWith(kept)) << shown.toStdString();
        EXPECT_GT(shown.size(), 1) << "some of the name is left";
        EXPECT_LE(metrics.horizontalAdvance(shown), label->width()) << shown.toStdString();
        // The line takes the name's direction: a Latin name's ellipsis stands at its right end.
        EXPECT_EQ(shown.isRightToLeft(), name.isRightToLeft());
    }
    // Guards against a run in which nothing was cut: at 15 characters this name has to be wider
    // than the twelve digits and so carry a tooltip.
    EXPECT_EQ(rows.at(1)->findChild<QLabel*>(QStringLiteral("row_name"))->toolTip(), "dudezlong_right");
}

// A room passes when one of its records holds the typed text in a value, ignoring case and the
// spaces around it. "  DePo " finds room 1 through the depo_tp of snails, and "left" skips room 3,
// whose one record is on the right. Rooms that pass keep their number: "PAIR B" shows room 2, not
// room 1.
TEST_F(RoomsPage, TheSearchHidesRoomsWithoutRenumberingThem) {
    auto& b = open(ROOMS);
    struct row {
        const char* typed;
        std::vector<QString> rooms;
    };
    for (const row& r : std::vector<row>{{"", {room(1), room(2), room(3), room(4)}},
                                         {"   ", {room(1), room(2), room(3), room(4)}},
                                         {"PAIR B", {room(2)}},
                                         {"  DePo ", {room(1)}},
                                         {"collect", {room(1)}},
                                         {"loose", {room(3)}},
                                         {"طوت", {room(2)}},
                                         {"left", {room(1), room(2), room(4)}},
                                         {"teleporter", {}},  // field names are not searched
                                         {"غرفة", {}},        // nor what the card adds
                                         {"nothing like it", {}}}) {
        // Setting the variable is enough to rebuild the list; the test asks for no refresh.
        b.dudez_search_var->set(QString::fromUtf8(r.typed));
        EXPECT_EQ(titles(), r.rooms) << r.typed;
        EXPECT_EQ(says_no_match(), r.rooms.empty()) << r.typed;
    }
}

TEST_F(RoomsPage, NoRoomsShowsOnlyTheNoMatchNote) {
    // No file, an empty file, blanks and an empty list all count as no rooms. None of them is an
    // error, so no toast may appear.
    for (const std::optional<std::string>& content : std::vector<std::optional<std::string>>{std::nullopt, "", "  \n", "[]"}) {
        if (content) write(paths().DUDEZ_FILE, *content);
        else fs::remove(paths().DUDEZ_FILE);
        auto& b = open(std::nullopt);
        EXPECT_TRUE(cards().empty());
        EXPECT_TRUE(says_no_match());
        EXPECT_FALSE(last_toast());
        // A second build of the list must end with the note as well, not just the first one.
        b.refresh_dudez_tree();
        EXPECT_TRUE(says_no_match());
    }
}

TEST_F(RoomsPage, TheHeaderComesOnlyWhenAsked) {
    auto& b = open(json::array());
    for (const bool header : {false, true}) {
        // A further page is built next to the one that open made, without a parent, once with the
        // header and once without.
        QWidget* page = b._build_dudez_page(nullptr, header);
        auto* first = page->layout()->itemAt(0)->widget();
        const auto labels = first->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        // The comparison is matched against the flag, so the same line checks that the header is
        // there when asked for and absent when not.
        EXPECT_EQ(labels.front()->text() == QStringLiteral("غرف الدودز"), header);
        // The window's attributes point at the newest build.
        EXPECT_TRUE(page->isAncestorOf(b.dudez_list_frame));
        EXPECT_TRUE(page->isAncestorOf(b.dudez_canvas));
    }
}

TEST_F(RoomsPage, TheVisitDelayFieldShowsTheStoredValueAndSavesWithEverySetting) {
    struct row {
        json stored;
        const char* shown;
    };
    // A missing setting shows 7200. A stored 7200.0 keeps its decimal in the field, so the value
    // is shown as it was written and not turned into a whole number.
    for (const row& r : std::vector<row>{{json(), "7200"}, {3600, "3600"}, {7200.0, "7200.0"}}) {
        json s = json::object();
        if (!r.stored.is_null()) s["dudez_visit_delay"] = r.stored;
        // The settings go to disk before open, so that the new window has them when it builds the
        // field.
        write_settings(s);
        open(json::array());
        EXPECT_EQ(text_field("dudez_visit_delay")->get(), r.shown);
    }
    write_settings(json::object());
    auto& b = open(json::array());
    text_field("dudez_visit_delay")->set("900");
    auto* save = b.pages.at("dudez")->findChild<QWidget*>(QStringLiteral("dudez_visit_delay_save"));
    ASSERT_NE(save, nullptr);
    // The button acts on the press itself: no release is sent and no timer has to be run before
    // the result is checked.
    QTest::mousePress(save, Qt::LeftButton);
    EXPECT_EQ(stored()["dudez_visit_delay"], 900);
    EXPECT_EQ(last_toast()->message, QStringLiteral("الإعدادات اتحفظت بنجاح"));
    // The field takes whole numbers only when saving. 900.5 is refused with a message and the
    // stored 900 stays.
    text_field("dudez_visit_delay")->set("900.5");
    QTest::mousePress(save, Qt::LeftButton);
    EXPECT_EQ(last_toast()->message, QStringLiteral("قيمة رقمية غير صحيحة بأحد الحقول"));
    EXPECT_EQ(stored()["dudez_visit_delay"], 900);
}

TEST_F(RoomsPage, AddWritesTwoRecordsNumberedAfterTheLargestInUse) {
    auto& b = open(std::nullopt);
    answer_form("DUDEZPAIR009", "DUDEZBERRYSTATION");
    b.add_dudez_room();
    EXPECT_EQ(forms.back(), QStringLiteral("إضافة غرفة جديدة"));
    ASSERT_EQ(shown_fields.size(), 2u);
    EXPECT_EQ(shown_fields[0].key, "teleporter");
    EXPECT_EQ(shown_fields[0].label, QStringLiteral("التيليبورت"));
    EXPECT_EQ(shown_fields[0].value, "DUDEZPAIR009");
    EXPECT_EQ(shown_fields[1].key, "berry_station");
    EXPECT_EQ(shown_fields[1].label, QStringLiteral("الفولت"));
    EXPECT_EQ(shown_fields[1].value, "DUDEZBERRYSTATION");
    // The exact bytes are part of the format: CRLF line ends, four spaces of indent, this key
    // order and no newline at the end. The right side is written first and so gets the lower
    // number.
    EXPECT_EQ(bytes(),
              "[\r\n    {\r\n        \"name\": \"dudez1\",\r\n        \"teleporter\": \"DUDEZPAIR009\",\r\n"
              "        \"resource_type\": \"element\",\r\n        \"side\": \"right\",\r\n"
              "        \"berry_station\": \"DUDEZBERRYSTATION\"\r\n    },\r\n"
              "    {\r\n        \"name\": \"dudez2\",\r\n        \"teleporter\": \"DUDEZPAIR009\",\r\n"
              "        \"resource_type\": \"element\",\r\n        \"side\": \"left\",\r\n"
              "        \"berry_station\": \"DUDEZBERRYSTATION\"\r\n    }\r\n]");
    EXPECT_EQ(cards().size(), 1u);
    EXPECT_FALSE(last_toast());  // success says nothing

    // Numbers go on from the largest in use, collection records included; gaps stay.
    json list = file();
    // The largest number in use is now 9, so the next pair is dudez10 and dudez11, and 3 to 8 are
    // not filled in.
    list.push_back(json::parse(R"({"name": "dudez9", "teleporter": "SNAILS", "resource_type": "collect", "depo_tp": "D"})"));
    write_json(paths().DUDEZ_FILE, list);
    answer_form("   ", "");  // blanks are a teleporter as typed; an empty berry station takes the default
    b.add_dudez_room();
    ASSERT_EQ(file().size(), 5u);
    EXPECT_EQ(file()[3].dump(),
              R"({"name":"dudez10","teleporter":"   ","resource_type":"element","side":"right","berry_station":"DUDEZBERRYSTATION"})");
    EXPECT_EQ(file()[4]["name"], "dudez11");
    EXPECT_EQ(file()[4]["side"], "left");
    // Adding appends to the list; the records already there must come through unchanged.
    EXPECT_EQ(file()[0], list[0]);

    // An existing teleporter is not refused: its room grows to four records.
    answer_form("DUDEZPAIR009", "B2");
    b.add_dudez_room();
    EXPECT_EQ(file().size(), 7u);
    // The room now holds dudez1 and dudez2 from the first add, and dudez12 and dudez13 from this
    // one. With the right side first, dudez12 comes second, ahead of dudez2.
    EXPECT_EQ(cards().front().rows.size(), 4u);
    EXPECT_EQ(cards().front().rows[1][1], "dudez12");  // both right rows first, in file order
}

TEST_F(RoomsPage, AddWithoutATeleporterOrCancelledTouchesNothing) {
    auto& b = open(ROOMS);
    const std::string before = bytes();
    // An empty teleporter ends the add as quietly as a cancel does, with no message and no write.
    // The form still opened both times, which the count of 2 confirms.
    for (const bool cancelled : {true, false}) {
        if (cancelled) form_answer.reset();
        else answer_form("", "BERRY");
        b.add_dudez_room();
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(last_toast());
    }
    EXPECT_EQ(forms.size(), 2u);
}

// The room is found by its exact teleporter, so PAIR A covers records 0, 2 and 3 but not record 5
// with its trailing space. Keys that exist are changed in place and missing ones are added at the
// end, which keeps the order of the rest.
TEST_F(RoomsPage, EditSetsBothKeysOnEveryRecordOfTheRoomAndKeepsTheRest) {
    auto& b = open(ROOMS);
    answer_form("PAIR 1", "NEW BERRY");
    b.edit_dudez_room("PAIR A");
    EXPECT_EQ(forms.back(), QStringLiteral("تعديل PAIR A"));
    EXPECT_EQ(shown_fields.at(0).value, "PAIR A");
    // The form is filled from the room's first record in the file, here dudez1.
    EXPECT_EQ(shown_fields.at(1).value, "BERRY A");
    const json after = file();
    EXPECT_EQ(after[0].dump(),
              R"({"name":"dudez1","teleporter":"PAIR 1","resource_type":"element","side":"left","berry_station":"NEW BERRY"})");
    // The collection record of the room's teleporter goes with it; it gains the berry station last.
    EXPECT_EQ(after[3].dump(),
              R"({"name":"snails","teleporter":"PAIR 1","resource_type":"collect","side":"front","depo_tp":"DEPO","berry_station":"NEW BERRY"})");
    for (const std::size_t other : {1u, 4u, 5u, 6u}) EXPECT_EQ(after[other], ROOMS[other]) << other;
    EXPECT_EQ(cards().front().teleporter, "PAIR 1");
    EXPECT_FALSE(last_toast());
}

TEST_F(RoomsPage, EditOfTheEmptyTeleporterAndAnEmptyBerryStation) {
    auto& b = open(ROOMS);
    // The first record has no berry station: the field starts empty and saving it unchanged
    // writes the empty text, taken as typed (no default as in add).
    answer_form("LOOSE TP", "");
    b.edit_dudez_room("");
    EXPECT_EQ(forms.back(), QStringLiteral("تعديل "));
    EXPECT_EQ(shown_fields.at(1).value, "");
    // Record 4 had neither key, so both are appended, the teleporter first. The empty name in the
    // call selects records that lack the key altogether.
    EXPECT_EQ(file()[4].dump(), R"({"name":"loose","side":"right","teleporter":"LOOSE TP","berry_station":""})");
    // Editing into another room's teleporter merges the two.
    answer_form("pair b", "");
    b.edit_dudez_room("LOOSE TP");
    const auto shown = cards();
    // Record 4 joins records 1 and 6, so four rooms become three and pair b has three rows. It
    // stays second because its first record is still record 1.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].teleporter, "pair b");
    EXPECT_EQ(shown[1].rows.size(), 3u);
    // A cancelled edit writes nothing.
    const std::string before = bytes();
    form_answer.reset();
    b.edit_dudez_room("pair b");
    EXPECT_EQ(bytes(), before);
}

TEST_F(RoomsPage, EditOfAMissingRoomSaysSoWithoutAForm) {
    auto& b = open(ROOMS);
    const std::string before = bytes();
    b.edit_dudez_room("NO SUCH ROOM");
    // The room is looked up before the form opens, so the user is not asked to fill in something
    // that cannot be saved.
    EXPECT_TRUE(forms.empty());
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->message, QStringLiteral("ما لقيت الغرفة"));
    EXPECT_EQ(last_toast()->kind, "error");
    EXPECT_EQ(bytes(), before);
}

// The edit reads the file twice: once to fill the form, and again after it closes, to apply the
// answer. Saving the list from the first read would drop whatever another writer added in between.
TEST_F(RoomsPage, EditAppliesToTheFileAsItIsWhenTheFormCloses) {
    auto& b = open(ROOMS);
    // The engine's /add_dudez appends a record while the form is open: it survives the edit.
    while_open = [this] {
        json list = file();
        list.push_back(json::parse(R"({"name": "late", "teleporter": "PAIR A", "resource_type": "mejoberry", "side": "left"})"));
        write_json(paths().DUDEZ_FILE, list);
    };
    answer_form("PAIR 1", "B");
    b.edit_dudez_room("PAIR A");
    ASSERT_EQ(file().size(), ROOMS.size() + 1);
    EXPECT_EQ(file().back().dump(), R"({"name":"late","teleporter":"PAIR 1","resource_type":"mejoberry","side":"left","berry_station":"B"})");

    // The room is gone by the time the form closes: nothing is written.
    while_open = [this] { write_json(paths().DUDEZ_FILE, json::parse(R"([{"name": "x", "teleporter": "OTHER"}])")); };
    answer_form("PAIR 2", "B");
    // PAIR 1 is still in the file when the form opens, so it is the second read that fails to find
    // the room.
    b.edit_dudez_room("PAIR 1");
    EXPECT_EQ(last_toast()->message, QStringLiteral("ما لقيت الغرفة"));
    // The compact text is what the test's own writer left. A save by the page would have indented
    // it, so even a rewrite with the same records would show.
    EXPECT_EQ(bytes(), R"([{"name":"x","teleporter":"OTHER"}])");
}

TEST_F(RoomsPage, DeleteAsksThenRemovesEveryRecordOfTheRoom) {
    auto& b = open(ROOMS);
    // Refused first: the question must be asked, and the file must stay the same byte for byte.
    answer = false;
    const std::string before = bytes();
    b.delete_dudez_room("PAIR A");
    EXPECT_EQ(questions.back(), QStringLiteral("تأكيد الحذف|تحذف كل جهات PAIR A؟|حذف|danger"));
    EXPECT_EQ(bytes(), before);

    answer = true;
    b.delete_dudez_room("PAIR A");
    json expected = json::array();
    for (const std::size_t kept : {1u, 4u, 5u, 6u}) expected.push_back(ROOMS[kept]);
    EXPECT_EQ(file(), expected);
    // Numbers come from the position in the list and are not stored, so once the first room is
    // gone the others move up to 1, 2 and 3.
    EXPECT_EQ(titles(), (std::vector<QString>{room(1), room(2), room(3)}));

    // A teleporter no record carries rewrites the list unchanged.
    b.delete_dudez_room("NO SUCH ROOM");
    EXPECT_EQ(file(), expected);
    // The empty teleporter is a valid target and matches record 4, which has no such key, leaving
    // three of the four records.
    b.delete_dudez_room("");
    EXPECT_EQ(file().size(), 3u);
    EXPECT_FALSE(last_toast());
}

TEST_F(RoomsPage, AnActiveSearchStaysAppliedAfterEachChange) {
    auto& b = open(ROOMS);
    b.dudez_search_var->set("pair b");
    answer_form("NEW ROOM", "");
    b.add_dudez_room();
    // The new room's values do not contain "pair b", so it is saved but stays hidden, and the list
    // still shows the one match under its own number.
    EXPECT_EQ(titles(), std::vector<QString>{room(2)});  // the new room 5 does not pass
    // The new name still contains the search text, so the edited room stays visible. Deleting it
    // afterwards leaves other rooms in the file, but none that pass.
    answer_form("pair b 2", "X");
    b.edit_dudez_room("pair b");
    EXPECT_EQ(b.dudez_search_var->get(), "pair b");
    EXPECT_EQ(titles(), std::vector<QString>{room(2)});
    b.delete_dudez_room("pair b 2");
    EXPECT_TRUE(says_no_match());
}

TEST_F(RoomsPage, UnusableFilesStopEveryOperationWithTheReadToast) {
    struct row {
        const char* name;
        std::string content;
    };
    // Three ways to be unusable: text that does not parse, a top level that is not a list, and a
    // list with one wrong item. In the last case the good record is not shown either; the file is
    // taken whole or not at all.
    for (const row& r : std::vector<row>{{"not JSON", "[{\"name\": "},
                                         {"an object at the top", R"({"name": "dudez1"})"},
                                         {"a record that is not an object", R"([{"name": "dudez1", "teleporter": "A"}, 7])"}}) {
        // The page builds, empty, and says why.
        write(paths().DUDEZ_FILE, r.content);
        auto& b = open(std::nullopt);
        EXPECT_TRUE(cards().empty()) << r.name;
        // The note about no matches would hide the real reason, so the page shows a read error
        // label in its place.
        EXPECT_FALSE(says_no_match()) << r.name;
        EXPECT_NE(b.dudez_list_frame->findChild<QLabel*>(QStringLiteral("dudez_read_error")), nullptr) << r.name;
        ASSERT_TRUE(last_toast()) << r.name;
        EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: "))) << r.name;
        EXPECT_EQ(last_toast()->kind, "error");

        // Add and delete stop after their question; edit before its form.
        answer_form("A", "B");
        // Building the page has already raised one toast. Clearing it lets the count of 3 below
        // mean one for each operation.
        clear_toasts();
        b.add_dudez_room();
        b.delete_dudez_room("A");
        b.edit_dudez_room("A");
        // The single form is the one from add. Edit needs the file to fill its form, so it stops
        // before opening one.
        EXPECT_EQ(forms.size(), 1u) << r.name;
        EXPECT_EQ(toasts().size(), 3u) << r.name;
        for (const auto& t : toasts()) EXPECT_TRUE(t.message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: "))) << r.name;
        // A file that cannot be read must not be replaced, or whatever is still in it would be
        // lost.
        EXPECT_EQ(bytes(), r.content) << r.name;
        forms.clear();
    }
}

TEST_F(RoomsPage, TheEditReadAfterTheFormStopsOnADamagedFile) {
    auto& b = open(ROOMS);
    // The first read succeeds and fills the form; the damage comes while it is open, so the read
    // before saving is the one that must stop.
    while_open = [this] { write(paths().DUDEZ_FILE, "[1, 2"); };
    answer_form("PAIR 1", "B");
    b.edit_dudez_room("PAIR A");
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_EQ(bytes(), "[1, 2");
}

TEST_F(RoomsPage, TheCardsButtonsAndDoubleClickActOnTheirRoom) {
    auto& b = open(ROOMS);
    // The page is shown and its slide-in run to the end first, so that the cards have their final
    // sizes when clicks are aimed at points inside them.
    b.show_page("dudez");
    settle();
    // This pointer holds through the loop below because its forms are cancelled, so nothing is
    // saved and the list is not rebuilt.
    auto* second = card_widgets().at(1);
    // A double click on a row's label, on the title and on the card's own background.
    auto* rows = second->findChild<QWidget*>(QStringLiteral("rows_wrap"));
    for (auto [target, at] : std::vector<std::pair<QWidget*, QPoint>>{
             {second->findChild<QLabel*>(QStringLiteral("row_berry")), QPoint(2, 2)},
             {second->findChild<QLabel*>(QStringLiteral("room_title")), QPoint(2, 2)},
             {rows, QPoint(rows->width() / 2, 2)}}) {
        // Confirms that no child widget lies under the point, so the double click goes to the
        // target itself and not to something on top of it.
        ASSERT_EQ(target->childAt(at), nullptr);
        forms.clear();
        form_answer.reset();
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
        // The action is queued and not run inside the mouse event, so the form appears only after
        // the timers have run.
        settle();
        EXPECT_EQ(forms, std::vector<QString>{QStringLiteral("تعديل pair b")});
    }
    // A saved edit: the card under the pointer goes with the refresh that follows.
    answer_form("pair b2", "X");
    QTest::mouseDClick(second->findChild<QLabel*>(QStringLiteral("row_name")), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    settle();
    // The cards are looked up again from here on, since the save rebuilt the list and the old
    // pointers no longer apply.
    EXPECT_EQ(cards().at(1).teleporter, "pair b2");
    answer_form("pair c", "X");
    QTest::mousePress(card_widgets().at(1)->findChild<QWidget*>(QStringLiteral("edit_room")), Qt::LeftButton);
    settle();
    EXPECT_EQ(cards().at(1).teleporter, "pair c");
    answer = true;
    QTest::mousePress(card_widgets().at(1)->findChild<QWidget*>(QStringLiteral("delete_room")), Qt::LeftButton);
    settle();
    EXPECT_EQ(questions.back(), QStringLiteral("تأكيد الحذف|تحذف كل جهات pair c؟|حذف|danger"));
    EXPECT_EQ(cards().size(), 3u);
    // The empty teleporter's card passes the empty teleporter on.
    QTest::mousePress(card_widgets().at(1)->findChild<QWidget*>(QStringLiteral("delete_room")), Qt::LeftButton);
    // With pair c deleted, the second card is the room of the empty teleporter, which is why the
    // question that follows names nothing.
    settle();
    EXPECT_EQ(questions.back(), QStringLiteral("تأكيد الحذف|تحذف كل جهات ؟|حذف|danger"));
}

TEST_F(RoomsPage, Screenshot) {
    // The second room has its left record before its right one and also a collection record, and
    // the third has one side and no berry station, so the picture covers reordering and gaps.
    auto& b = open(json::parse(R"([
        {"name": "dudez1", "teleporter": "DUDEZPAIR001", "resource_type": "element", "side": "right", "berry_station": "DUDEZBERRYSTATION"},
        {"name": "dudez2", "teleporter": "DUDEZPAIR001", "resource_type": "element", "side": "left", "berry_station": "DUDEZBERRYSTATION"},
        {"name": "dudez4", "teleporter": "غرفة الشمال", "resource_type": "element", "side": "left", "berry_station": "توت الشمال"},
        {"name": "dudez3", "teleporter": "غرفة الشمال", "resource_type": "element", "side": "right", "berry_station": "توت الشمال"},
        {"name": "snails", "teleporter": "غرفة الشمال", "resource_type": "collect", "side": "front", "depo_tp": "DEPO"},
        {"name": "dudez5", "teleporter": "DUDEZPAIR003", "resource_type": "element", "side": "right"}])"));
    // Checked before grabbing, so a wrong window size stops the test before a picture is saved.
    ASSERT_EQ(window->size(), QSize(1360, 870));
    b.show_page("dudez");
    // Lets the slide-in finish, otherwise the picture would catch the page part of the way through
    // it.
    settle();
    const QImage image = window->grab().toImage();
    EXPECT_EQ(image.size(), QSize(1360, 870));
    launcher_test::save_shot(image, "station_pages_dudez_rooms");
}

}  // namespace
