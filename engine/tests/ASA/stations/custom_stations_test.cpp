/*
 * Checks the lookup of a station by name in the JSON file of the active profile. Input falls into
 * three groups: nothing to find gives a default record silently, text that breaks off gives the
 * default and one warning, and readable content of the wrong shape throws station_file_error. The
 * tests rewrite the file between lookups and count on each lookup seeing its present content. The
 * memory of an issued warning is shared between tests, so the fixture clears it on both sides of
 * each one.
 */
#include "source/ASA/stations/custom_stations.hpp"

#include <gmock/gmock.h>

#include "../../engine_test_support.hpp"

namespace engine_test {
namespace {

using ::testing::HasSubstr;
namespace stations = source::ASA::stations::custom_stations;

class StationFile : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        // Without this, a test could find its warning already given by an earlier one and count
        // none.
        stations::testing::forget_warning();
        // The default record takes its yaw from this setting; 35 differs from the zeros of the
        // other numbers, so a yaw that was merely left at zero would show.
        source::settings::install(settings_with({{"station_yaw", 35}}));
    }
    void TearDown() override {
        stations::testing::forget_warning();
        engine_test::TearDown();
    }
    // The profile is part of the file name: "singleplayer" writes
    // json_files/stations_singleplayer.json.
    static void stations_file(const std::string& text, const std::string& profile = "official") {
        write_file("json_files/stations_" + profile + ".json", text);
    }
    static void expect_default(const stations::station_metadata& r, const std::string& name) {
        EXPECT_EQ(r.name, name);
        EXPECT_EQ(r.xpos, 0);
        EXPECT_EQ(r.ypos, 0);
        EXPECT_EQ(r.zpos, 0);
        // ASSERT_TRUE leaves only this helper. It protects the access to yaw on the next line,
        // while the calling test carries on.
        ASSERT_TRUE(r.yaw.has_value());
        EXPECT_EQ(r.yaw->number(), 35);
        EXPECT_EQ(r.pitch, 0);
        EXPECT_FALSE(r.side.has_value());
        EXPECT_FALSE(r.resource.has_value());
    }
};

TEST_F(StationFile, NothingToReadGivesTheDefaultRecordSilently) {
    struct row {
        const char* what;
        // No value means that no file is written at all, which is a different case from a file
        // holding only blanks.
        std::optional<std::string> text;
    };
    const std::vector<row> rows = {
        {"missing", std::nullopt},
        {"blank", std::string(" \r\n\t ")},
        {"empty list", std::string("[]")},
        {"empty object", std::string("{}")},
        {"no match", std::string(R"([{"name": "P1", "xpos": 1, "ypos": 2, "zpos": 3, "yaw": 10}])")},
        {"other case", std::string(R"([{"name": "iguanadon", "xpos": 1, "ypos": 2, "zpos": 3, "yaw": 10}])")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Removes what the row before wrote, so that rows do not depend on their order. Removing a
        // file that is not there is no error.
        fs::remove("json_files/stations_official.json");
        if (r.text) stations_file(*r.text);
        expect_default(stations::get_station_metadata("Iguanadon"), "Iguanadon");
    }
    // Read after the loop, so it covers every row: even a missing file leaves no record. The last
    // row also shows that names are compared with case, as "iguanadon" does not answer for
    // "Iguanadon".
    EXPECT_TRUE(logs::captured_records().empty());
    EXPECT_EQ(stations::station_file(), "json_files/stations_official.json");
}

TEST_F(StationFile, TheFirstElementOfTheNameGivesCoordinatesAndYaw) {
    // P1 appears twice and the first one counts, so its yaw is 10 and not 20. Its pitch of 45 and
    // its resource are in the file but do not reach the record, which keeps the default for both.
    stations_file(R"([
        {"name": "P1", "xpos": 1.5, "ypos": -2, "zpos": "far", "yaw": 10, "pitch": 45, "resource": "x"},
        {"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 20},
        {"name": "P2", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": "90"}
    ])");
    const auto p1 = stations::get_station_metadata("P1");
    EXPECT_EQ(p1.name, "P1");
    EXPECT_EQ(p1.xpos, 1.5);
    EXPECT_EQ(p1.ypos, -2);
    EXPECT_EQ(p1.zpos, "far");  // never read: kept as stored
    EXPECT_EQ(p1.yaw->number(), 10);
    EXPECT_EQ(p1.pitch, 0);
    EXPECT_FALSE(p1.resource.has_value());
    EXPECT_EQ(stations::get_station_metadata("P2").yaw->number(), 90);  // a text holding a number

    // each lookup is a record of its own
    auto mine = stations::get_station_metadata("P1");
    mine.side = "right";
    EXPECT_FALSE(stations::get_station_metadata("P1").side.has_value());
}

TEST_F(StationFile, OnlyTheActiveProfilesFileIsRead) {
    // Only the singleplayer file exists, so the first lookup falls back to the default. Once the
    // setting changes, the same call finds yaw 10, so the profile has to be worked out at lookup
    // time and not once at the start.
    stations_file(R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 10}])", "singleplayer");
    expect_default(stations::get_station_metadata("P1"), "P1");
    source::settings::install(settings_with({{"station_yaw", 35}, {"singleplayer", true}}));
    EXPECT_EQ(stations::get_station_metadata("P1").yaw->number(), 10);
}

TEST_F(StationFile, ABrokenFileIsNamedOnceUntilItChanges) {
    // The text stops in the middle of an object, which is a parse error and not an exception for
    // the caller.
    stations_file("[{\"name\": \"P1\",");
    expect_default(stations::get_station_metadata("P1"), "P1");
    // Asking for another station adds no second warning: the warning belongs to the state of the
    // file, not to the name.
    expect_default(stations::get_station_metadata("P2"), "P2");
    auto warnings = messages_at(logs::WARNING_LEVEL);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("json_files/stations_official.json"));
    EXPECT_THAT(warnings[0], HasSubstr("parse error"));

    // One more blank leaves the text just as broken, but the file is no longer the one warned
    // about, so the count goes from 1 to 2.
    stations_file("[{\"name\": \"P1\", ");  // another size
    expect_default(stations::get_station_metadata("P1"), "P1");
    EXPECT_EQ(messages_at(logs::WARNING_LEVEL).size(), 2u);

    stations_file(R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 10}])");
    EXPECT_EQ(stations::get_station_metadata("P1").yaw->number(), 10);
    EXPECT_EQ(messages_at(logs::WARNING_LEVEL).size(), 2u);
}

TEST_F(StationFile, WhatALookupCannotUseFailsIt) {
    struct row {
        const char* what;
        std::string text;
        const char* names;  // a part of the error text
    };
    // The elements are checked on the way to the match, so an unnamed one ahead of a good P1 still
    // fails the lookup. A coordinate has to be present but need not be a number: a missing zpos
    // fails here, while "far" is accepted in the test above. The yaw must be a number or a text
    // holding one.
    const std::vector<row> rows = {
        {"unnamed element before the match", R"([{"yaw": 1}, {"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 1}])",
         "no \"name\""},
        {"match without yaw", R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0}])", "\"P1\" has no \"yaw\""},
        {"match without zpos", R"([{"name": "P1", "xpos": 0, "ypos": 0, "yaw": 1}])", "has no \"zpos\""},
        {"an object", R"({"name": "P1"})", "not a list of stations"},
        {"a number", "7", "not a list of stations"},
        {"not objects", R"([1, 2])", "not a station"},
        {"yaw abc", R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": "abc"}])", "\"yaw\" of the station \"P1\""},
        {"yaw true", R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": true}])", "\"yaw\" of the station \"P1\""},
        {"yaw null", R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": null}])", "\"yaw\" of the station \"P1\""},
        {"not UTF-8", "[{\"name\": \"P\xff\"}]", "not valid UTF-8"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        stations_file(r.text);
        try {
            (void)stations::get_station_metadata("P1");
            // Not fatal, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const stations::station_file_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("json_files/stations_official.json"));
            EXPECT_THAT(e.what(), HasSubstr(r.names));
        }
    }
    // a bad yaw elsewhere in the file fails only its own station
    stations_file(R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 5},
                      {"name": "P2", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": "abc"}])");
    EXPECT_EQ(stations::get_station_metadata("P1").yaw->number(), 5);

    // The file has to go first, because a directory cannot be created where a regular file has the
    // name. The directory then stands for something that exists but cannot be read, which throws,
    // whereas a missing file gives the default.
    fs::remove("json_files/stations_official.json");
    fs::create_directories("json_files/stations_official.json");
    EXPECT_THROW((void)stations::get_station_metadata("P1"), stations::station_file_error);
    // The failures above reach the caller as exceptions only and are not logged as warnings too.
    EXPECT_TRUE(messages_at(logs::WARNING_LEVEL).empty());
}

}  // namespace
}  // namespace engine_test
