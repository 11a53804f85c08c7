// The practice game played end to end by the real engine: one road per test, each on a
// desktop of its own. A road passes on what the engine achieved in the game's world (its
// state and journal), not on the calls it made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>

#include "road.hpp"

namespace practice {
namespace {

std::string scenario_file(const std::string& name) { return std::string(PRACTICE_SCENARIOS) + "/" + name; }

long count_moved(const road_result& r, const std::string& item, const std::string& to) {
    long total = 0;
    for (const auto& e : events_of(r, "item_moved")) {
        if (e.value("item", "") == item && e.value("to", "") == to) total += e.value("count", 0L);
    }
    return total;
}

long count_taken(const road_result& r, const std::string& item, const std::string& from) {
    long total = 0;
    for (const auto& e : events_of(r, "item_moved")) {
        if (e.value("item", "") == item && e.value("from", "") == from) total += e.value("count", 0L);
    }
    return total;
}

void explain(const road_result& r) {
    std::cerr << "road folder: " << r.folder << "\n--- engine output (last lines) ---\n";
    const std::size_t from = r.output.size() > 40 ? r.output.size() - 40 : 0;
    for (std::size_t i = from; i < r.output.size(); ++i) std::cerr << r.output[i] << '\n';
    std::cerr << "--- log (tail) ---\n" << (r.log.size() > 6000 ? r.log.substr(r.log.size() - 6000) : r.log) << '\n';
}

// CRITICAL is no failure here: the engine reports lying down in the pod at that level.
// A failed road keeps its folder (bot folder, journal, state, log) and says where it is.
void finish(const road_result& r) {
    if (::testing::Test::HasFailure()) {
        explain(r);
    } else if (std::getenv("QV_PRACTICE_KEEP") == nullptr) {
        forget(r);
    }
}

// Runs finish() however the test ends, an ASSERT included.
struct finisher {
    const road_result& r;
    ~finisher() { finish(r); }
};

bool has_screenshot_of(const road_result& r, const std::string& function) {
    return std::any_of(r.screenshots.begin(), r.screenshots.end(),
                       [&](const std::string& name) { return name.find("_" + function + "_") != std::string::npos; });
}

bool log_has_error(const std::string& log) { return log.find(" - ERROR - ") != std::string::npos; }

void expect_pego_visit(const road_result& r) {
    ASSERT_TRUE(r.finished) << "the pego task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    // Taken from the pego, carried to the drop-off, opened and sorted.
    EXPECT_EQ(count_moved(r, "crystal", "character"), 12);
    const auto& structures = r.state.at("structures");
    EXPECT_EQ(structures.at("pego1").value("crystal", 0L), 0);
    EXPECT_EQ(structures.at("dedi_gunpowder").value("gunpowder", 0L), 24);
    EXPECT_EQ(structures.at("dedi_metal").value("metal", 0L), 36);
    EXPECT_EQ(structures.at("dedi_pearl").value("pearl", 0L), 12);
    EXPECT_EQ(count_moved(r, "gunpowder", "dedi_gunpowder"), 24);
    EXPECT_EQ(count_moved(r, "metal", "dedi_metal"), 36);
    EXPECT_EQ(count_moved(r, "pearl", "dedi_pearl"), 12);
    EXPECT_TRUE(r.state.at("carried").empty()) << r.state.dump();
    std::vector<std::string> trips;
    for (const auto& e : events_of(r, "teleported")) trips.push_back(e.value("to", ""));
    EXPECT_NE(std::find(trips.begin(), trips.end(), "pego1"), trips.end());
    EXPECT_NE(std::find(trips.begin(), trips.end(), "dropoff"), trips.end());
    EXPECT_FALSE(events_of(r, "console_command").empty());
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

TEST(PracticeRoad, PegoVisitAt2560x1440) {
    const road_result r = run_road({scenario_file("pego_2560.json"), "pego1", 1, std::chrono::seconds(300)});
    const finisher done{r};
    expect_pego_visit(r);
}

TEST(PracticeRoad, PegoVisitAt1920x1080) {
    const road_result r = run_road({scenario_file("pego_1920.json"), "pego1", 1, std::chrono::seconds(300)});
    const finisher done{r};
    expect_pego_visit(r);
}

// Index of the first event of a kind at or after a position, or -1.
long index_of(const road_result& r, const std::string& event, long from = 0) {
    for (long i = std::max(0L, from); i < static_cast<long>(r.journal.size()); ++i) {
        if (r.journal[static_cast<std::size_t>(i)].value("event", "") == event) return i;
    }
    return -1;
}

TEST(PracticeRoad, RenderTaskLiesInThePodAndTheNextTaskLeavesIt) {
    // The pego visit first, then the render task, then the pego again once its delay is over.
    road_options o{scenario_file("render_2560.json"), "pego1", 2, std::chrono::seconds(300)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the second pego visit was not counted in time";
    EXPECT_GE(r.snapshot.at("counts").value("render", 0), 1);
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const long pod = index_of(r, "entered_pod");
    ASSERT_GE(pod, 0) << "the character never lay down in the tek pod";
    const long dropped = index_of(r, "drop_all", pod);
    EXPECT_GT(dropped, pod) << "the inventory was not dropped in the pod";
    long tribelog = -1;
    for (long i = pod; i < static_cast<long>(r.journal.size()); ++i) {
        const auto& e = r.journal[static_cast<std::size_t>(i)];
        if (e.value("event", "") == "screen_opened" && e.value("screen", "") == "tribelog") {
            tribelog = i;
            break;
        }
    }
    EXPECT_GT(tribelog, dropped) << "the tribe log was not opened after the drop";
    EXPECT_GT(index_of(r, "left_pod", pod), tribelog) << "the next task did not leave the pod";
    EXPECT_FALSE(r.state.value("in_pod", true));
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

double yaw_gap(double a, double b) {
    const double d = std::fmod(std::fmod(a - b + 180.0, 360.0) + 360.0, 360.0) - 180.0;
    return std::fabs(d);
}

TEST(PracticeRoad, PegoVisitGetsThroughItsFaults) {
    road_options o{scenario_file("recovery_2560.json"), "pego1", 1, std::chrono::seconds(300)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the pego task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    // The pego that opens only at the third press is still emptied.
    EXPECT_EQ(events_of(r, "open_refused").size(), 2u);
    EXPECT_EQ(count_moved(r, "crystal", "character"), 12);
    EXPECT_EQ(r.state.at("structures").at("pego1").value("crystal", 0L), 0);
    EXPECT_NE(r.log.find("trying to open strucuture inventory 3 / 3"), std::string::npos);
    // Garbage console text once: discarded, read again, and the visit still faces the station.
    EXPECT_EQ(events_of(r, "console_garbage").size(), 1u);
    EXPECT_NE(r.log.find("ccc data failed validation, discarding and retrying"), std::string::npos);
    EXPECT_LE(yaw_gap(r.state.value("yaw", 999.0), 0.0), 3.0) << r.state.dump();
    // The late teleporter screen is waited for.
    EXPECT_EQ(events_of(r, "screen_late").size(), 1u);
    // The full vault is opened, logged and left as it was; the visit goes on to the end.
    EXPECT_NE(r.log.find("your vault is full skipping adding items"), std::string::npos);
    EXPECT_EQ(r.state.at("structures").at("vault_full_one").value("metal", 0L), 100);
    EXPECT_EQ(r.state.at("structures").at("dedi_metal").value("metal", 0L), 36);
    EXPECT_TRUE(r.state.at("carried").empty()) << r.state.dump();
    EXPECT_FALSE(log_has_error(r.log)) << "none of these faults is an error for the engine";
}

TEST(PracticeRoad, DisconnectEndsWithTheServerRejoinedAndTheNextTaskRun) {
    road_options o{scenario_file("disconnect_2560.json"), "pego1", 2, std::chrono::seconds(300)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the task after the disconnect was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const long dropped = index_of(r, "disconnected");
    ASSERT_GE(dropped, 0);
    const long rejoined = index_of(r, "rejoined", dropped);
    EXPECT_GT(rejoined, dropped) << "the server was not rejoined";
    EXPECT_GT(index_of(r, "left_pod", rejoined), rejoined) << "the next task did not run after the rejoin";
    EXPECT_NE(r.log.find("we are disconnected from the server"), std::string::npos);
    EXPECT_NE(r.log.find("joined back into the server"), std::string::npos);
    EXPECT_TRUE(has_screenshot_of(r, "check_disconnected")) << "the disconnect's CRITICAL record saved no screenshot";
    EXPECT_EQ(r.state.value("screen", ""), "world");
}

TEST(PracticeRoad, CrashEndsWithTheGameRestartedThroughSteamAndTheServerRejoined) {
    road_options o{scenario_file("crash_2560.json"), "pego1", 2, std::chrono::seconds(300)};
    o.steam = true;
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the task after the crash was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const long crashed = index_of(r, "crashed");
    ASSERT_GE(crashed, 0);
    const long restarted = index_of(r, "game_restarted", crashed);
    EXPECT_GT(restarted, crashed) << "the game was not started again";
    const long rejoined = index_of(r, "rejoined", restarted);
    EXPECT_GT(rejoined, restarted) << "the server was not rejoined";
    EXPECT_GT(index_of(r, "left_pod", rejoined), rejoined) << "the next task did not run after the rejoin";
    EXPECT_NE(r.log.find("launching game with appid 2399830 via steam"), std::string::npos);
    EXPECT_TRUE(has_screenshot_of(r, "check_disconnected")) << "the crash's CRITICAL record saved no screenshot";
    EXPECT_NE(r.log.find("we are disconnected from the server"), std::string::npos);
}

TEST(PracticeRoad, DudezRoomVisitMakesSeedsAndFeedsBothSides) {
    road_options o{scenario_file("dudez_2560.json"), "dudez1_right+dudez1_left", 1, std::chrono::seconds(300)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the dudez task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const auto& structures = r.state.at("structures");
    // The berry refill, once, before the first seeds.
    EXPECT_EQ(count_taken(r, "mejoberry", "berries_upper"), 100);
    EXPECT_EQ(count_taken(r, "mejoberry", "berries_lower"), 60);
    EXPECT_TRUE(structures.at("berries_upper").empty());
    EXPECT_TRUE(structures.at("berries_lower").empty());
    const auto made = events_of(r, "seeds_made");
    ASSERT_EQ(made.size(), 2u) << "seeds are made once for each side";
    EXPECT_EQ(made[0].value("seeds", 0L), 80);
    EXPECT_EQ(made[1].value("seeds", 0L), 80);
    // Both sides: emptied, their crop plots fertilized, and fed the seeds.
    for (const char* side : {"right", "left"}) {
        const std::string dudez = std::string("dudez1_") + side;
        EXPECT_EQ(structures.at(dudez).value("seed", 0L), 80) << dudez;
        EXPECT_EQ(structures.at(dudez).value("snow owl pellet", 0L), 0) << dudez;
    }
    EXPECT_EQ(structures.at("crop_right").value("snow owl pellet", 0L), 20);
    EXPECT_EQ(structures.at("crop_left").value("snow owl pellet", 0L), 15);
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

TEST(PracticeRoad, PegoVisitWithArabicStationAndTeleporterNames) {
    // The drop-off "مخزن 3" is listed before "بيجو 3": a search that kept only " 3" would pick it.
    road_options o{scenario_file("arabic_2560.json"), "بيجو 3", 1, std::chrono::seconds(300)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the pego task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    std::vector<std::string> trips;
    for (const auto& e : events_of(r, "teleported")) trips.push_back(e.value("to", ""));
    ASSERT_GE(trips.size(), 2u);
    EXPECT_EQ(trips[0], "بيجو 3") << "the first trip went to the wrong station";
    EXPECT_NE(std::find(trips.begin(), trips.end(), "مخزن 3"), trips.end());
    EXPECT_EQ(count_moved(r, "crystal", "character"), 12);
    const auto& structures = r.state.at("structures");
    EXPECT_EQ(structures.at("dedi_gunpowder").value("gunpowder", 0L), 24);
    EXPECT_EQ(structures.at("dedi_metal").value("metal", 0L), 36);
    EXPECT_EQ(structures.at("dedi_pearl").value("pearl", 0L), 12);
    EXPECT_TRUE(r.state.at("carried").empty()) << r.state.dump();
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

}  // namespace
}  // namespace practice
