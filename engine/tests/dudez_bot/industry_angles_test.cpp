// The angle tables: the polymer angles file, the megalab pairs and their mirror, the lab
// dedis and the deposit run's dedis file as their fallback.
#include "industry_fixture.hpp"
#include "source/dudez_bot/industry.hpp"
#include "source/dudez_bot/polymer.hpp"

namespace industry_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace industry = source::dudez_bot::industry;
namespace polymer = source::dudez_bot::polymer;
using industry::megalab_entry;

// Relative path, so it resolves inside the private working folder that the fixture makes current.
// It is also the file write_angles writes and the path the ERROR records quote.
constexpr const char* ANGLES = "json_files/polymer_angles_official.json";

class Angles : public industry_fixture {};

// The expected left yaw is twice the station yaw minus the right yaw, wrapped to a half-open turn.
// For station 90 and right -100 that is 180 + 100 = 280, which wraps to -80. For station 10 and
// right -160 it is exactly 180, expected as -180, so the range includes -180 and not 180.
TEST_F(Angles, MirrorAcrossTheStationYaw) {
    struct row {
        double station_yaw, right, left;
    };
    for (const row& r : {row{0, 178.57, -178.57}, row{90, -100, -80}, row{10, -160, -180}, row{-135.5, 100, -11.0},
                         row{45, 45, 45}}) {
        // mirror_yaw takes no station argument, so the station yaw has to reach it through the
        // installed settings, set again for each row.
        use_settings({{"station_yaw", r.station_yaw}});
        EXPECT_NEAR(industry::mirror_yaw(r.right), r.left, 1e-9) << r.station_yaw << " " << r.right;
    }
}

// "megalab" holds the right side and "megalab_left" the left, and the left entry comes first in
// the result. A left pair that is absent, all zero or too short is replaced by the mirror of the
// right one: [30, 1] gives left -30, 1 at the fixture's default station yaw. One non-zero angle is
// enough to count as set, so [0, 5] is kept, and a left pair stands alone when the right is [0,
// 0]. A third value is ignored.
TEST_F(Angles, MegalabPairs) {
    struct row {
        const char* file;
        std::vector<megalab_entry> expected;
    };
    const std::vector<row> rows = {
        {R"({"megalab": [178.57, -17.09]})", {{"left", -178.57, -17.09}, {"right", 178.57, -17.09}}},
        {R"({"megalab": [0, 0], "megalab_left": [0, 0]})", {}},
        {R"({})", {}},
        {R"({"megalab": null, "megalab_left": []})", {}},
        {R"({"megalab": [0, 0], "megalab_left": [-52.44, 2.2]})", {{"left", -52.44, 2.2}}},
        {R"({"megalab": [30, 1], "megalab_left": [0, 5]})", {{"left", 0, 5}, {"right", 30, 1}}},
        {R"({"megalab": [30, 1], "megalab_left": [0.0, 0.0]})", {{"left", -30, 1}, {"right", 30, 1}}},
        {R"({"megalab": [30, 1], "megalab_left": [12.5]})", {{"left", -30, 1}, {"right", 30, 1}}},
        {R"({"megalab": [30, 1], "megalab_left": [20, -3]})", {{"left", 20, -3}, {"right", 30, 1}}},
        {R"({"megalab": [10, 20, 30]})", {{"left", -10, 20}, {"right", 10, 20}}},
    };
    for (const auto& r : rows) {
        write_angles(r.file);
        const auto entries = industry::megalab_angles();
        // A fatal check, because the loop below indexes the expected entries by the size of the
        // actual ones.
        ASSERT_EQ(entries.size(), r.expected.size()) << r.file;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].side, r.expected[i].side) << r.file;
            EXPECT_NEAR(entries[i].yaw, r.expected[i].yaw, 1e-9) << r.file;
            EXPECT_NEAR(entries[i].pitch, r.expected[i].pitch, 1e-9) << r.file;
        }
    }
    // Unset or null pairs are a normal state here and must leave no record.
    EXPECT_THAT(records(), IsEmpty());
}

TEST_F(Angles, WhiteSpaceOfAnyKindAroundTheFileIsTrimmed) {
    // No-break space, ideographic space and line separator around the document, or alone.
    write_angles("\u00a0\u3000{\"megalab\": [30, 1]}\u2028\u00a0\n");
    // The left entry, mirrored from the right, comes first, so index 1 is the pair as written in
    // the file.
    const auto entries = industry::megalab_angles();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].side, "right");
    EXPECT_DOUBLE_EQ(entries[1].yaw, 30);
    // A file of nothing but such spaces counts as blank: it gives an empty object and no ERROR
    // record, unlike text that fails to parse.
    write_angles("\u00a0 \u3000");
    EXPECT_EQ(polymer::load_polymer_angles(), common::json::object());
    EXPECT_THAT(records(), IsEmpty());
}

// A single value is an error for the right side, and for the left side when there is no right pair
// to mirror. Beside a set right pair, a one-value left falls back to the mirror instead, as
// MegalabPairs shows. A scalar, a string angle or a root that is not an object also throws.
TEST_F(Angles, MegalabValuesAReaderCannotUse) {
    for (const char* file : {R"({"megalab": [5]})", R"({"megalab_left": [5]})", R"({"megalab": 5})",
                             R"({"megalab": [30, 1], "megalab_left": 5})", R"({"megalab": ["a", 1]})", R"([1, 2])"}) {
        write_angles(file);
        EXPECT_THROW(industry::megalab_angles(), industry::angle_table_error) << file;
    }
}

// Blank, missing and unparsable files all yield an empty object, but the last two log an ERROR on
// each read. Bytes that are not UTF-8 and a folder in the file's place throw instead of being
// treated as empty.
TEST_F(Angles, TheFileIsReadAtEveryCall) {
    struct row {
        const char* name;
        std::function<void()> make;
        std::optional<std::string> error;  // the ERROR record of each call
        bool throws;
    };
    const std::vector<row> rows = {
        {"blank", [this] { write_angles(" \n\t "); }, std::nullopt, false},
        {"missing", [] {}, std::string("ERROR error loading polymer angles from ") + ANGLES +
                               ": No such file or directory", false},
        {"not JSON", [this] { write_angles("{\"megalab\": ["); },
         std::string("ERROR error loading polymer angles from ") + ANGLES + ": ", false},
        {"not UTF-8", [this] { write_angles("{\"megalab\": \"\xff\"}"); }, std::nullopt, true},
        {"a folder", [] { fs::create_directories(ANGLES); }, std::nullopt, true},
    };
    for (const auto& r : rows) {
        std::error_code ec;
        // The row before may have left a file or a folder at this path, and the "missing" row
        // needs nothing there.
        fs::remove_all(ANGLES, ec);
        logs::clear_captured_records();
        r.make();
        if (r.throws) {
            // The type of the exception is left open; what counts is that the failure is not
            // turned into an empty table.
            EXPECT_ANY_THROW(polymer::load_polymer_angles()) << r.name;
            continue;
        }
        EXPECT_EQ(polymer::load_polymer_angles(), common::json::object()) << r.name;
        EXPECT_THAT(industry::megalab_angles(), IsEmpty()) << r.name;
        const auto lines = records();
        if (!r.error) {
            EXPECT_THAT(lines, IsEmpty()) << r.name;
        } else {
            ASSERT_EQ(lines.size(), 2u) << r.name;  // one per reading call
            // The expected text is compared as a prefix, since the "not JSON" row leaves out the
            // parser's own message after the colon.
            for (const auto& line : lines) EXPECT_EQ(line.rfind(*r.error, 0), 0u) << r.name << ": " << line;
        }
    }
    // The last row left a folder under this name, which has to go before a file can be written
    // there.
    fs::remove_all(ANGLES);
    write_angles("[1, 2]");
    EXPECT_EQ(polymer::load_polymer_angles(), common::json::parse("[1, 2]"));  // handed on as it is
    // The loader does not check the shape of the root, so it is the readers of a table that reject
    // an array.
    EXPECT_THROW(industry::lab_dedi_angles(), industry::angle_table_error);
}

// One set row is enough for the whole stack to be returned, its unset rows included, so the
// positions stay those of the file. The dedis file holds a byte that is not UTF-8, on which a read
// is expected to throw, so a needless read would show.
TEST_F(Angles, LabDedisAsStoredWhenCalibrated) {
    write_angles(R"({"lab_dedi_stack": [[0,0,false],[0,0,false],[0,0,false],[12,-3,true],[0,0,false],[0,0,false]]})");
    write_dedis("\xff not even read");
    EXPECT_EQ(industry::lab_dedi_angles().size(), 6u);
    EXPECT_EQ(industry::lab_dedi_angles()[3], common::json::parse("[12,-3,true]"));
}

// The first entry whose dediID is "deposit" supplies the rows; the second one, at 99, is ignored.
// Each box becomes [yaw, pitch, crouched], where a missing crouched gives false and 1 gives true.
TEST_F(Angles, LabDedisFallBackToTheDepositStack) {
    const char* dedis = R"([{"dediID": "other", "dediBoxes": [{"location": {"yaw": 1, "pitch": 1}}]},
        {"dediID": "deposit", "active": true, "dediBoxes": [
            {"location": {"yaw": 10.5, "pitch": -4}, "resource": "x"},
            {"location": {"yaw": 20, "pitch": 3}, "crouched": 1},
            {"location": {"yaw": 30, "pitch": 5}, "crouched": false}]},
        {"dediID": "deposit", "dediBoxes": [{"location": {"yaw": 99, "pitch": 99}}]}])";
    const auto expected = common::json::parse("[[10.5, -4, false], [20, 3, true], [30, 5, false]]");
    // Four forms of an uncalibrated stack: absent, empty, null and all angles zero. The crouch
    // flag in the last one does not make it count as set.
    for (const char* angles : {R"({})", R"({"lab_dedi_stack": []})", R"({"lab_dedi_stack": null})",
                               R"({"lab_dedi_stack": [[0, 0, false], [0.0, 0.0, true]]})"}) {
        write_angles(angles);
        write_dedis(dedis);
        EXPECT_EQ(industry::lab_dedi_angles(), expected) << angles;
    }
}

TEST_F(Angles, DedisFileQuietlyEmpty) {
    // An angles file must exist here, because a missing one logs an ERROR and the check for no
    // records at the end would fail.
    write_angles("{}");
    struct row {
        const char* name;
        std::optional<std::string> text;
    };
    for (const row& r : {row{"missing", std::nullopt}, row{"blank", std::string("  ")},
                         row{"not JSON", std::string("[{")}, row{"no such stack", std::string(R"([{"dediID": "x"}])")},
                         row{"no boxes", std::string(R"([{"dediID": "deposit"}])")}}) {
        std::error_code ec;
        // Keeps a row without text from finding the file of an earlier row.
        fs::remove("json_files/dedis_official.json", ec);
        if (r.text) write_dedis(*r.text);
        EXPECT_EQ(industry::lab_dedi_angles(), common::json::array()) << r.name;
    }
    EXPECT_THAT(records(), IsEmpty());
}

// Unlike a missing stack or a stack without boxes, which give an empty array, wrong structure
// throws: a root or an entry of the wrong type, a box without a location, a location without a
// pitch.
TEST_F(Angles, DedisFileThatIsBroken) {
    write_angles("{}");
    for (const char* text : {"[\"\xff\"]", R"({"dediID": "deposit"})", R"([1])",
                             R"([{"dediID": "deposit", "dediBoxes": [{"crouched": true}]}])",
                             R"([{"dediID": "deposit", "dediBoxes": [{"location": {"yaw": 1}}]}])"}) {
        write_dedis(text);
        EXPECT_ANY_THROW(industry::lab_dedi_angles()) << text;
    }
}

TEST_F(Angles, Calibrated) {
    struct row {
        const char* rows;
        bool calibrated;
    };
    // A table is calibrated as soon as one row has a non-zero yaw or pitch. [[0, 0], [0.0, -1]]
    // passes on its second row, [[0, 0, true]] fails because the flag is not an angle, and the
    // one-value row [[3]] does not count although it is not zero.
    for (const row& r : {row{"[]", false}, row{"null", false}, row{"[[0, 0, true]]", false}, row{"[[0, 15, false]]", true},
                         row{"[[3]]", false}, row{"[[0, 0], [0.0, -1]]", true}}) {
        EXPECT_EQ(industry::_calibrated(common::json::parse(r.rows)), r.calibrated) << r.rows;
    }
}

}  // namespace
}  // namespace industry_test
