// What the angle save writes is what the engine reads: the launcher's merges write the files,
// the engine's own readers load them, in a temporary bot folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "constants/default_tables.hpp"
#include "pages/angle_rules.hpp"
#include "source/ASA/stations/custom_stations.hpp"
#include "source/dudez_bot/deposit.hpp"
#include "source/dudez_bot/dudez.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/settings.hpp"
#include "utilities/json_store.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;
namespace rules = launcher::angle_rules;

// Builds angle data with the launcher's rules, stores it as JSON and compares what the engine's
// loaders return for it. Those loaders are not given a path, so the two sides meet through the
// process's working directory and the singleplayer setting, which goes with the suffix of the file
// names used here. SetUp therefore enters a folder of its own, writes the settings there and loads
// them before a test saves anything. All paths are relative and depend on that order.
class AnglesRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        folder_ = fs::temp_directory_path() / ("qv_angles_round_trip_" + std::to_string(::getpid()));
        // A run that was cut short may have left a folder under the same process id, and its files
        // would be read as if this test had saved them.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "json_files");
        fs::current_path(folder_);
        json settings = launcher::DEFAULT_SETTINGS();
        settings["singleplayer"] = true;
        save("json_files/settings.json", settings);
        source::settings::load();
        source::ASA::stations::custom_stations::testing::forget_warning();
    }
    void TearDown() override {
        // The process leaves the folder before it is deleted. Otherwise the working directory
        // would no longer exist, and the next SetUp could not read it.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    static void save(const std::string& path, const json& data) { common::write_json(path, data); }
    static json load(const std::string& path) { return common::read_json(path).document; }

private:
    fs::path previous_, folder_;
};

// The file starts with pego1 twice and without pego2, so the shared angle has to cope with both a
// duplicate and a missing name. Whichever record the engine picks, the old yaws 3 and 4 and the
// old pitch 5 must not come through.
TEST_F(AnglesRoundTrip, TheSharedPegoYawReachesEveryRecordTheEngineFinds) {
    const std::string file = "json_files/stations_singleplayer.json";
    save(file, json::parse(R"([{"name": "render", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 1, "pitch": 0},
        {"name": "pego1", "xpos": 1, "ypos": 2, "zpos": 3, "yaw": 3, "pitch": 5, "side": "left"},
        {"name": "pego1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 4, "pitch": 0}])"));
    save(file, rules::apply_shared_angle(load(file), {"pego1", "pego2"}, 90.123));
    namespace stations = source::ASA::stations::custom_stations;
    for (const char* name : {"pego1", "pego2"}) {
        const auto metadata = stations::get_station_metadata(name);
        // The yaw is optional and is dereferenced on the next line, so the test has to stop here
        // if it is absent.
        ASSERT_TRUE(metadata.yaw) << name;
        EXPECT_DOUBLE_EQ(metadata.yaw->number(), 90.123) << name;
        EXPECT_EQ(metadata.pitch, 0.0);
    }
}

TEST_F(AnglesRoundTrip, TheDepositAndIndustryReadersLoadTheSavedAngles) {
    const std::string deposit_file = "json_files/deposit_angles_singleplayer.json";
    // The members are filled by position. The checks below show the first pair arriving as the
    // right face, the second as the left face, the fourth as grinder_deposit and the first stack
    // as right_dedi_stack; swapping two entries would still compile.
    rules::deposit_values values{{-50.5, 2.25}, {-140, 2.2}, {93, 3}, {91.5, -6}, {3, -4},
                                 rules::stack_json({{12, 21, true}, {12, -14, false}, {12, -43, false}}),
                                 rules::stack_json({{130, 10, false}, {57, 10, false}, {130, 42, false}, {57, 42, false}})};
    save(deposit_file, rules::merge_deposit_angles(json::object(), values));
    const auto faces = source::dudez_bot::dudez::load_dudez_face();
    EXPECT_EQ(faces.right, (std::vector<double>{-50.5, 2.25}));
    EXPECT_EQ(faces.left, (std::vector<double>{-140, 2.2}));
    const json deposit = source::dudez_bot::deposit::load_deposit_angles();
    // JSON numbers compare by value, so 12 and 12.0 are equal here; the checks do not pin how a
    // number is written in the file.
    EXPECT_EQ(deposit.at("grinder_deposit"), json::parse("[91.5, -6.0]"));
    EXPECT_EQ(deposit.at("right_dedi_stack")[0], json::parse("[12.0, 21.0, true]"));

    const std::string dedis_file = "json_files/dedis_singleplayer.json";
    save(dedis_file, json::parse(R"([{"dediID": "deposit", "active": true, "dediBoxes": [{"resource": "metal", "crouched": false}]}])"));
    // The edit names record 0 by index and dediID and brings one angle and one resource for its
    // single box. The merge replaces the resource and adds the location but keeps the crouched
    // flag.
    save(dedis_file, rules::merge_dedis(load(dedis_file), {{0, json("deposit"), {{4, -27}}, {"cementing"}}}));
    EXPECT_EQ(load(dedis_file)[0]["dediBoxes"][0], json::parse(R"({"resource": "cementing", "crouched": false,
                                                                 "location": {"yaw": 4.0, "pitch": -27.0}})"));

    // No polymer angles are saved yet, so the values come from the 90 passed in and from the dedis
    // file, which must already hold the merge above: its box at 4, -27 becomes the first
    // lab_dedi_stack entry. The two megalab yaws lie evenly around 90, at 90 + 88.57 and 90 -
    // 88.57.
    const json polymer = rules::load_polymer_angles(json::object(), [&] { return load(dedis_file); }, json(90));
    save("json_files/polymer_angles_singleplayer.json", polymer);
    const json engine = source::dudez_bot::polymer::load_polymer_angles();
    EXPECT_EQ(engine.at("megalab"), json::parse("[178.57, -17.09]"));
    EXPECT_EQ(engine.at("megalab_left"), json::parse("[1.43, -17.09]"));
    EXPECT_EQ(engine.at("lab_dedi_stack")[0], json::parse("[4.0, -27.0, false]"));
    EXPECT_EQ(engine.at("shard_dedi_stack").size(), 6u);
}

}  // namespace
