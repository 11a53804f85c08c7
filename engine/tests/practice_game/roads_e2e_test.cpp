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

#include "pego_outcome.hpp"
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
    expect_pego_sorted(r.state);
    EXPECT_EQ(count_moved(r, "gunpowder", "dedi_gunpowder"), 24);
    EXPECT_EQ(count_moved(r, "metal", "dedi_metal"), 36);
    EXPECT_EQ(count_moved(r, "pearl", "dedi_pearl"), 12);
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

TEST(PracticeRoad, DudezVisitOverTheSlotCapDropsSingleStacks) {
    // Six slots: the right dudez's pellets fill them, the left dudez's seeds too.
    road_options o{scenario_file("dudez_overfull_2560.json"), "dudez1_right+dudez1_left", 1, std::chrono::seconds(300)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the dudez task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    EXPECT_NE(r.log.find("player is overcapped"), std::string::npos);
    EXPECT_NE(r.log.find("DUDEZ is full of seeds"), std::string::npos);
    // Eight DropItem presses a side, each over the character's first slot: a stack or nothing.
    EXPECT_TRUE(events_of(r, "drop_missed").empty()) << "a DropItem press missed the first slot";
    EXPECT_EQ(events_of(r, "item_dropped").size() + events_of(r, "drop_nothing").size(), 16u);
    long pellets = 0, seeds = 0;
    for (const auto& e : events_of(r, "item_dropped")) {
        const std::string item = e.value("item", "");
        const double yaw = e.value("yaw", 999.0);
        if (item == "snow owl pellet") {
            EXPECT_EQ(e.value("count", 0L), 10);
            EXPECT_LE(yaw_gap(yaw, -50), 3.0) << "pellets are dropped facing the right dudez";
            pellets += e.value("count", 0L);
        } else if (item == "seed") {
            EXPECT_EQ(e.value("count", 0L), 100);
            EXPECT_LE(yaw_gap(yaw, 50), 3.0) << "seeds are dropped with the back to the left dudez";
            seeds += e.value("count", 0L);
        } else {
            ADD_FAILURE() << "dropped " << item;
        }
    }
    // Right: five slots of pellets taken, the fifty left in the dudez dropped from it.
    EXPECT_EQ(count_taken(r, "snow owl pellet", "dudez1_right"), 100);
    EXPECT_EQ(pellets, 50);
    // Left: its seeds fill the character up to six slots; all six are dropped.
    EXPECT_EQ(seeds, 600);
    const auto& structures = r.state.at("structures");
    EXPECT_EQ(structures.at("dudez1_right").value("seed", 0L), 80) << "the right dudez was still fed";
    EXPECT_EQ(structures.at("dudez1_right").value("snow owl pellet", 0L), 0);
    EXPECT_EQ(structures.at("dudez1_left").value("seed", 0L), 480);
    EXPECT_EQ(r.state.at("ground").value("snow owl pellet", 0L), 100);
    EXPECT_EQ(r.state.at("ground").value("seed", 0L), 600);
    EXPECT_FALSE(log_has_error(r.log)) << "an over-full character is no error";
}

TEST(PracticeRoad, YTrapStationHarvestedAndItsDudezFedTheTraps) {
    road_options o{scenario_file("y_trap_2560.json"), "ydudez_right", 1, std::chrono::seconds(360)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the dudez task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    EXPECT_NE(r.log.find("Y-TRAP visiting ytrap1"), std::string::npos);
    const auto& structures = r.state.at("structures");
    // Every plot of the three groups emptied but the one that never opens, whose skip is logged.
    for (const char group : {'r', 'f', 'l'}) {
        for (int i = 1; i <= 8; ++i) {
            const std::string plot = std::string("crop_") + group + std::to_string(i);
            if (plot == "crop_f4") continue;
            EXPECT_TRUE(structures.at(plot).empty()) << plot << " " << structures.at(plot).dump();
        }
    }
    EXPECT_EQ(structures.at("crop_f4").value("plant species y trap", 0L), 3);
    EXPECT_NE(r.log.find("harvest_crop: inventory that opened isn't a crop plot - skipping this one (1/7 consecutive)"),
              std::string::npos);
    EXPECT_NE(r.log.find("harvest_crop: no seed/plant found in this crop plot yet - skipping the transfer"),
              std::string::npos)
        << "the empty plot crop_f8";
    // A plot of seeds alone and one of plants alone are both taken.
    EXPECT_EQ(count_taken(r, "plant species y seed", "crop_l7"), 4);
    EXPECT_EQ(count_taken(r, "plant species y trap", "crop_l8"), 5);
    // At the dudez station: one Use stores the seeds, the dudez is emptied and fed the traps.
    EXPECT_EQ(structures.at("ydedi_seed").value("plant species y seed", 0L), 44);
    EXPECT_EQ(structures.at("ydudez_right").value("plant species y trap", 0L), 65);
    EXPECT_EQ(structures.at("ydudez_right").value("snow owl pellet", 0L), 0);
    EXPECT_EQ(r.state.at("carried"), json({{"snow owl pellet", 30}})) << r.state.dump();
    std::vector<std::string> trips;
    for (const auto& e : events_of(r, "teleported")) trips.push_back(e.value("to", ""));
    EXPECT_EQ(trips, (std::vector<std::string>{"ytrap1", "ydudez"}));
    EXPECT_LE(yaw_gap(r.state.value("yaw", 999.0), 0.0), 3.0) << "the visit ends at the station yaw";
    // The one ERROR is the inventory's own, for the plot that never opened.
    const std::string open_error = " - ERROR - open - unable to open up the objects inventory";
    std::size_t errors = 0;
    for (std::size_t at = r.log.find(" - ERROR - "); at != std::string::npos; at = r.log.find(" - ERROR - ", at + 1)) {
        ++errors;
        EXPECT_EQ(r.log.compare(at, open_error.size(), open_error), 0) << r.log.substr(at, 120);
    }
    EXPECT_EQ(errors, 1u);
}

TEST(PracticeRoad, IndustryTripsPullCraftAllAndStoreTheResults) {
    // Polymer and cementing paste on: two trips, the second collecting what the first queued.
    road_options o{scenario_file("industry_2560.json"), "industry", 2, std::chrono::seconds(420)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the second industry trip was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const auto& structures = r.state.at("structures");
    // The stacks found before each pull: the left megalab's 3 then the 2 it crafted, the right
    // one's 1 then none, the replicator's 3 and 3.
    EXPECT_NE(r.log.find("pull_and_verify(cementing paste): 3 crafted stack(s) in the structure"), std::string::npos);
    EXPECT_NE(r.log.find("pull_and_verify(cementing paste): 2 crafted stack(s) in the structure"), std::string::npos);
    EXPECT_NE(r.log.find("pull_and_verify(cementing paste): nothing crafted to pull - skipping it and its deposit"),
              std::string::npos);
    EXPECT_NE(r.log.find("pull_and_verify(polymer): 3 crafted stack(s) in the structure"), std::string::npos);
    // Craft All: the left megalab queues all its resources make, the right one has none.
    long cement_queued = 0, polymer_queued = 0;
    for (const auto& e : events_of(r, "craft_all")) {
        (e.value("product", "") == "polymer" ? polymer_queued : cement_queued) += e.value("queued", 0L);
        EXPECT_NE(e.value("of", ""), "megalab_right") << "Craft All at a megalab without resources";
    }
    EXPECT_EQ(cement_queued, 150);
    EXPECT_EQ(polymer_queued, 250);
    EXPECT_NE(r.log.find("craft_by_key(cementing paste): 'cementing_disabled' matched - not enough resources to craft"),
              std::string::npos);
    EXPECT_NE(r.log.find("craft_by_key(polymer): 'polymer_disabled' matched - not enough resources to craft"),
              std::string::npos)
        << "the second trip finds the replicator out of obsidian";
    // The queues ran in game time between the trips and the second trip took what they made.
    const auto crafted = events_of(r, "crafted");
    ASSERT_EQ(crafted.size(), 2u);
    EXPECT_EQ(count_taken(r, "cementing paste", "megalab_left"), 250 + 150);
    EXPECT_EQ(count_taken(r, "cementing paste", "megalab_right"), 100);
    EXPECT_EQ(count_taken(r, "polymer", "replicator1"), 300 + 250);
    EXPECT_EQ(structures.at("megalab_left").value("cementing paste", 0L), 0);
    EXPECT_EQ(structures.at("replicator1").value("polymer", 0L), 0);
    EXPECT_EQ(structures.at("replicator1").value("cementing paste", 0L), 0) << "the polymer took it all";
    // Stored: the paste in the lab's dedi, the polymer over the three dedis beside the replicator.
    EXPECT_EQ(structures.at("dedi_cementing_paste").value("cementing paste", 0L), 500);
    EXPECT_EQ(structures.at("dedi_polymer1").value("polymer", 0L), 200);
    EXPECT_EQ(structures.at("dedi_polymer2").value("polymer", 0L), 200);
    EXPECT_EQ(structures.at("dedi_polymer3").value("polymer", 0L), 150);
    EXPECT_TRUE(r.state.at("carried").empty()) << r.state.dump();
    std::vector<std::string> trips;
    for (const auto& e : events_of(r, "teleported")) {
        if (e.value("to", "") != "render") trips.push_back(e.value("to", ""));
    }
    EXPECT_EQ(trips, (std::vector<std::string>{"lab", "replicator", "lab", "replicator"}));
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool waiting(const road_result& r, const std::string& task) {
    for (const auto& row : r.snapshot.value("waiting", json::array())) {
        if (row.value("name", "") == task) return true;
    }
    return false;
}

// Index of the first screen opened of a screen or structure at or after a position, or -1.
long opened_at(const road_result& r, const std::string& of, long from = 0) {
    for (long i = std::max(0L, from); i < static_cast<long>(r.journal.size()); ++i) {
        const auto& e = r.journal[static_cast<std::size_t>(i)];
        if (e.value("event", "") == "screen_opened" && (e.value("of", "") == of || e.value("screen", "") == of)) return i;
    }
    return -1;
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

TEST(PracticeRoad, AVisitThatGivesUpLogsItsErrorAndTheNextTaskRuns) {
    road_options o{scenario_file("gives_up_2560.json"), "render", 1, std::chrono::seconds(360)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the render task after the failed visit was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const std::string dudez = "dudez1_right+dudez1_left";
    const std::string message = "the iguanadon at iguanadon could not be accesssed after 3 attempts";
    // Each side tries the iguanadon, and it never opens: the ERROR records, the last the visit's own.
    EXPECT_GE(events_of(r, "open_refused").size(), 8u);
    for (const auto& e : events_of(r, "screen_opened")) {
        EXPECT_FALSE(e.value("screen", "") == "structure_inventory" && e.value("of", "") == "iguanadon");
    }
    EXPECT_NE(r.log.find(" - ERROR - iguanadon_open - " + message), std::string::npos) << "no ERROR record";
    // The error screenshots (one a few seconds at most) and their lines in the screenshots' index.
    const std::string index = read_file(r.folder / "bot" / "source" / "logs" / "screenshots" / "index.txt");
    EXPECT_NE(index.find("\tERROR\topen\tunable to open up the objects inventory\t"), std::string::npos) << index;
    std::size_t shots = 0;
    for (const auto& name : r.screenshots) {
        if (name.find("_ERROR_") == std::string::npos) continue;
        ++shots;
        EXPECT_NE(index.find("\t" + name + "\r\n"), std::string::npos) << name << " has no index line";
    }
    EXPECT_GE(shots, 1u) << "no error screenshot";
    // The visit is counted and queued again; the render task ran after it.
    EXPECT_EQ(r.snapshot.at("counts").value(dudez, 0), 1);
    EXPECT_TRUE(waiting(r, dudez)) << r.snapshot.dump();
    const long refused = index_of(r, "open_refused");
    EXPECT_GT(index_of(r, "entered_pod", refused), refused) << "the render task did not lie down after the visit";
}

TEST(PracticeRoad, ForcedRecoveryDiesByTheImplantAndRespawnsAtTheRenderBed) {
    // The pego opens only from its 25th press: the first visit's eight opens of three presses each
    // fail and end in the forced recovery; the second visit, after the render task, finds it open.
    road_options o{scenario_file("forced_recovery_2560.json"), "pego1", 2, std::chrono::seconds(400)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the pego visit after the recovery was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    EXPECT_NE(r.log.find("forcing a suicide/respawn recovery"), std::string::npos);
    const long died = index_of(r, "died");
    ASSERT_GE(died, 0) << "the character never used its implant";
    EXPECT_GT(index_of(r, "implant_picked"), -1);
    EXPECT_EQ(r.journal[static_cast<std::size_t>(died)].value("place", ""), "pego1");
    // Every failed press came before the death: the failed open is not tried again after it.
    const auto refused = events_of(r, "open_refused");
    EXPECT_EQ(refused.size(), 24u);
    EXPECT_LT(index_of(r, "open_refused"), died);
    for (long i = died; i < static_cast<long>(r.journal.size()); ++i) {
        EXPECT_NE(r.journal[static_cast<std::size_t>(i)].value("event", ""), "open_refused") << "retried at " << i;
    }
    const long respawn = index_of(r, "teleported", died);
    ASSERT_GT(respawn, died);
    EXPECT_EQ(r.journal[static_cast<std::size_t>(respawn)].value("to", ""), "render");
    EXPECT_EQ(r.journal[static_cast<std::size_t>(respawn)].value("by", ""), "respawn");
    const long pod = index_of(r, "entered_pod", respawn);
    EXPECT_GT(pod, respawn) << "the recovery did not lie down in the render pod";
    // The next visit starts clean: the pego opened and emptied.
    const long next = opened_at(r, "pego1", died);
    EXPECT_GT(next, pod);
    EXPECT_EQ(count_moved(r, "crystal", "character"), 12);
    EXPECT_EQ(r.state.at("structures").at("pego1").value("crystal", 0L), 0);
    EXPECT_EQ(r.state.at("structures").at("dedi_metal").value("metal", 0L), 36);
}

TEST(PracticeRoad, TwoDudezVisitsWithTheRenderTaskBetween) {
    road_options o{scenario_file("dudez_twice_2560.json"), "dudez1_right+dudez1_left", 2, std::chrono::seconds(420)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the second dudez visit was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    EXPECT_GE(r.snapshot.at("counts").value("render", 0), 1);
    const long first = opened_at(r, "dudez1_right");
    ASSERT_GE(first, 0);
    const long pod = index_of(r, "entered_pod", first);
    ASSERT_GT(pod, first) << "the render task did not run after the first visit";
    const long second = opened_at(r, "dudez1_right", pod);
    EXPECT_GT(second, pod) << "no second visit after the render task";
    // The render task marks the berry refill due again: the berry station is visited on both visits.
    EXPECT_GE(opened_at(r, "berries_upper"), 0);
    EXPECT_LT(opened_at(r, "berries_upper"), first);
    const long refill_again = opened_at(r, "berries_upper", pod);
    EXPECT_GT(refill_again, pod) << "the second visit did not refill after the render task";
    EXPECT_LT(refill_again, second);
    EXPECT_EQ(count_taken(r, "mejoberry", "berries_upper"), 100);
    EXPECT_EQ(count_taken(r, "mejoberry", "berries_lower"), 60);
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

TEST(PracticeRoad, DepositRunWithTheVaultsAndTheGrinder) {
    road_options o{scenario_file("grinder_2560.json"), "pego1", 1, std::chrono::seconds(360)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the pego task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const auto& structures = r.state.at("structures");
    EXPECT_EQ(structures.at("dedi_gunpowder").value("gunpowder", 0L), 24);
    EXPECT_EQ(structures.at("dedi_metal").value("metal", 0L), 36);
    // The pearls searched for and put in their vault; the rifles ground at the drop-off.
    EXPECT_EQ(structures.at("vault_pearl").value("pearl", 0L), 12);
    EXPECT_EQ(count_moved(r, "fabricated sniper rifle", "grinder1"), 12);
    ASSERT_EQ(events_of(r, "ground").size(), 1u);
    // The grinder emptied from the grindables station and its products sorted there.
    EXPECT_EQ(count_taken(r, "metal ingot", "grinder1"), 60);
    EXPECT_EQ(count_taken(r, "polymer", "grinder1"), 24);
    EXPECT_TRUE(structures.at("grinder1").empty()) << structures.dump();
    EXPECT_EQ(structures.at("dedi_ingot").value("metal ingot", 0L), 60);
    EXPECT_EQ(structures.at("dedi_polymer").value("polymer", 0L), 24);
    std::vector<std::string> trips;
    for (const auto& e : events_of(r, "teleported")) trips.push_back(e.value("to", ""));
    const auto dropoff = std::find(trips.begin(), trips.end(), "dropoff");
    ASSERT_NE(dropoff, trips.end());
    EXPECT_NE(std::find(dropoff, trips.end(), "grindables"), trips.end());
    EXPECT_TRUE(r.state.at("carried").empty()) << r.state.dump();
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

TEST(PracticeRoad, DudezRoomWithoutCropPlotsFacedByItsAnglesAndFedTheTraps) {
    road_options o{scenario_file("dudez_nocrop_2560.json"), "dudez1_right+dudez1_left", 1, std::chrono::seconds(300)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the dudez task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    const auto& structures = r.state.at("structures");
    // Each dudez opened at its recorded angles on the first press, emptied into the character.
    EXPECT_GE(opened_at(r, "dudez1_right"), 0);
    EXPECT_GE(opened_at(r, "dudez1_left"), 0);
    EXPECT_TRUE(events_of(r, "access_missed").empty()) << "a dudez was not faced by its angles";
    EXPECT_EQ(r.log.find("could not be accessed retrying"), std::string::npos);
    EXPECT_EQ(structures.at("dudez1_right").value("snow owl pellet", 0L), 0);
    EXPECT_EQ(structures.at("dudez1_left").value("snow owl pellet", 0L), 0);
    // Fed only what the search "y trap" shows: all the traps go to the first dudez served; the
    // iguanadon's seeds and the pellets stay with the character.
    EXPECT_EQ(structures.at("dudez1_right").value("plant species y trap", 0L), 40);
    EXPECT_EQ(count_moved(r, "seed", "dudez1_right") + count_moved(r, "seed", "dudez1_left"), 0);
    EXPECT_EQ(r.state.at("carried").value("snow owl pellet", 0L), 35) << r.state.dump();
    EXPECT_GT(r.state.at("carried").value("seed", 0L), 0) << r.state.dump();
    EXPECT_LE(yaw_gap(r.state.value("yaw", 999.0), 0.0), 3.0) << "the visit ends at the station yaw";
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

TEST(PracticeRoad, SeedBagPickedUpAsFarAsTheSlotsLetAndItsTopRowDropped) {
    road_options o{scenario_file("dudez_seeds230_2560.json"), "dudez1_right+dudez1_left", 1, std::chrono::seconds(360)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the dudez task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    // On each side: the first batch dropped in the bag, crouched at the iguanadon; eleven slots
    // of ten seeds, of which the second batch fills eight, let three slots of the bag come back.
    const long picked = count_taken(r, "seed", "seed_bag");
    long popped = 0;
    for (const auto& e : events_of(r, "item_dropped")) {
        if (e.value("from", "") != "seed_bag") continue;
        EXPECT_EQ(e.value("count", 0L), 10) << "a slot at a time";
        EXPECT_LT(e.value("slot", 9), 6) << "only the top row";
        popped += e.value("count", 0L);
    }
    EXPECT_EQ(count_moved(r, "seed", "seed_bag"), 160);
    EXPECT_EQ(picked, 60);
    EXPECT_EQ(popped, 100);
    EXPECT_NE(r.log.find("the bag we dropped on the floor for 230 seeds couldnt be fully picked up popcorning now"),
              std::string::npos);
    EXPECT_EQ(events_of(r, "bag_gone").size(), 2u) << "the bag went once its last slot was dropped";
    EXPECT_TRUE(r.state.at("structures").at("seed_bag").empty());
    EXPECT_FALSE(log_has_error(r.log)) << "a bag emptied by its top row is no error";
}

TEST(PracticeRoad, YTrapBotRoomHarvestedAroundItsBed) {
    road_options o{scenario_file("y_trap_bot_2560.json"), "yroom1_dudez", 1, std::chrono::seconds(360)};
    const road_result r = run_road(o);
    const finisher done{r};
    ASSERT_TRUE(r.finished) << "the dudez task was not counted in time";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";
    // To the room's bed through the render bed, then the structure behind the bed emptied.
    std::vector<std::string> trips;
    for (const auto& e : events_of(r, "teleported")) trips.push_back(e.value("to", "") + " by " + e.value("by", ""));
    EXPECT_EQ(trips, (std::vector<std::string>{"render by teleporter", "yroom1 by bed"}));
    const auto& structures = r.state.at("structures");
    EXPECT_EQ(count_taken(r, "snow owl pellet", "yroom1_dudez"), 25);
    // Three stacks of eight: the lower four crouched, the upper four standing, every plot emptied;
    // the first is given the pellets, as each plot gets what the character's pane shows.
    for (int stack = 1; stack <= 3; ++stack) {
        for (int plot = 1; plot <= 8; ++plot) {
            const std::string name = "ycrop_" + std::to_string(stack) + "_" + std::to_string(plot);
            const json left = name == "ycrop_1_1" ? json({{"snow owl pellet", 25}}) : json::object();
            EXPECT_EQ(structures.at(name), left) << name;
        }
    }
    EXPECT_EQ(r.log.find("isn't a crop plot"), std::string::npos) << "a plot was missed";
    // Back at the dudez: everything the search "y" shows, given twice, and nothing else.
    EXPECT_EQ(structures.at("yroom1_dudez"), json({{"plant species y seed", 24}, {"plant species y trap", 48}}));
    EXPECT_TRUE(r.state.at("carried").empty()) << r.state.dump();
    EXPECT_FALSE(log_has_error(r.log)) << "the clean road logged an error";
}

}  // namespace
}  // namespace practice
