/*
 * Drives the Y-trap round from station files written by each test and checks the journal it
 * leaves. The station file is read and its shape judged before any travel; then each record is
 * logged, looked up and teleported to, and its dudez station follows. At the dudez station the
 * seed storage comes first, at angles from a second file or built in, and the chosen dudez side
 * after it. Tables of cases separate bad input that is logged and passed over from bad input that
 * throws, and show how far the round got by then.
 */
#include "source/dudez_bot/y_trap.hpp"

#include "source/dudez_bot/profile_files.hpp"
#include "visit_services.hpp"

namespace visit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace y_trap = source::dudez_bot::y_trap;
using common::json;
using source::dudez_bot::profile_files::profile_file_error;

// Relative paths, which resolve inside the temporary folder that the base fixture makes the
// working directory.
constexpr const char* TRAPS = "json_files/y_trap_stations_official.json";
constexpr const char* ANGLES = "json_files/deposit_angles_official.json";

// A piece of JSON without its outer braces, to be set into a record. One entry on the right and
// two empty groups keep each trap's visit short.
const std::string ONE_PLOT_GROUPS = R"("crop_right": [[1, 1, false]], "crop_front": [], "crop_left": [])";

class YTrap : public visit_fixture {
protected:
    void SetUp() override {
        visit_fixture::SetUp();
        // Standing answers, so they hold for every test here however often the visit asks; a later
        // call to answer would replace them.
        answer("check crop_plot", true);
        answer("is_open", true);
    }
    void traps(const std::string& text) { ::engine_test::write_file(TRAPS, text); }
    // The extra text goes in just before the closing brace, so it has to bring its own leading
    // comma, as in ", \"dudez_side\": \"left\"".
    std::string record(const std::string& name, const std::string& dudez, const std::string& more = "") {
        return "{\"name\": \"" + name + "\", \"dudez_station\": \"" + dudez + "\", " + ONE_PLOT_GROUPS + more + "}";
    }
    // Hides the base fixture's travel(), which builds the station services. The base SetUp still
    // calls its own, since neither is virtual.
    std::vector<std::string> travel() const { return only({"lookup", "teleport"}); }
};

// A missing or malformed file is logged and gives an empty list, and a blank file gives the same
// without an error. Text that is not valid UTF-8 is the exception and throws.
TEST_F(YTrap, LoadTraps) {
    struct row {
        const char* what;
        const char* file;  // nullptr: none
        int errors;
    };
    const std::vector<row> rows = {
        {"missing", nullptr, 1},
        {"blank", " \r\n\t ", 0},
        {"malformed", "[{\"name\": ", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        // Each case starts without the file, so the "missing" row is real and no row reads the
        // text of the one before.
        std::filesystem::remove(TRAPS);
        if (r.file) traps(r.file);
        EXPECT_EQ(y_trap::load_traps(), json::array());
        const auto errors = only({"ERROR"});
        // An ASSERT, because the next check reads errors[0].
        ASSERT_EQ(static_cast<int>(errors.size()), r.errors);
        if (r.errors) {
            EXPECT_THAT(errors[0], HasSubstr("ERROR load_traps: error loading Y-TRAP stations from "
                                             "json_files/y_trap_stations_official.json: "));
        }
    }
    // The byte C3 opens a two-byte UTF-8 character, but a quote follows it, so the text cannot be
    // decoded.
    traps("[\"\xc3\"]");
    EXPECT_THROW((void)y_trap::load_traps(), profile_file_error);
}

// An empty object passes like an empty list, while an object with content, a bare value or a list
// of strings throws. The empty journal shows that this is settled before the first station is
// logged.
TEST_F(YTrap, TopLevelValues) {
    struct row {
        const char* file;
        bool fails;
    };
    for (const row r : {row{"null", true}, row{"5", true}, row{R"({"name": "a"})", true}, row{R"(["a", "b"])", true},
                        row{"{}", false}, row{"[]", false}}) {
        SCOPED_TRACE(r.file);
        journal.clear();
        traps(r.file);
        if (r.fails) {
            EXPECT_THROW(y_trap::execute_all(), std::invalid_argument);
        } else {
            y_trap::execute_all();
        }
        EXPECT_TRUE(journal.empty());  // no travel, no record
    }
}

TEST_F(YTrap, OneStationInOrder) {
    // The scripted stations have yaw 30, so the turns to 45 expected below can only come from
    // station_yaw.
    use_settings({{"lag_offset", 2.0}, {"station_yaw", 45}});
    traps("[" + record("trap 1", "dudez 1") + "]");
    y_trap::execute_all();
    EXPECT_EQ(journal.front(), "DEBUG execute_all: Y-TRAP visiting trap 1");
    EXPECT_EQ(travel(), (std::vector<std::string>{"lookup trap 1", "teleport trap 1", "lookup dudez 1", "teleport dudez 1"}));
    const auto from = std::find(journal.begin(), journal.end(), "teleport dudez 1");
    // The seven entries straight after the arrival; nothing else, not even a log record, may come
    // between them.
    const std::vector<std::string> deposit(from + 1, from + 8);
    EXPECT_EQ(deposit, (std::vector<std::string>{"turn_to 93.98 3.33", "sleep 0.6", "key Use", "sleep 0.6", "turn_to 45 0",
                                                 "sleep 0.4", "turn_to -36.85 0"}));  // then the right dudez
    // The round ends facing the station yaw again, not the last dudez.
    EXPECT_EQ(journal.back(), "turn_to 45 0");
}

// Fields are checked as they are needed: without a name nothing is travelled to, but without a
// dudez station the trap itself has already been reached. A dudez station shared by two traps is
// visited once for each.
TEST_F(YTrap, Records) {
    struct row {
        const char* what;
        std::string file;
        bool fails;
        std::vector<std::string> travel;
    };
    const std::vector<row> rows = {
        {"no name", "[{\"dudez_station\": \"d\", " + ONE_PLOT_GROUPS + "}]", true, {}},
        {"no dudez station", "[{\"name\": \"t\", " + ONE_PLOT_GROUPS + "}]", true, {"lookup t", "teleport t"}},
        {"same dudez twice", "[" + record("t1", "d") + ", " + record("t2", "d") + "]", false,
         {"lookup t1", "teleport t1", "lookup d", "teleport d", "lookup t2", "teleport t2", "lookup d", "teleport d"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        traps(r.file);
        if (r.fails) {
            EXPECT_THROW(y_trap::execute_all(), std::invalid_argument);
        } else {
            y_trap::execute_all();
        }
        EXPECT_EQ(travel(), r.travel);
    }
    // The journal is cleared for each row, so these are the records of the last one.
    EXPECT_EQ(only({"DEBUG execute_all"}), (std::vector<std::string>{"DEBUG execute_all: Y-TRAP visiting t1",
                                                                     "DEBUG execute_all: Y-TRAP visiting t2"}));
    journal.clear();
    traps(rows[0].file);
    EXPECT_THROW(y_trap::execute_all(), std::invalid_argument);
    // A missing name is logged as "None" before the exception, so the log still shows where the
    // round stopped.
    EXPECT_EQ(journal.front(), "DEBUG execute_all: Y-TRAP visiting None");
}

// With no side given the right-hand angles are used, the same as in the test of a single station;
// "left" gives the other pair.
TEST_F(YTrap, DudezSide) {
    for (const auto& [more, face] : std::vector<std::pair<std::string, std::string>>{
             {"", "turn_to -36.85 0"}, {", \"dudez_side\": \"left\"", "turn_to -137.97 7.91"}}) {
        SCOPED_TRACE(face);
        journal.clear();
        traps("[" + record("t", "d", more) + "]");
        y_trap::execute_all();
        EXPECT_EQ(count(face), 1);
        EXPECT_EQ(count_prefix("DEBUG drop_off_nocrop"), 0);
    }
}

// A missing file, a missing key or broken JSON falls back to the built-in 93.98 and 3.33. JSON
// that parses but has the wrong shape throws instead, after the arrival and before any turn.
TEST_F(YTrap, SeedStorageAngles) {
    struct row {
        const char* what;
        const char* file;  // nullptr: none
        bool fails;
        const char* turn;
    };
    const std::vector<row> rows = {
        {"no file", nullptr, false, "turn_to 93.98 3.33"},
        {"no key", R"({"dudez_face_right": [1, 2]})", false, "turn_to 93.98 3.33"},
        {"its own", R"({"dudez_seed_dedi": [-10.5, 2]})", false, "turn_to -10.5 2"},
        {"broken", R"({"dudez_seed_dedi": )", false, "turn_to 93.98 3.33"},
        {"three numbers", R"({"dudez_seed_dedi": [1, 2, 3]})", true, nullptr},
        {"a text angle", R"({"dudez_seed_dedi": ["1", 2]})", true, nullptr},
        {"a top-level list", R"([1, 2])", true, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        std::filesystem::remove(ANGLES);
        if (r.file) ::engine_test::write_file(ANGLES, r.file);
        traps("[" + record("t", "d") + "]");
        if (r.fails) {
            EXPECT_THROW(y_trap::execute_all(), profile_file_error);
            EXPECT_EQ(journal.back(), "teleport d");  // arrived, nothing turned
        } else {
            y_trap::execute_all();
            // The search starts at the arrival, so turns made earlier at the trap are not taken
            // for the seed storage's.
            const auto at = std::find(journal.begin(), journal.end(), "teleport d");
            ASSERT_NE(at, journal.end());
            const auto turn = std::find_if(at, journal.end(), [](const std::string& e) { return e.rfind("turn_to", 0) == 0; });
            ASSERT_NE(turn, journal.end());
            EXPECT_EQ(*turn, r.turn);
        }
        // Falling back is silent except for broken JSON, which warns once. The conversion to
        // std::string makes this compare text and not pointers.
        EXPECT_EQ(count_prefix("WARNING"), std::string(r.what) == "broken" ? 1 : 0);
        if (std::string(r.what) == "broken") {
            EXPECT_THAT(only({"WARNING"}),
                        ElementsAre(HasSubstr("not valid JSON, the seed storage's built-in angles are used until it "
                                              "is mended: json_files/deposit_angles_official.json")));
        }
    }
}

}  // namespace
}  // namespace visit_test
