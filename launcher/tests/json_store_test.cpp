/*
 * Checks how JSON files are loaded, merged with defaults and saved, and how a profile's path
 * follows the settings, all on real files in a temporary installation. Tests put raw bytes in
 * place, load them and compare the value, or save a value and compare the exact bytes. A missing
 * or blank file yields the caller's default, two objects are merged, and content that cannot be
 * parsed raises an error carrying the path. The profile path builds on the same loading, so a
 * broken settings file surfaces there as the same error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/testing/read_cases.hpp"
#include "constants/default_tables.hpp"
#include "launcher_fixture.hpp"
#include "utilities/json_store.hpp"

namespace {

namespace fs = std::filesystem;

using common::json;
using launcher::load_json;
using launcher::save_json;

class JsonStore : public launcher_test::installation {
protected:
    // Asks for the layout on each call, because the fixture sets a new one for every test.
    fs::path file() const { return paths().JSON_DIR / "data.json"; }
};

TEST_F(JsonStore, AMissingOrBlankFileGivesTheDefault) {
    // The parentheses around the expected value keep the commas inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(load_json(file(), json{{"a", 1}}), (json{{"a", 1}}));
    for (const char* blank : {"", "   \r\n\t  \n"}) {
        write(file(), blank);
        EXPECT_EQ(load_json(file(), json::array({7})), json::array({7})) << '"' << blank << '"';
    }
}

TEST_F(JsonStore, EveryReadOutcomeOfTheSharedTable) {
    // Where permission bits do not restrict this process, as is usual for root, the cases that
    // need them are skipped.
    const bool bits_bind = common::testing::permission_bits_bind();
    const fs::path path = paths().JSON_DIR / "cases" / "data.json";
    for (const auto& c : common::testing::read_cases()) {
        if (c.needs_permission_bits && !bits_bind) continue;
        SCOPED_TRACE(c.name);
        // Repeated for each case, so a case can rely on the folder even after the previous one was
        // cleared.
        fs::create_directories(path.parent_path());
        c.lay_out(path);
        const auto outcome = c.outcome(common::white_space::unicode);
        // Besides a missing or blank file, a path that cannot be examined gives the default too;
        // other unreadable causes must raise the error.
        const bool gives_default = outcome == common::read_outcome::missing || outcome == common::read_outcome::blank ||
                                   c.cause == common::unreadable_cause::not_examinable;
        // Loading either returns or throws, and each branch checks that the case allows that
        // ending, so a wrong ending fails on both sides.
        try {
            const json loaded = load_json(path, json::array({"default"}));
            if (gives_default) {
                EXPECT_EQ(loaded, json::array({"default"}));
            } else {
                EXPECT_EQ(outcome, common::read_outcome::document) << "loaded " << loaded.dump();
                // The texts are compared because equality of values would accept 1 for 1.0; the
                // dump also shows the order of the keys.
                EXPECT_EQ(loaded.dump(), c.document.dump());
            }
        } catch (const launcher::json_store_error& e) {
            EXPECT_FALSE(gives_default || outcome == common::read_outcome::document) << e.what();
            EXPECT_EQ(e.path(), path);
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
        // Stands after the try block, so it also runs when the load threw, and the next case
        // starts from its own layout.
        common::testing::clear_case(path);
    }
}

TEST_F(JsonStore, ObjectDefaultsKeepTheirOrderAndTakeTheFilesValues) {
    write(file(), R"({"always_on_top": true, "compact_on_start": false})");
    const json merged = load_json(file(), json{{"theme", "dark"}, {"always_on_top", false}});
    // The default's keys come first in their own order, with the file's value where it has one:
    // always_on_top turns from false to true. A key found only in the file follows at the end.
    EXPECT_EQ(merged.dump(), R"({"theme":"dark","always_on_top":true,"compact_on_start":false})");
    save_json(file(), merged);
    // The saved form uses CRLF line ends and four spaces of indent, with no line break after the
    // last brace.
    EXPECT_EQ(read(file()), "{\r\n    \"theme\": \"dark\",\r\n    \"always_on_top\": true,\r\n    \"compact_on_start\": false\r\n}");
}

TEST_F(JsonStore, TheMergeIsOneLevelDeep) {
    write(file(), R"({"location": {"yaw": 5.0}})");
    // The file's inner object replaces the default's as a whole, so the default pitch of 2.5 is
    // gone rather than filled in.
    EXPECT_EQ(load_json(file(), json{{"location", {{"yaw", 1.5}, {"pitch", 2.5}}}}).dump(), R"({"location":{"yaw":5.0}})");
}

TEST_F(JsonStore, AValueThatIsNoObjectOnEitherSideIsTheFilesValue) {
    struct row {
        const char* file_text;
        json default_value;
        json expected;
    };
    // Merging needs an object on both sides; otherwise the default is ignored. A file holding null
    // is a value as well, and does not count as missing.
    const row rows[] = {
        {R"({"a": 1})", json::array(), json{{"a", 1}}},
        {"[1, 2]", json{{"a", 1}}, json::array({1, 2})},
        {"null", json{{"a", 1}}, json(nullptr)},
        {"\"text\"", json{{"a", 1}}, json("text")},
    };
    for (const auto& r : rows) {
        write(file(), r.file_text);
        EXPECT_EQ(load_json(file(), r.default_value), r.expected) << r.file_text;
    }
}

TEST_F(JsonStore, AnUnusableFileIsAnErrorNamingTheFile) {
    // In order: a byte order mark, a second value after the first, a text that breaks off, a NaN,
    // and a string with invalid UTF-8, where the byte C3 lacks its continuation byte.
    for (const std::string bad : {"\xEF\xBB\xBF{}", "{} []", "{\"a\": ", "{\"a\": NaN}", "\"\xC3\x28\""}) {
        write(file(), bad);
        try {
            load_json(file(), json::object());
            // Reached only when the load did not throw.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const launcher::json_store_error& e) {
            EXPECT_EQ(e.path(), file());
            EXPECT_NE(std::string(e.what()).find("data.json"), std::string::npos) << e.what();
        }
    }
}

TEST_F(JsonStore, TheWrittenLayout) {
    save_json(file(), json::object());
    EXPECT_EQ(read(file()), "{}");
    save_json(file(), json{{"side", "يمين"}, {"yaw", 180.0}, {"count", 180}, {"tiny", 1e-05}, {"list", json::array()}});
    EXPECT_EQ(read(file()),
              "{\r\n    \"side\": \"\\u064a\\u0645\\u064a\\u0646\",\r\n    \"yaw\": 180.0,\r\n    \"count\": 180,\r\n"
              "    \"tiny\": 1e-05,\r\n    \"list\": []\r\n}");
    // The written ".0" is what makes the number come back as floating point.
    EXPECT_EQ(load_json(file(), json::object())["yaw"].type(), json::value_t::number_float);
}

TEST_F(JsonStore, FailedWritesAreReportedAndLeaveTheOldFile) {
    save_json(file(), json{{"a", 1}});
    // JSON has no form for NaN, so this save must fail, and the load after it shows that the
    // earlier content was not touched.
    EXPECT_THROW(save_json(file(), json{{"a", std::nan("")}}), launcher::json_store_error);
    EXPECT_EQ(load_json(file(), json::object()), (json{{"a", 1}}));
    // Saving does not create a missing parent folder.
    EXPECT_THROW(save_json(paths().JSON_DIR / "no_folder" / "x.json", json::object()), launcher::json_store_error);
}

TEST_F(JsonStore, TheSettingsFileWithTheDiscordTokenIsOwnerOnly) {
    save_json(paths().SETTINGS_FILE, launcher::DEFAULT_SETTINGS());
    const auto perms = fs::status(paths().SETTINGS_FILE).permissions();
    // The mask keeps the group's and others' bits only. Mode 0600, for example, leaves none of
    // them, while 0644 would leave the two read bits and fail.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(JsonStore, TheProfileFileFollowsTheSavedWorld) {
    const fs::path official = paths().JSON_DIR / "vaults_official.json";
    const fs::path single = paths().JSON_DIR / "vaults_singleplayer.json";
    EXPECT_EQ(launcher::profile_path("vaults"), official);  // no settings file
    struct row {
        const char* settings;
        fs::path expected;
    };
    // The setting need not be a boolean: non-empty text and a non-empty list count as true, even
    // [0], while 0, null and an absent key count as false.
    const row rows[] = {
        {"", official},
        {R"({"lag_offset": 1.5})", official},
        {R"({"singleplayer": true})", single},
        {R"({"singleplayer": "yes"})", single},
        {R"({"singleplayer": ""})", official},
        {R"({"singleplayer": 0})", official},
        {R"({"singleplayer": [0]})", single},
        {R"({"singleplayer": null})", official},
    };
    for (const auto& r : rows) {
        // The file changes between calls with no reload step, so each call has to take the current
        // settings into account.
        write(paths().SETTINGS_FILE, r.settings);
        EXPECT_EQ(launcher::profile_path("vaults"), r.expected) << r.settings;
    }
    // Valid JSON, but not an object, and so refused with the same error as the broken text below.
    write(paths().SETTINGS_FILE, "[1, 2]");
    EXPECT_THROW(launcher::profile_path("vaults"), launcher::json_store_error);
    write(paths().SETTINGS_FILE, "{");
    EXPECT_THROW(launcher::profile_path("vaults"), launcher::json_store_error);
    // A base name with a separator or a parent step must not lead out of the folder. The settings
    // file still holds the broken text from above, so the name has to be refused before the
    // settings can raise their own error.
    for (const char* base : {"../vaults", "a/b", "", ".."}) {
        EXPECT_THROW(launcher::profile_path(base), std::invalid_argument) << base;
    }
}

}  // namespace
