// The angle pages' rules, without a display: the ccc parse, the two-decimal form, the
// readers' error, the loaders of the deposit and polymer angle files and the merges.
#include <gtest/gtest.h>

#include "pages/angle_rules.hpp"

namespace launcher::angle_rules {
namespace {

// An empty expected value means the text must be rejected as a whole, not read in part.
struct ccc_case {
    const char* text;
    std::optional<angle_pair> expected;
};

// The pair is the last two numbers of the text, so "10 20 30 -45.5 12" gives yaw -45.5 and pitch
// 12. Spaces, tabs and newlines all separate. One part that is not a plain finite number spoils
// the text: a decimal comma, nan, inf, or 1e400, which overflows a double.
TEST(AngleRules, ParseCccNumbers) {
    const ccc_case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12.5", std::nullopt},
        {"12.5 3", angle_pair{12.5, 3.0}},
        {"10 20 30 -45.5 12", angle_pair{-45.5, 12.0}},
        {"x 1 2", std::nullopt},
        {"1,5 2,5", std::nullopt},
        {"1\t2\n", angle_pair{1.0, 2.0}},
        {"1e1 2", angle_pair{10.0, 2.0}},
        {"nan 1", std::nullopt},
        {"inf 2", std::nullopt},
        {"1e400 2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_ccc_numbers(c.text), c.expected) << '"' << c.text << '"';
}

// Rounding works on the stored double, not on the decimal as typed. 2.675 is held slightly below
// its half and gives 2.67, while 12.345 is held slightly above and gives 12.35. Rounding the
// decimal text half up would give 2.68 for the first.
TEST(AngleRules, TwoDecimalsOfTheBinaryValue) {
    EXPECT_EQ(angle_text(12.5, -3), "12.50 -3.00");
    EXPECT_EQ(angle_text(0, 0), "0.00 0.00");
    EXPECT_EQ(fixed2(2.675), "2.67");
    EXPECT_EQ(fixed2(12.345), "12.35");
    EXPECT_EQ(angle_text(-9.05, 3.17), "-9.05 3.17");
}

// An empty result means "leave the text as it is". Two numbers are already a pair and stay
// unformatted; "1 2 x" has three parts, but one of them is no number.
TEST(AngleRules, NormaliserRewritesOnlyThreeOrMoreNumbers) {
    for (const char* typed : {"1", "1 ", "1 2", "12 3", "", "a b c", "1 2 x"}) {
        EXPECT_EQ(normalized_angle(typed), std::nullopt) << typed;
    }
    // The first three of the five numbers are dropped, and the remaining two are rounded: -45.678
    // becomes -45.68.
    EXPECT_EQ(normalized_angle("100.1 200.2 300.3 -45.678 12.3"), "-45.68 12.30");
    EXPECT_EQ(normalized_angle("1 2 3"), "2.00 3.00");
    // Its own rewrite is stable: a second pass finds two parts.
    EXPECT_EQ(normalized_angle("2.00 3.00"), std::nullopt);
}

// The text must still parse as a pair, so a lone "12.345" is not even rounded. With five numbers
// the yaw is the fourth, the one before the last: 44.567 gives 44.57.
TEST(AngleRules, YawOnlyKeepsTheYaw) {
    EXPECT_EQ(yaw_only("12"), std::nullopt);
    EXPECT_EQ(yaw_only("12.345"), std::nullopt);
    EXPECT_EQ(yaw_only("12 3"), "12.00");
    EXPECT_EQ(yaw_only("1 2 3 44.567 5"), "44.57");
    EXPECT_EQ(yaw_only("abc def"), std::nullopt);
}

TEST(AngleRules, ReadersFailWithTheQuotedText) {
    // Turns the outcome of a call into text, so that one comparison covers both the type and the
    // wording. Only invalid_value is caught; another exception would escape and fail the test, and
    // a call that does not throw shows up as "no error".
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const invalid_value& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { read_angle_text("5"); }), "not a valid yaw/pitch pair: '5'");
    EXPECT_EQ(message([] { read_angle_text(""); }), "not a valid yaw/pitch pair: ''");
    EXPECT_EQ(read_angle_text("12 3"), (angle_pair{12.0, 3.0}));
    // Blank text is a valid "no angle" here, whereas read_angle_text throws on an empty string.
    EXPECT_EQ(parse_optional_angle_pair("   "), std::nullopt);
    EXPECT_EQ(parse_optional_angle_pair("  7 8  "), (angle_pair{7.0, 8.0}));
    // The message quotes the trimmed text, '7', without the spaces that were typed.
    EXPECT_EQ(message([] { parse_optional_angle_pair("  7  "); }), "not a valid yaw/pitch pair: '7'");
    // One handler for both kinds of field.
    EXPECT_THROW(read_number_field("abc"), std::invalid_argument);
    // Whole fields are judged by their form and not by their value: "3.0" is refused although it
    // equals 3. Spaces around the digits are allowed.
    EXPECT_THROW(read_whole_field("3.0"), std::invalid_argument);
    EXPECT_EQ(read_whole_field(" 4 "), 4);
    EXPECT_THROW(read_number_field("nan"), invalid_value);
}

// Stored values win, unknown keys survive, and both stacks come out at a fixed length: three rows
// on the right, four at the rear.
TEST(AngleRules, DepositLoaderDefaultsCutsAndPads) {
    // Content that is not an object counts as an empty file and gives the seven default entries
    // instead of an error.
    for (const json& content : {json(), json::object(), json::array(), json(5)}) {
        const json data = load_deposit_angles(content);
        EXPECT_EQ(data["grinder_deposit"], json::parse("[91.84, -6.5]"));
        EXPECT_EQ(data["dudez_seed_dedi"], json::parse("[93.98, 3.33]"));
        EXPECT_EQ(data["right_dedi_stack"].size(), 3u);
        EXPECT_EQ(data["rear_dedi_stack"][3], json::parse("[57.5, 42.75, false]"));
        EXPECT_EQ(data.size(), 7u);
    }
    json content = json::parse(R"({"extra": 1, "dudez_face_right": [1.5, 2.5],
        "right_dedi_stack": [[1,1,true],[2,2,false],[3,3,false],[4,4,false],[5,5,false]],
        "rear_dedi_stack": [[9, 9, true]]})");
    const json data = load_deposit_angles(content);
    EXPECT_EQ(data["extra"], 1);
    EXPECT_EQ(data["dudez_face_right"], json::parse("[1.5, 2.5]"));
    EXPECT_EQ(data["right_dedi_stack"], json::parse("[[1,1,true],[2,2,false],[3,3,false]]"));
    // Padding goes by position. The one stored row replaces default row 0, and rows 1 to 3 come
    // from the defaults at those same indexes, so the defaults are not shifted down.
    EXPECT_EQ(data["rear_dedi_stack"], json::parse("[[9,9,true],[57.5,10.9,false],[130.0,42.75,false],[57.5,42.75,false]]"));
    // A stored null, false or empty list counts as no stack at all and brings back the default
    // rows.
    for (const char* stored : {"null", "false", "[]"}) {
        const json d = load_deposit_angles(json::parse(std::string(R"({"right_dedi_stack": )") + stored + "}"));
        EXPECT_EQ(d["right_dedi_stack"][0], json::parse("[12.5, 21.8, false]")) << stored;
    }
}

// Keys already in the file keep their place and the missing ones are appended in a fixed order, so
// a save does not reshuffle the file. This relies on json keeping insertion order.
TEST(AngleRules, DepositMergeKeepsPlacesAndWritesReals) {
    deposit_values v{{130, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9},
                     stack_json({{5, 6, true}}), stack_json({})};
    const json merged = merge_deposit_angles(json::parse(R"({"grinder_collect": 0, "extra": "x"})"), v);
    EXPECT_EQ(merged.begin().key(), "grinder_collect");
    EXPECT_EQ(merged["extra"], "x");
    // Compared as text because json equality treats 130 and 130.0 as the same number; only the
    // formatted form shows that a real was written.
    EXPECT_EQ(common::format_json(merged["dudez_face_right"], "\n"), "[\n    130.0,\n    1.0\n]");
    EXPECT_EQ(merged["right_dedi_stack"], json::parse("[[5.0, 6.0, true]]"));
    // An empty stack is written as an empty list, not left out.
    EXPECT_EQ(merged["rear_dedi_stack"], json::array());
    // An array cannot hold the keys, so the merge starts from an empty object, which also exposes
    // the full order of appended keys.
    const json fresh = merge_deposit_angles(json::array(), v);
    std::vector<std::string> keys;
    for (auto it = fresh.begin(); it != fresh.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"dudez_face_right", "dudez_face_left", "dudez_seed_dedi", "grinder_deposit",
                                              "grinder_collect", "right_dedi_stack", "rear_dedi_stack"}));
}

// Covers both directions: reading one yaw out of the station records for display, and writing one
// yaw back to each named station.
TEST(AngleRules, SharedPegoYaw) {
    const json pego = json::parse(R"([{"teleporter": "pego1"}, {"teleporter": "pego2"}, {"teleporter": "pego1"}, {"x": 1}, 7])");
    // Names are unique and in order of first appearance; entries without a teleporter, or that are
    // not objects, are skipped.
    const auto names = station_names(pego);
    ASSERT_EQ(names, (std::vector<std::string>{"pego1", "pego2"}));
    // Gives the common yaw as text, or an empty string when the stations disagree or there is
    // nothing to show.
    const auto shown = [&](const char* stations) { return shared_angle_text(json::parse(stations), names); };
    EXPECT_EQ(shown(R"([{"name": "pego1", "yaw": 12.5}, {"name": "pego2", "yaw": 12.5}])"), "12.50");
    EXPECT_EQ(shown(R"([{"name": "pego1", "yaw": 12.5}, {"name": "pego2", "yaw": 13}])"), "");
    // pego2 has no record here and does not count as a disagreement.
    EXPECT_EQ(shown(R"([{"name": "pego1", "yaw": 12.5}])"), "12.50");
    EXPECT_EQ(shown(R"([])"), "");
    EXPECT_EQ(shown(R"([{"name": "pego1", "yaw": 12}, {"name": "pego2", "yaw": 12.0}])"), "12.00");
    // A yaw that is not a number empties the result, even though the other station has a usable
    // 12.0.
    EXPECT_EQ(shown(R"([{"name": "pego1", "yaw": "x"}, {"name": "pego2", "yaw": 12.0}])"), "");
    // The first record of a name is the one the engine takes, so it is the one shown.
    EXPECT_EQ(shown(R"([{"name": "pego1", "yaw": 1}, {"name": "pego1", "yaw": 2}])"), "1.00");

    // Records outside the name list stay untouched. A named record keeps its place and its other
    // keys but has its pitch reset to 0, and a name without a record is appended with zero
    // coordinates. The yaw is stored unrounded, 90.123, and only the display cuts it to 90.12.
    const json written = apply_shared_angle(
        json::parse(R"([{"name": "render", "yaw": 1}, {"name": "pego1", "yaw": 3, "pitch": 5, "side": "left"}])"), names, 90.123);
    EXPECT_EQ(written, json::parse(R"([{"name": "render", "yaw": 1},
        {"name": "pego1", "yaw": 90.123, "pitch": 0, "side": "left"},
        {"name": "pego2", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 90.123, "pitch": 0}])"));
    // A text search, since equality would also accept 0.0; the comma after the 0 proves that an
    // integer was written.
    EXPECT_EQ(common::format_json(written[2], "\n").find("\"xpos\": 0,") != std::string::npos, true);
    EXPECT_EQ(shared_angle_text(written, names), "90.12");
    // Writing reaches every duplicate of a name, although display reads just the first.
    const json twice = apply_shared_angle(json::parse(R"([{"name": "pego1", "yaw": 1}, {"name": "pego1", "yaw": 2}])"),
                                          {"pego1"}, 7.5);
    EXPECT_EQ(twice[0]["yaw"], 7.5);
    EXPECT_EQ(twice[1]["yaw"], 7.5);
    EXPECT_EQ(apply_shared_angle(json::object(), {}, 1), json::array());
}

// A record must match on both position and id. Position is needed because two groups share the id
// "deposit"; the id check stops angles from landing in a group that changed after it was shown.
TEST(AngleRules, DedisMergeByPositionAndId) {
    const json dedis = json::parse(R"([
        {"dediID": "deposit", "dediBoxes": [{"resource": "a", "active": true, "location": {"yaw": 1, "pitch": 1}},
                                            {"resource": "b"}, {"resource": "c", "location": {"yaw": 3, "pitch": 3}}]},
        {"dediID": "deposit", "dediBoxes": [{"resource": "d"}]},
        {"dediBoxes": [{"resource": "e"}]},
        {"dediID": "other", "dediBoxes": [{"resource": "f"}]}])");
    // Each record holds the group's position, its id, the box angles and the box resources. An
    // absent id matches a group without dediID, as in the third record; the fourth has the right
    // position but a different id.
    std::vector<front_dedi_record> shown{
        {0, json("deposit"), {{10, 11}, {20, 21}}, {"A", ""}},
        {1, json("deposit"), {{30, 31}}, {"D"}},
        {2, std::nullopt, {{40, 41}}, {"E"}},
        {3, json("renamed"), {{50, 51}}, {"F"}},
    };
    const json merged = merge_dedis(dedis, shown);
    EXPECT_EQ(merged[0]["dediBoxes"][0], json::parse(R"({"resource": "A", "active": true, "location": {"yaw": 10.0, "pitch": 11.0}})"));
    // A blank resource is written over the old "b" and not taken as "no change". The missing
    // location is created.
    EXPECT_EQ(merged[0]["dediBoxes"][1], json::parse(R"({"resource": "", "location": {"yaw": 20.0, "pitch": 21.0}})"));
    // Only two boxes were shown, so the third keeps its stored content.
    EXPECT_EQ(merged[0]["dediBoxes"][2], dedis[0]["dediBoxes"][2]);
    EXPECT_EQ(merged[1]["dediBoxes"][0]["resource"], "D");
    EXPECT_EQ(merged[2]["dediBoxes"][0]["resource"], "E");
    EXPECT_EQ(merged[3], dedis[3]);
    // Records never create groups: without stored dedis the result is an empty list.
    EXPECT_EQ(merge_dedis(json(), shown), json::array());
}

// The expected values follow 2 * station - yaw, wrapped into -180 up to but not including 180,
// then rounded to two decimals. For 120 at -90 that is -300, which wraps to 60. Rounding comes
// last, so -179.996 mirrors to 179.996 and ends as 180.0, not -180.0.
TEST(AngleRules, MirrorYaw) {
    const struct { double yaw, station, expected; } cases[] = {
        {178.57, 0, -178.57}, {120, -90, 60.0}, {-170, 10, -170.0}, {-180, 0, -180.0}, {-179.996, 0, 180.0}, {178.57, 90, 1.43},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(mirror_yaw(c.yaw, c.station), c.expected) << c.yaw << " at " << c.station;
}

TEST(AngleRules, PolymerLoaderDefaultsAndFallbacks) {
    json dedis = json::array();
    json grind = json::parse(R"({"dediID": "grindables", "dediBoxes": []})");
    // Each box's yaw equals its index, so a row in the result tells which box it came from. Eight
    // boxes are more than the six rows of the shard stack, which tests the cut as well.
    for (int i = 0; i < 8; ++i) grind["dediBoxes"].push_back({{"location", {{"yaw", i}, {"pitch", 1}}}, {"crouched", i == 0}});
    dedis.push_back(json::parse(R"({"dediID": "deposit", "dediBoxes": [{"location": {"yaw": 9, "pitch": 9}}]})"));
    dedis.push_back(json::parse(R"({"dediID": "deposit", "dediBoxes": [{"crouched": true}, {"location": {"yaw": 5, "pitch": 6}}]})"));
    dedis.push_back(grind);
    int reads = 0;
    // Counts its calls, so the test can tell when the loader consults the dedis and when the
    // stored stacks suffice.
    const auto read = [&] { ++reads; return dedis; };

    for (const json& content : {json(), json::array()}) {
        reads = 0;
        const json data = load_polymer_angles(content, read, json(90));
        std::vector<std::string> keys;
        for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"megalab", "megalab_left", "lab_dedi_stack", "polymer_dedi_stack",
                                                  "tek_ceiling_dedi_stack", "replicator_rear_dedi_stack", "shard_dedi_stack"}));
        EXPECT_EQ(data["megalab"], json::parse("[178.57, -17.09]"));
        // With no stored left angle, the default megalab yaw is mirrored about the station yaw: 2
        // * 90 - 178.57 = 1.43. The pitch is kept.
        EXPECT_EQ(data["megalab_left"], json::parse("[1.43, -17.09]"));
        EXPECT_EQ(data["polymer_dedi_stack"], json::parse("[[0,0,false],[0,0,false],[0,0,false]]"));
        EXPECT_EQ(data["replicator_rear_dedi_stack"].size(), 4u);
        // The later "deposit" group wins; a box without location gives [0, 0, crouched].
        EXPECT_EQ(data["lab_dedi_stack"][0], json::parse("[0, 0, true]"));
        EXPECT_EQ(data["lab_dedi_stack"][1], json::parse("[5, 6, false]"));
        EXPECT_EQ(data["lab_dedi_stack"][5], json::parse("[0, 0, false]"));
        EXPECT_EQ(data["shard_dedi_stack"].size(), 6u);
        EXPECT_EQ(data["shard_dedi_stack"][0], json::parse("[0, 1, true]"));
        EXPECT_EQ(data["shard_dedi_stack"][5], json::parse("[5, 1, false]"));
        // Both the lab and the shard stack had to fall back here; compare the zero reads below,
        // where each has a usable stored row.
        EXPECT_EQ(reads, 2);
    }

    // Loads with station yaw 0 and restarts the count, so a later check of reads concerns the
    // latest load only.
    const auto loaded = [&](const char* text) {
        reads = 0;
        return load_polymer_angles(json::parse(text), read, json(0));
    };
    EXPECT_EQ(loaded(R"({"megalab_left": [0, 5]})")["megalab_left"], json::parse("[0, 5]"));
    // [0, 0] means "not set" and gives way to the mirrored megalab angle, while a single zero, as
    // in [0, 5], is a real value. A list with fewer than two numbers falls back too, and a third
    // number is dropped.
    EXPECT_EQ(loaded(R"({"megalab_left": [0, 0]})")["megalab_left"], json::parse("[-178.57, -17.09]"));
    EXPECT_EQ(loaded(R"({"megalab_left": [12.3]})")["megalab_left"], json::parse("[-178.57, -17.09]"));
    EXPECT_EQ(loaded(R"({"megalab_left": [12.3, 4.5, 9]})")["megalab_left"], json::parse("[12.3, 4.5]"));
    EXPECT_EQ(loaded(R"({"megalab": [120, 3, 7], "megalab_left": 0})")["megalab"], json::parse("[120, 3]"));
    EXPECT_EQ(loaded(R"({"polymer_dedi_stack": [[1,1,true],[2,2,false],[3,3,false],[4,4,false],[5,5,false]]})")["polymer_dedi_stack"],
              json::parse("[[1,1,true],[2,2,false],[3,3,false]]"));
    EXPECT_EQ(loaded(R"({"polymer_dedi_stack": [[1,1,true]]})")["polymer_dedi_stack"],
              json::parse("[[1,1,true],[0,0,false],[0,0,false]]"));
    // One row with a nonzero angle makes a stack count as stored. The rest is then padded with
    // zero rows, not with box angles, and the dedis are not read.
    const json shard = loaded(R"({"shard_dedi_stack": [[0, 1, true]], "lab_dedi_stack": [[1, 0, false]]})");
    EXPECT_EQ(shard["shard_dedi_stack"], json::parse("[[0,1,true],[0,0,false],[0,0,false],[0,0,false],[0,0,false],[0,0,false]]"));
    EXPECT_EQ(reads, 0);
    // Rows that are all zero count as unset, so the boxes fill the stack and row 5 shows box 5.
    EXPECT_EQ(loaded(R"({"shard_dedi_stack": [[0,0,false],[0,0,false]]})")["shard_dedi_stack"][5], json::parse("[5, 1, false]"));
    EXPECT_EQ(loaded(R"({"lab_dedi_stack": [[5]]})")["lab_dedi_stack"][1], json::parse("[5, 6, false]"));
    // Unlike megalab_left, a megalab list that is too short is an error, as is a station yaw that
    // is not a number when the left angle has to be derived.
    EXPECT_THROW(load_polymer_angles(json::parse(R"({"megalab": [1]})"), read, json(0)), invalid_value);
    EXPECT_THROW(load_polymer_angles(json::object(), read, json("x")), invalid_value);
}

// A set of fields that passes the check. The tests below start from it and change single fields,
// so it has to stay valid or their results lose their meaning. The padded " 4 " and "  cementing "
// are deliberate input for the trimming checks.
save_fields good_fields() {
    save_fields f;
    f.station_yaw = "12.5";
    f.render_pushout = "-3";
    f.height_ele = " 4 ";
    f.height_grind = "0";
    f.dudez_face_right = f.dudez_face_left = f.seed_dedi = "1 2";
    f.grinder_deposit = f.grinder_collect = "3 4";
    f.right_stack = {{"5 6", true}};
    f.front_dedis = {{0, json("deposit"), {"7 8"}, {"  cementing "}}};
    f.megalab = f.megalab_left = "9 10";
    f.lab_stack = {{"1 1", false}};
    f.load_polymer = [] { return json::parse(R"({"shard_dedi_stack": [[1, 2, true]]})"); };
    return f;
}

TEST(AngleRules, SaveCheckNamesOnlyTheFirstBadSection) {
    // One way to spoil the good fields, with the exact message the user must then see.
    struct check_case {
        const char* name;
        std::function<void(save_fields&)> spoil;
        const char* toast;
    };
    // The case that breaks both a height and the megalab expects the height message, which pins
    // the order of the sections. A failing load_polymer is reported like a bad industry field,
    // whatever it throws, and a text in refusals is passed on word for word.
    const check_case cases[] = {
        {"tek bed word", [](save_fields& f) { f.render_pushout = "x"; }, "زاوية سرير التك لازم تكون أرقام صحيحة"},
        {"tek bed nan", [](save_fields& f) { f.station_yaw = "nan"; }, "زاوية سرير التك لازم تكون أرقام صحيحة"},
        {"height 3.0", [](save_fields& f) { f.height_ele = "3.0"; }, "ارتفاعات ديدي التخزين لازم تكون أرقام صحيحة"},
        {"height empty and industry", [](save_fields& f) { f.height_grind = ""; f.megalab = "x"; },
         "ارتفاعات ديدي التخزين لازم تكون أرقام صحيحة"},
        {"dudez face", [](save_fields& f) { f.dudez_face_left = "5"; }, "زاوية فتح الدودز لازم تكون صحيحة (yaw pitch)"},
        {"pego word", [](save_fields& f) { f.pego = "abc"; }, "زاوية البيغو لازم تكون رقم صحيح"},
        {"seed", [](save_fields& f) { f.seed_dedi = ""; }, "زاوية ددي البذور لازم تكون صحيحة (yaw pitch)"},
        {"stack row of one number", [](save_fields& f) { f.right_stack[0].angle = "5"; },
         "زاوية القرينبر أو الديديات الجانبية لازم تكون صحيحة"},
        {"front dedi", [](save_fields& f) { f.front_dedis[0].angles[0] = "a b"; },
         "زاوية الديديات الأمامية لازم تكون صحيحة (yaw pitch)"},
        {"industry row", [](save_fields& f) { f.lab_stack[0].angle = "1"; }, "زاوية Polymer أو الصناعة لازم تكون صحيحة"},
        {"polymer load fails", [](save_fields& f) { f.load_polymer = []() -> json { throw invalid_value("bad"); }; },
         "زاوية Polymer أو الصناعة لازم تكون صحيحة"},
        {"store error in the load", [](save_fields& f) { f.load_polymer = []() -> json { throw std::runtime_error("file"); }; },
         "زاوية Polymer أو الصناعة لازم تكون صحيحة"},
        {"unshowable card", [](save_fields& f) { f.refusals[6] = "ما قدرت أقرأ الملف: x"; }, "ما قدرت أقرأ الملف: x"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one spoiled field cannot leak into the next.
        auto f = good_fields();
        c.spoil(f);
        const auto check = check_angle_save(f);
        // A refusal carries no values at all, so a caller cannot save the sections that were fine.
        EXPECT_FALSE(check.values) << c.name;
        EXPECT_EQ(check.toast, c.toast) << c.name;
    }
}

TEST(AngleRules, SaveCheckReadsEveryValue) {
    // Blank means that no shared yaw was entered, which must stay distinct from the typed " 0 "
    // below, a real yaw of 0.
    for (const char* pego : {"", "   "}) {
        auto f = good_fields();
        f.pego = pego;
        const auto check = check_angle_save(f);
        ASSERT_TRUE(check.values);
        EXPECT_FALSE(check.values->pego);
    }
    auto f = good_fields();
    f.pego = " 0 ";
    const auto check = check_angle_save(f);
    // ASSERT and not EXPECT: the test has to stop here, because the next line dereferences the
    // optional.
    ASSERT_TRUE(check.values);
    const auto& v = *check.values;
    EXPECT_EQ(v.pego, 0.0);
    EXPECT_EQ(v.height_ele, 4);
    EXPECT_EQ(v.height_grind, 0);
    EXPECT_EQ(v.deposit.right_dedi_stack, json::parse("[[5.0, 6.0, true]]"));
    EXPECT_EQ(v.deposit.rear_dedi_stack, json::array());
    EXPECT_EQ(v.front_dedis[0].resources, std::vector<std::string>{"cementing"});
    std::vector<std::string> keys;
    for (auto it = v.polymer.begin(); it != v.polymer.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"megalab", "megalab_left", "lab_dedi_stack", "polymer_dedi_stack",
                                              "tek_ceiling_dedi_stack", "replicator_rear_dedi_stack", "shard_dedi_stack"}));
    // This stack comes from load_polymer and passes through unchanged, neither padded to six rows
    // nor turned into reals.
    EXPECT_EQ(v.polymer["shard_dedi_stack"], json::parse("[[1, 2, true]]"));

    // The yaw goes to station_yaw and to the key of the active mode only; the official value 7
    // survives a singleplayer save. Without the singleplayer flag, the official key is written and
    // no singleplayer key appears.
    const json sp = settings_after_save(json::parse(R"({"singleplayer": true, "station_yaw_official": 7})"), v);
    EXPECT_EQ(sp["station_yaw_singleplayer"], 12.5);
    EXPECT_EQ(sp["station_yaw"], 12.5);
    EXPECT_EQ(sp["station_yaw_official"], 7);
    EXPECT_EQ(sp["render_pushout"], -3.0);
    const json off = settings_after_save(json::object(), v);
    EXPECT_EQ(off["station_yaw_official"], 12.5);
    EXPECT_FALSE(off.contains("station_yaw_singleplayer"));
}

}  // namespace
}  // namespace launcher::angle_rules

namespace launcher::angle_rules {
namespace {

TEST(AngleRules, VaultRecords) {
    EXPECT_EQ(vault_side_label(json::parse(R"({"side": "left"})")), "يسار");
    // Anything but "left" is shown as right, including a missing or unknown side.
    for (const char* r : {R"({"side": "right"})", R"({})", R"({"side": "up"})"}) EXPECT_EQ(vault_side_label(json::parse(r)), "يمين");
    EXPECT_EQ(vault_angle_text(json::parse(R"({"yaw": 12.5, "pitch": -3})")), "12.50 -3.00");
    EXPECT_EQ(vault_angle_text(json::parse(R"({"yaw": 12.5})")), "");
    EXPECT_EQ(synced_words({" metal ", "", "  ", "poly"}), (std::vector<std::string>{"metal", "poly"}));
    // The second argument is the index of an entry to leave out, applied before blanks are
    // dropped: without index 2, "a" and a blank remain, giving "a"; without index 1, "a" and "c"
    // remain.
    EXPECT_EQ(synced_words({"a", "", "c"}, 2), std::vector<std::string>{"a"});
    EXPECT_EQ(synced_words({"a", "", "c"}, 1), (std::vector<std::string>{"a", "c"}));

    const json record = json::parse(R"({"name": "v", "side": "up", "items": ["x"], "note": 1})");
    // Name, side and items are replaced where they stand, "note" survives, and yaw and pitch are
    // added at the end. Comparing formatted text also checks the key order and that -20 is written
    // as -20.0.
    const json angled = saved_vault(record, "vault 1", "يسار", angle_pair{12.5, -20}, {"a"});
    EXPECT_EQ(common::format_json(angled, "\n"),
              common::format_json(json::parse(R"({"name": "vault 1", "side": "left", "items": ["a"], "note": 1,
                                                  "yaw": 12.5, "pitch": -20.0})"), "\n"));
    // Saving without an angle removes the yaw and pitch that the record had.
    const json plain = saved_vault(angled, "vault 1", "يمين", std::nullopt, {});
    EXPECT_EQ(plain, json::parse(R"({"name": "vault 1", "side": "right", "items": [], "note": 1})"));
    // The name is taken as given, spaces included, and a new vault has no angle keys.
    const json fresh = new_vault(" spaced ", "يمين");
    EXPECT_EQ(fresh.dump(), R"({"name":" spaced ","side":"right","items":[]})");
    // The argument is the current count, so two vaults lead to number 3.
    EXPECT_EQ(next_vault_name(2), "vault3");
}

}  // namespace
}  // namespace launcher::angle_rules
