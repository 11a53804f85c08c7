// The station lists' rules without a display: the Y-TRAP record's repair, the room grouping
// and numbering, the pego delays, rows and the record a row acts on.
#include <gtest/gtest.h>

#include "pages/station_rules.hpp"

namespace {

using common::json;
namespace rules = launcher::station_rules;

// The expected row is parsed from text, so its zeros are JSON integers, the same kind a station
// file read from disk holds.
json filler() { return json::parse("[0, 0, false]"); }

TEST(YTrapRecord, ANameOnlyRecordGainsTheKeysInOrderAfterIt) {
    // A record with nothing but a name is the smallest one a user's file can hold. The keys are
    // collected in iteration order because the JSON type keeps insertion order, so this comparison
    // fails both on a missing key and on one added at another place.
    json entry = json::parse(R"({"name": "trap001"})");
    rules::normalize_y_trap_entry(entry);
    std::vector<std::string> keys;
    for (const auto& item : entry.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "dudez_station", "dudez_side", "crop_right", "crop_front", "crop_left"}));
    EXPECT_EQ(entry["dudez_station"], "");
    EXPECT_EQ(entry["dudez_side"], "right");
    for (const char* group : {"crop_right", "crop_front", "crop_left"}) {
        ASSERT_EQ(entry[group].size(), 8u);
        for (const auto& row : entry[group]) {
            EXPECT_EQ(row, filler());
            // The JSON library's == converts between number kinds, so a row of 0.0 would still
            // equal filler(). This check is what tells an integer zero from a floating one, which
            // would be written back to the file as 0.0.
            EXPECT_TRUE(row[0].is_number_integer());  // integer zeros, as the file had them
        }
    }
}

TEST(YTrapRecord, GroupsAreCutAndPaddedToEightAndRowsKeptAsTheyAre) {
    // Rows carry their own index, so the cut can be seen: of rows 0 to 10 the first eight stay,
    // and index 7 must then be [7, -7, true]. The three-row group tests the other direction, with
    // a float, a short row and an overlong row that must come through as they are and fillers from
    // index 3 on.
    json rows11 = json::array(), rows3 = json::array();
    for (int i = 0; i < 11; ++i) rows11.push_back(json::array({i, -i, true}));
    rows3 = json::parse("[[1.5, 2, true], [7, 8], [1, 2, false, \"x\"]]");
    // The record starts with an unknown key and has no dudez_station. The unknown key must stay
    // first, and a group that is null counts as absent and becomes eight filler rows, unlike a
    // group of some other kind such as text, which is left alone.
    json entry = json::object({{"note", "kept"}, {"name", "a"}, {"dudez_side", "Right"}, {"crop_right", rows11},
                               {"crop_front", rows3}, {"crop_left", nullptr}});
    rules::normalize_y_trap_entry(entry);
    EXPECT_EQ(entry.begin().key(), "note");
    EXPECT_EQ(entry["dudez_side"], "Right");  // an odd side is not converted
    ASSERT_EQ(entry["crop_right"].size(), 8u);
    EXPECT_EQ(entry["crop_right"][7], json::parse("[7, -7, true]"));
    ASSERT_EQ(entry["crop_front"].size(), 8u);
    EXPECT_EQ(entry["crop_front"][1], json::parse("[7, 8]"));  // a 2-value row stays two
    EXPECT_EQ(entry["crop_front"][2].size(), 4u);
    EXPECT_EQ(entry["crop_front"][3], filler());
    EXPECT_EQ(entry["crop_left"], rules::empty_y_trap_group());
    // Normalising runs on records that may have been normalised before, so a second pass must
    // change nothing. Comparing the dumps also catches a number that turned from 0 into 0.0, which
    // == on the values would let through.
    const json once = entry;
    rules::normalize_y_trap_entry(entry);
    EXPECT_EQ(entry.dump(), once.dump());  // twice equals once
}

TEST(YTrapRecord, EmptyGroupsAreRowsOfTheirOwn) {
    json a = rules::empty_y_trap_group();
    const json b = rules::empty_y_trap_group();
    // Writing into one row shows whether rows or groups share storage: if they did, the 5 would
    // turn up in a[1] or in b[0], and editing one crop point in the launcher would move others.
    a[0][0] = 5;
    EXPECT_EQ(a[1], filler());
    EXPECT_EQ(b[0], filler());
}

TEST(YTrapRecord, DefaultNamesCountTheStations) {
    // The argument is the number of stations already there, so the name is one higher: 0 gives
    // trap001 and 41 gives trap042. Three digits are a minimum width and not a limit, so 999 gives
    // trap1000 and is not cut.
    EXPECT_EQ(rules::default_trap_name(0), "trap001");
    EXPECT_EQ(rules::default_trap_name(41), "trap042");
    EXPECT_EQ(rules::default_trap_name(999), "trap1000");
}

TEST(YTrapRecord, NewStationsCopyTheFirstRecordsPointsElseTheDefaults) {
    // With no earlier station to copy from, the crop points are the built-in defaults. The name
    // and the station lose their outer blanks, and the Arabic side label is turned into the word
    // the file stores.
    const json fresh = rules::new_y_trap_station("  trapA ", " DUDEZPAIR001 ", "يسار", json::array());
    EXPECT_EQ(fresh["name"], "trapA");
    EXPECT_EQ(fresh["dudez_station"], "DUDEZPAIR001");
    EXPECT_EQ(fresh["dudez_side"], "left");
    EXPECT_EQ(fresh["crop_front"][4], json::parse("[-87.34, 18.96, true]"));
    EXPECT_EQ(fresh["crop_left"][3], json::parse("[-179.0, -1.75, true]"));

    // The first record now differs from the defaults in two ways, so the copy shows its source:
    // the changed point [10, 20, false] must come over, and the erased group must come out as
    // fillers and not as the default points. A copy is therefore taken from the first record as a
    // whole, without mixing in defaults group by group.
    json first = fresh;
    first["crop_right"][0] = json::parse("[10, 20, false]");
    first.erase("crop_left");
    const json copied = rules::new_y_trap_station("b", "", "يمين", json::array({first}));
    EXPECT_EQ(copied["dudez_side"], "right");
    EXPECT_EQ(copied["crop_right"][0], json::parse("[10, 20, false]"));
    EXPECT_EQ(copied["crop_left"], rules::empty_y_trap_group());  // a group the first lacks
}

TEST(YTrapRecord, SideLabels) {
    // The two directions fall back differently. Reading a record, just the exact lower-case "left"
    // gives the left label, so a missing side and "LEFT" both show as right. Reading a label, just
    // the right label gives "right", and other text gives "left".
    EXPECT_EQ(rules::side_label_of(json::object()), "يمين");
    EXPECT_EQ(rules::side_label_of(json::parse(R"({"dudez_side": "left"})")), "يسار");
    EXPECT_EQ(rules::side_label_of(json::parse(R"({"dudez_side": "LEFT"})")), "يمين");
    EXPECT_EQ(rules::side_of_label("يمين"), "right");
    EXPECT_EQ(rules::side_of_label("anything"), "left");
}

TEST(YTrapRecord, HandEditedStationsAreNotShowable) {
    json good = json::parse(R"({"name": "a"})");
    rules::normalize_y_trap_entry(good);
    EXPECT_TRUE(rules::showable_y_trap_entry(good));
    // Normalising repairs missing and null groups but keeps one that is text, so the user's data
    // is not overwritten. The showable check then has to refuse it, as it does a single row whose
    // first value is text and an entry that is no object.
    json text_group = json::parse(R"({"name": "a", "crop_front": "rows"})");
    rules::normalize_y_trap_entry(text_group);
    EXPECT_EQ(text_group["crop_front"], "rows");  // left for the card to report
    EXPECT_FALSE(rules::showable_y_trap_entry(text_group));
    json text_row = good;
    text_row["crop_left"][2] = json::parse(R"(["a", 1, true])");
    EXPECT_FALSE(rules::showable_y_trap_entry(text_row));
    EXPECT_FALSE(rules::showable_y_trap_entry(json("x")));
}

TEST(StationLists, OnlyListsOfRecordsPassTheShapeCheck) {
    EXPECT_NO_THROW(rules::check_record_list(json::array(), "f"));
    EXPECT_THROW(rules::check_record_list(json::object(), "f"), rules::shape_error);
    // One item that is not an object is enough to refuse the whole list. An empty list is valid,
    // since it is what a user with no stations has.
    EXPECT_THROW(rules::check_record_list(json::parse(R"([{}, 3])"), "f"), rules::shape_error);
}

// Builds a station list from names alone, all with the teleporter "T". Each inner pair starts with
// a string, so the JSON library reads the braces as an object and not as an array of arrays.
json named(const std::vector<std::string>& names) {
    json list = json::array();
    for (const auto& name : names) list.push_back({{"name", name}, {"teleporter", "T"}});
    return list;
}

TEST(DudezRooms, NumbersFollowTheLargestInUse) {
    struct row {
        std::vector<std::string> names;
        long long next;
    };
    // The next number is the largest in use plus one, so the gap between 4 and 9 is not filled:
    // the answer is 10. "dudez010" counts as 10 and gives 11 without padding. In the last row just
    // "dudez2" has the exact form of the lower-case word followed by digits, so the answer is 3
    // and not 8 or 10.
    const std::vector<row> table{
        {{}, 1},
        {{"dudez1", "dudez2", "dudez3", "dudez4", "dudez9"}, 10},
        {{"dudez010"}, 11},
        {{"dudez7a", "Dudez9", "dudez", "dudez-3", "dudez 4", "dudez2"}, 3},
    };
    for (const auto& r : table) EXPECT_EQ(rules::next_dudez_number(named(r.names)), r.next);
    // Adding a room appends two records, the right side first, with consecutive numbers. The blank
    // berry station is replaced by a default name, while the dump also fixes the order of the keys
    // in the file.
    const json added = rules::add_dudez_room(named({"dudez010"}), "P", "");
    EXPECT_EQ(added[1].dump(), R"({"name":"dudez11","teleporter":"P","resource_type":"element","side":"right","berry_station":"DUDEZBERRYSTATION"})");
    EXPECT_EQ(added[2]["name"], "dudez12");
    EXPECT_EQ(added[2]["side"], "left");
    const json first = rules::add_dudez_room(json::array(), "  ", "B");
    EXPECT_EQ(first[0]["name"], "dudez1");
    EXPECT_EQ(first[1]["name"], "dudez2");
    EXPECT_EQ(first[0]["teleporter"], "  ");  // as typed
}

TEST(DudezRooms, RoomsGroupByExactTeleporterAndKeepTheirNumbers) {
    // Teleporters are compared letter by letter: "A", "a" and "A " are three rooms, and the record
    // without a teleporter forms a fourth under the empty name. Rooms come in order of first
    // appearance, so "C" is the fifth. Room "A" holds positions 0 and 3, but its rows show 3 first
    // because that record is the right side.
    const json list = json::parse(R"([
        {"name": "dudez1", "teleporter": "A", "side": "left"},
        {"name": "dudez2", "teleporter": "a", "side": "right"},
        {"name": "dudez3", "teleporter": "A ", "side": "right"},
        {"name": "dudez4", "teleporter": "A", "side": "right"},
        {"name": "x"},
        {"name": "dudez5", "teleporter": "C", "delay": 1800, "resource_type": "element"}])");
    const auto rooms = rules::dudez_rooms(list);
    ASSERT_EQ(rooms.size(), 5u);
    EXPECT_EQ(rooms[0].positions, (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(rooms[1].teleporter, "a");
    EXPECT_EQ(rooms[2].teleporter, "A ");
    EXPECT_EQ(rooms[3].teleporter, "");
    EXPECT_EQ(rules::room_rows(list, rooms[0]), (std::vector<std::size_t>{3, 0}));
    std::vector<int> shown;
    for (const auto& room : rules::dudez_rooms(list)) {
        // search_query trims and lowers what was typed, and room_matches gets its result. The
        // number collected must be the room's own: were the rooms numbered after filtering, the
        // one match would be 1 and not 5.
        if (rules::room_matches(list, room, rules::search_query("  ELEMENT "))) shown.push_back(room.number);
    }
    EXPECT_EQ(shown, std::vector<int>{5});
    EXPECT_TRUE(rules::room_matches(list, rooms[4], "180"));  // a number as its text
    EXPECT_FALSE(rules::room_matches(list, rooms[4], "delay"));  // keys are not searched
    EXPECT_TRUE(rules::room_matches(list, rooms[4], rules::search_query("   ")));
}

TEST(DudezRooms, EditAndDeleteActOnEveryRecordOfTheRoom) {
    // The two records of room "A" differ on purpose. The second has no berry_station, so the edit
    // must append that key at its end, and its depo_tp and name must survive. Records outside the
    // room stay equal to what they were.
    const json list = json::parse(R"([
        {"name": "dudez1", "teleporter": "A", "side": "right", "berry_station": "B"},
        {"name": "dudez9", "teleporter": "A", "resource_type": "collection", "depo_tp": "D"},
        {"name": "dudez3", "teleporter": "C"},
        {"name": "loose"}])");
    EXPECT_EQ(rules::room_berry_station(list, "A"), "B");
    EXPECT_EQ(rules::room_berry_station(list, "C"), "");
    const auto edited = rules::edit_dudez_room(list, "A", "AA", "");
    ASSERT_TRUE(edited);
    EXPECT_EQ((*edited)[1].dump(), R"({"name":"dudez9","teleporter":"AA","resource_type":"collection","depo_tp":"D","berry_station":""})");
    EXPECT_EQ((*edited)[0]["berry_station"], "");
    EXPECT_EQ((*edited)[2], list[2]);
    // No record with this teleporter gives an empty optional and not an unchanged list, so the
    // caller can tell that nothing was edited. The empty name is a valid room: it stands for the
    // records that have no teleporter, here the last one.
    EXPECT_FALSE(rules::edit_dudez_room(list, "Z", "A", "B"));
    const auto loose = rules::edit_dudez_room(list, "", "L", "B");
    EXPECT_EQ((*loose)[3].dump(), R"({"name":"loose","teleporter":"L","berry_station":"B"})");
    const json deleted = rules::delete_dudez_room(list, "A");
    EXPECT_EQ(deleted, json::array({list[2], list[3]}));
    EXPECT_EQ(rules::delete_dudez_room(list, "nothing"), list);
}

TEST(PegoStations, DelaysAreWholeSecondsOfOneOrMore) {
    struct row {
        const char* text;
        std::optional<std::int64_t> seconds;
        const char* toast;
    };
    // Accepted are blanks around the number, Arabic-Indic digits, an underscore between digits and
    // a plus sign. A decimal point or a hexadecimal form is refused even where the value would be
    // whole, as in "1800.0". Zero and negative numbers are read as numbers first, so they get the
    // other message.
    const std::vector<row> table{
        {" 900 ", 900, ""},       {"١٨٠٠", 1800, ""},
        {"1_800", 1800, ""},      {"+60", 60, ""},
        {"900.5", {}, rules::DELAY_NOT_NUMBER}, {"1800.0", {}, rules::DELAY_NOT_NUMBER},
        {"", {}, rules::DELAY_NOT_NUMBER},      {"0x10", {}, rules::DELAY_NOT_NUMBER},
        {"0", {}, rules::DELAY_BELOW_ONE},      {"-60", {}, rules::DELAY_BELOW_ONE},
    };
    for (const auto& r : table) {
        const auto read = rules::read_pego_delay(r.text);
        EXPECT_EQ(read.seconds, r.seconds) << r.text;
        EXPECT_EQ(read.toast, r.toast) << r.text;
    }
}

TEST(PegoStations, TheSearchLooksInEveryCell) {
    // Delays appear both as a number and as text, and one record has no teleporter. "PEGO"
    // therefore finds the first by its name and the third by its teleporter, and "180" finds the
    // first through the text of its delay. A missing cell shows as an empty string.
    const json list = json::parse(R"([{"name": "pego3", "teleporter": "X", "delay": 1800},
        {"name": "b", "delay": 600}, {"name": "c", "teleporter": "PegoC", "delay": "90"}])");
    const auto names = [&](const std::string& typed) {
        std::vector<std::string> out;
        for (const auto& row : rules::pego_rows(list, rules::search_query(typed))) out.push_back(row.name);
        return out;
    };
    EXPECT_EQ(names("PEGO"), (std::vector<std::string>{"pego3", "c"}));
    EXPECT_EQ(names("180"), (std::vector<std::string>{"pego3"}));
    EXPECT_EQ(names("  "), (std::vector<std::string>{"pego3", "b", "c"}));
    EXPECT_EQ(rules::pego_rows(list, "")[1].teleporter, "");
    EXPECT_EQ(rules::pego_rows(list, "")[0].delay, "1800");
}

TEST(PegoStations, EachRowActsOnItsOwnRecord) {
    // Both records share a name and a delay, so looking the row up by name would change the first
    // one. The edit through rows[1] must touch the second alone and keep its extra key "note".
    const json list = json::parse(R"([{"name": "pego3", "teleporter": "X", "delay": 1800},
        {"name": "pego3", "teleporter": "Y", "delay": 1800, "note": 1}])");
    const auto rows = rules::pego_rows(list, "");
    const json second = rules::edit_pego(list, rows[1], "Z", 900);
    EXPECT_EQ(second[0], list[0]);
    EXPECT_EQ(second[1].dump(), R"({"name":"pego3","teleporter":"Z","delay":900,"note":1})");
    const json deleted = rules::delete_pego(list, rows[1]);
    EXPECT_EQ(deleted, json::array({list[0]}));

    // The file changed since the rows were made: the first record of the name.
    json moved = list;
    // After the erase the record behind rows[0] is gone and one namesake is left, which takes the
    // edit. With no record of that name the list comes back unchanged. A teleporter that equals
    // the name does not count as a match, so the delete keeps its one record.
    moved.erase(moved.begin());
    EXPECT_EQ(rules::edit_pego(moved, rows[0], "Q", 5)[0]["teleporter"], "Q");
    EXPECT_EQ(rules::edit_pego(json::array(), rows[0], "Q", 5), json::array());
    EXPECT_EQ(rules::delete_pego(json::parse(R"([{"teleporter": "pego3"}])"), rows[0]).size(), 1u);

    const json no_teleporter = json::parse(R"([{"name": "p", "delay": 5}])");
    // A record without a teleporter gains the key when it is edited, after its existing keys and
    // even when the value is empty. A record made by add_pego has the teleporter before the delay.
    EXPECT_EQ(rules::edit_pego(no_teleporter, rules::pego_rows(no_teleporter, "")[0], "", 5)[0].dump(),
              R"({"name":"p","delay":5,"teleporter":""})");
    EXPECT_EQ(rules::add_pego(json::array(), "pego3", 1800)[0].dump(), R"({"name":"pego3","teleporter":"pego3","delay":1800})");
}

}  // namespace
