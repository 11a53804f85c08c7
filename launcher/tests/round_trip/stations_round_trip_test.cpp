// What the station pages' rules write is what the engine reads: the lists go through
// save_json into a temporary bot folder and come back through the engine's task list and its
// Y-TRAP loader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "pages/station_rules.hpp"
#include "source/dudez_bot/stations.hpp"
#include "source/dudez_bot/y_trap.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/task_manager.hpp"
#include "utilities/json_store.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;
namespace rules = launcher::station_rules;
namespace stations = source::dudez_bot::stations;

// Passes station lists through the launcher's rules and its JSON store, then checks the tasks and
// traps the engine builds from the same files. Both sides depend on process-wide state: the
// launcher's folder layout, the working directory and the settings the engine has loaded. SetUp
// fixes these in that order, since the settings path comes from the layout. Tests that need other
// settings call use_settings again before they build tasks.
class StationsRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        folder_ = fs::temp_directory_path() / ("qv_stations_round_trip_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        // The launcher's layout puts the bot folder under its own; the engine runs inside it.
        launcher::set_layout(launcher::make_folder_layout(folder_, folder_ / "tmp"));
        // The missing parent folders are created as well, and the next line can enter the bot
        // folder only if it exists.
        fs::create_directories(launcher::layout().JSON_DIR);
        fs::current_path(launcher::layout().DUDEZ_DIR);
        use_settings(json::object());
    }
    void TearDown() override {
        // Going back comes first, so that the process is not left standing in a deleted folder.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    // Starts from the defaults on every call, so changes do not add up: a test that switches on a
    // second option has to pass the first one again. The engine reads the file only in load(),
    // which is why the save comes before it.
    static void use_settings(const json& changes) {
        json settings = launcher::DEFAULT_SETTINGS();
        settings["singleplayer"] = true;
        settings.update(changes);
        launcher::save_json(launcher::layout().SETTINGS_FILE, settings);
        source::settings::load();
    }
    // A file that does not exist yet reads as an empty list, so the first add needs no special
    // case.
    static json load(const fs::path& path) { return launcher::load_json(path, json::array()); }
    static void save(const fs::path& path, const json& list) { launcher::save_json(path, list); }

    // Picks the tasks of one type and keeps their order. The pointers are borrowed from the task
    // list and must not be used after that list is replaced or destroyed.
    template <class T>
    static std::vector<const T*> of_type(const std::vector<source::task_manager::task_ref>& tasks) {
        std::vector<const T*> found;
        for (const auto& t : tasks) {
            if (const auto* typed = dynamic_cast<const T*>(t.get())) found.push_back(typed);
        }
        return found;
    }

private:
    fs::path previous_, folder_;
};

TEST_F(StationsRoundTrip, AddedRoomsMakeOneDudezTaskWithTheirRoomsInOrder) {
    const fs::path file = launcher::layout().DUDEZ_FILE;
    // The rules take a list and return the changed one without touching the disk. Reading the file
    // again for each step makes every intermediate list pass through the stored form too.
    save(file, rules::add_dudez_room(load(file), "DUDEZPAIR001", ""));
    save(file, rules::add_dudez_room(load(file), "DUDEZPAIR002", "BERRY2"));
    json list = load(file);
    list.push_back(json::parse(R"({"name": "snail", "teleporter": "DUDEZPAIR002", "side": "left",
                                   "resource_type": "collect", "depo_tp": "DEPO"})"));
    save(file, list);
    // The room's edit reaches the collection record too; it stays a task of its own.
    save(file, *rules::edit_dudez_room(load(file), "DUDEZPAIR002", "PAIR2", "BERRY2"));

    const auto tasks = source::task_manager::build_task_list();
    const auto dudez = of_type<stations::dudez_station>(tasks);
    ASSERT_EQ(dudez.size(), 1u);
    // Either side of a room is a record of its own, so two rooms give four names but only two
    // entries in rooms.
    EXPECT_EQ(dudez[0]->name, "dudez1+dudez2+dudez3+dudez4");
    EXPECT_EQ(dudez[0]->rooms, (std::vector<stations::room>{{"DUDEZPAIR001", {"right", "left"}, "DUDEZBERRYSTATION"},
                                                            {"PAIR2", {"right", "left"}, "BERRY2"}}));
    const auto snails = of_type<stations::snail_pheonix>(tasks);
    ASSERT_EQ(snails.size(), 1u);
    EXPECT_EQ(snails[0]->teleporter_name, "PAIR2");
    EXPECT_EQ(snails[0]->depo_tp, "DEPO");
}

TEST_F(StationsRoundTrip, PegoStationsBecomeTasksWithTheirDelaysOrOneCombinedTask) {
    const fs::path file = launcher::layout().PEGO_FILE;
    save(file, rules::add_pego(load(file), "pego1", *rules::read_pego_delay(" 900 ").seconds));
    // The delay is typed in Arabic-Indic digits and stands for 1800. The edit below replaces it
    // with 1200, so here it only has to be accepted as a number.
    save(file, rules::add_pego(load(file), "pego2", *rules::read_pego_delay("١٨٠٠").seconds));
    // The edit takes a row rather than a name, and rows[1] is pego2 because the rows follow the
    // file order.
    const auto rows = rules::pego_rows(load(file), "");
    save(file, rules::edit_pego(load(file), rows[1], "PEGO2TP", 1200));
    use_settings({{"pego_enabled", true}});
    auto tasks = source::task_manager::build_task_list();
    const auto pegos = of_type<stations::pego_station>(tasks);
    ASSERT_EQ(pegos.size(), 2u);
    EXPECT_EQ(pegos[0]->get_requeue_delay(), 900);
    EXPECT_EQ(pegos[1]->teleporter_name, "PEGO2TP");
    EXPECT_EQ(pegos[1]->get_requeue_delay(), 1200);

    // pego_enabled is repeated because use_settings starts again from the defaults.
    use_settings({{"pego_enabled", true}, {"pego_combined", true}});
    // Assigning the new list may free the stations that pegos points to, so nothing below reads
    // pegos.
    tasks = source::task_manager::build_task_list();
    const auto combined = of_type<stations::combined_pego_station>(tasks);
    ASSERT_EQ(combined.size(), 1u);
    // The combined name is built from the station names and still says pego2, although the edit
    // gave that station the teleporter PEGO2TP.
    EXPECT_EQ(combined[0]->name, "pego1+pego2");
    EXPECT_EQ(combined[0]->teleporters, (std::vector<std::string>{"pego1", "PEGO2TP"}));
}

TEST_F(StationsRoundTrip, TheYTrapRunReadsTheSavedStations) {
    const fs::path file = launcher::profile_path("y_trap_stations");
    // The suffix comes from the singleplayer setting, so the settings must be written before the
    // path is asked for.
    EXPECT_EQ(file, launcher::layout().JSON_DIR / "y_trap_stations_singleplayer.json");
    json list = json::array();
    // The side is given as the Arabic label, here the word for right and below the word for left;
    // the engine must find the plain English value in the file.
    list.push_back(rules::new_y_trap_station("trap001", "DUDEZPAIR001", "يمين", list));
    list.push_back(rules::new_y_trap_station("trap002", "DUDEZPAIR002", "يسار", list));
    save(file, list);
    const json read = source::dudez_bot::y_trap::load_traps();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]["dudez_side"], "left");
    std::size_t rows = 0;
    for (const char* group : {"crop_right", "crop_front", "crop_left"}) {
        for (const auto& row : read[1][group]) {
            EXPECT_EQ(row.size(), 3u);
            ++rows;
        }
    }
    // A new station brings eight rows for each of the three crop groups, 3 * 8 = 24, and a row has
    // three parts: two angles and a flag.
    EXPECT_EQ(rows, 24u);
    EXPECT_EQ(read[0]["crop_front"][7], json::parse("[-86.46, 55.83, true]"));
}

TEST_F(StationsRoundTrip, ASavedYTrapStationSilencesTheNoStationsWarningUntilTheLastIsDeleted) {
    namespace logs = source::logs::dudezlogs;
    use_settings({{"y_trap_enabled", true}});
    const fs::path file = launcher::profile_path("y_trap_stations");
    // The old records are cleared before the build, so a warning from an earlier call cannot
    // count. The task list itself is thrown away; only what was logged while building it matters.
    const auto warned = [] {
        logs::clear_captured_records();
        source::task_manager::build_task_list();
        for (const auto& record : logs::captured_records()) {
            if (record.level == logs::WARNING_LEVEL && record.message.find("no Y-TRAP stations") != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(warned()) << "no file yet";
    // The page's add, then its card save with a pasted row.
    json list = json::array();
    list.push_back(rules::new_y_trap_station("trap001", "DUDEZPAIR001", "يمين", list));
    save(file, list);
    EXPECT_FALSE(warned());
    list = load(file);
    rules::normalize_y_trap_entry(list[0]);
    std::vector<rules::y_trap_point_text> shown(8, {"4.00 -27.00", true});  // the card's eight rows
    // One of the eight rows differs from the others, which lets the check below tell that the
    // pasted text reached row 0.
    shown[0].angle = "-9.05 3.17";
    ASSERT_TRUE(rules::sync_y_trap_record(list[0], {{"crop_right", shown}}));
    save(file, list);
    EXPECT_FALSE(warned());
    // The text is split into two numbers and joined with the row's flag, so "-9.05 3.17" with true
    // becomes [-9.05, 3.17, true].
    EXPECT_EQ(source::dudez_bot::y_trap::load_traps()[0]["crop_right"][0], json::parse("[-9.05, 3.17, true]"));
    // The page's delete of the last station writes an empty list.
    list.erase(list.begin());
    save(file, list);
    // An empty list in the file has to warn just as the missing file did at the start.
    EXPECT_TRUE(warned());
}

}  // namespace
