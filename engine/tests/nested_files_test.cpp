// A data file nested far deeper than any real one is malformed to every reader, and told as
// such with its name, before anything copies or prints the value (which takes stack once a
// level and ended the engine without a word).
#include "common/testing/read_cases.hpp"
#include "engine_test_support.hpp"
#include "source/ASA/stations/custom_stations.hpp"
#include "source/discord_commands/json_files.hpp"
#include "source/dudez_bot/dudez.hpp"
#include "source/dudez_bot/industry.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/profile_files.hpp"
#include "source/dudez_bot/structures/dedi.hpp"
#include "source/dudez_bot/y_trap.hpp"
#include "source/start_up.hpp"
#include "source/utility/template_.hpp"

namespace engine_test {
namespace {

// Looked for as a substring, so each reader may put its own words around it.
constexpr const char* TOO_DEEP = "nested deeper than 256 levels";

class nested_files_test : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        // Remembered warnings are dropped before and after each test, since one left from an
        // earlier read could keep a reader quiet and leave told() with nothing to find.
        source::dudez_bot::profile_files::testing::forget_warnings();
        source::ASA::stations::custom_stations::testing::forget_warning();
    }
    void TearDown() override {
        source::dudez_bot::profile_files::testing::forget_warnings();
        source::ASA::stations::custom_stations::testing::forget_warning();
        engine_test::TearDown();
    }

    // What the reader told: the text of what it threw, else its records and printed lines.
    std::string told(const std::function<void()>& read) {
        // Both stores are emptied first, so the text belongs to this read alone. Otherwise the
        // message of one pego.json reader could satisfy the check on the next reader of the same
        // file.
        printed.clear();
        logs::clear_captured_records();
        try {
            read();
        } catch (const std::exception& e) {
            // A throw yields only the exception's text; anything logged or printed before it is
            // left out.
            return e.what();
        }
        // Log records come first, then printed lines, each ended by a line feed. A reader that
        // says nothing gives an empty string.
        std::string out;
        for (const auto& r : logs::captured_records()) out += r.message + "\n";
        for (const auto& line : printed) out += line.text + "\n";
        return out;
    }
};

TEST_F(nested_files_test, every_reader_refuses_the_file_and_names_it) {
    namespace dudez_bot = source::dudez_bot;
    using common::json;
    // One row for each reader under test. Rows may share a file, because the loop writes it afresh
    // for each reader and removes it afterwards.
    struct reader {
        const char* file;
        std::function<void()> read;
        bool says_why = true;  // false: a reader that falls back without a word by design
    };
    // Where the lambda passes no path, the reader chooses the file itself. The name in the row
    // then has to be the one it opens under the fixture's settings, or the search for that name in
    // its message fails.
    const std::vector<reader> readers = {
        {"json_files/settings.json", [] { (void)source::settings::read_file("json_files/settings.json"); }},
        {"json_files/pego.json", [] { (void)source::task_manager::load_resolution_data("json_files/pego.json"); }},
        {"json_files/dudez.json", [] { (void)source::task_manager::load_resolution_data("json_files/dudez.json"); }},
        {"json_files/y_trap_stations_official.json",
         [] { (void)source::task_manager::load_resolution_data("json_files/y_trap_stations_official.json"); }},
        {"json_files/pego.json", [] { (void)source::discord_commands::json_files::load_json("json_files/pego.json"); }},
        {"json_files/dudez.json", [] { (void)source::discord_commands::json_files::load_json("json_files/dudez.json"); }},
        {"json_files/console.json", [] { source::utility::template_::load(); }},
        {"json_files/stations_official.json", [] { (void)source::ASA::stations::custom_stations::get_custom_stations(); }},
        {"json_files/dedis_official.json",
         [] { (void)dudez_bot::structures::dedi::load_dedi_data("json_files/dedis_official.json"); }},
        {"json_files/dedis_official.json", [] { (void)dudez_bot::industry::_dedi_group_angles("deposit"); }, false},
        {"json_files/deposit_angles_official.json", [] { (void)dudez_bot::dudez::load_dudez_face(); }},
        {"json_files/deposit_angles_official.json", [] { (void)dudez_bot::y_trap::load_dudez_seed_dedi(); }},
        {"json_files/y_trap_stations_official.json", [] { (void)dudez_bot::y_trap::load_traps(); }},
        {"json_files/vaults_official.json",
         [] { (void)source::task_manager::load_resolution_data("json_files/vaults_official.json"); }},
        {"json_files/polymer_angles_official.json", [] { (void)dudez_bot::polymer::load_polymer_angles(); }},
    };
    // Built once, then used both as the content written and as the reference for the unchanged
    // check.
    const std::string deep = common::testing::deeply_nested();
    for (const auto& r : readers) {
        SCOPED_TRACE(r.file);
        write_file(r.file, deep);
        const std::string text = told(r.read);
        // A reader that is silent by design skips the text checks, but it still has to come back
        // from the deep file and leave it as it was.
        if (r.says_why) {
            EXPECT_NE(text.find(r.file), std::string::npos) << text;
            EXPECT_NE(text.find(TOO_DEEP), std::string::npos) << text;
        }
        // Refusing a file must not rewrite it, for instance with defaults: the bytes have to be
        // exactly those written above.
        EXPECT_EQ(read_file(r.file), deep);
        // Removed so that the next reader meets no malformed file but its own.
        fs::remove(r.file);
    }
}

TEST_F(nested_files_test, the_start_ends_with_code_1_and_names_the_settings_file) {
    // The console bounds are valid, which leaves the settings as the only malformed file and the
    // only cause for the start to fail.
    write_file("json_files/console.json", R"([{"upper_bound": 50, "lower_bound": 40}])");
    write_file("json_files/settings.json", common::testing::deeply_nested());
    EXPECT_EQ(source::start_up::start(), 1);
    EXPECT_TRUE(stdout_lines().empty());
    // Exactly one line is expected on the error stream and none on standard output. The assertion
    // ends the test on any other count, because the checks below index the first line.
    ASSERT_EQ(stderr_lines().size(), 1u);
    EXPECT_TRUE(stderr_lines()[0].starts_with("ERROR:")) << stderr_lines()[0];
    EXPECT_NE(stderr_lines()[0].find("json_files/settings.json"), std::string::npos) << stderr_lines()[0];
    EXPECT_NE(stderr_lines()[0].find(TOO_DEEP), std::string::npos) << stderr_lines()[0];
}

}  // namespace
}  // namespace engine_test
