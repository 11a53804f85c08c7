// The soak: a base of three pego stations and two dudez rooms with short delays and the render
// task between them, played for a long time with faults drawn from a fixed seed. Ten minutes
// by default; QV_PRACTICE_SOAK_MINUTES plays any length (an hour by hand), QV_PRACTICE_SOAK_SEED
// draws other faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "road.hpp"

namespace practice {
namespace {
namespace fs = std::filesystem;

long number_from(const char* variable, long fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtol(text, nullptr, 10);
}

// Faults of the kinds the engine gets through without an ERROR, their targets, presses,
// occurrences and times drawn from the seed. The disconnect strikes at the first tribe log in
// the pod and the crash at the second (after a crash the game has no disconnect left to give).
json drawn_faults(unsigned seed) {
    std::mt19937 draw(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(draw); };
    auto seconds = [&] { return pick(5, 20) / 10.0; };
    json faults = json::array();
    faults.push_back({{"kind", "open_at_press"}, {"target", "pego" + std::to_string(pick(1, 3))}, {"press", pick(2, 3)}});
    faults.push_back({{"kind", "console_garbage"}, {"occurrence", pick(1, 12)}});
    faults.push_back({{"kind", "late_screen"}, {"target", "teleporter"}, {"occurrence", pick(1, 6)}, {"seconds", seconds()}});
    faults.push_back({{"kind", "late_screen"}, {"target", "structure_inventory"}, {"occurrence", pick(2, 10)}, {"seconds", seconds()}});
    faults.push_back({{"kind", "disconnect"}, {"target", "tribelog_in_pod"}, {"occurrence", 1}, {"seconds", seconds()}});
    faults.push_back({{"kind", "crash"}, {"target", "tribelog_in_pod"}, {"occurrence", 2}, {"seconds", seconds()}});
    return faults;
}

// What each structure should hold by the journal: its start, what grew back, what was moved in
// and out, and the iguanadon's berries turned into seeds.
std::map<std::string, item_bag> holdings_by_journal(const scenario& s, const road_result& r) {
    std::map<std::string, item_bag> held;
    for (const auto& p : s.places) {
        for (const auto& st : p.structures) held[st.name] = st.items;
    }
    for (const auto& e : r.journal) {
        if (!e.is_object()) continue;
        const std::string event = e.value("event", "");
        if (event == "item_moved") {
            const std::string item = e.value("item", "");
            const long count = e.value("count", 0L);
            if (held.count(e.value("from", ""))) held[e.value("from", "")][item] -= count;
            if (held.count(e.value("to", ""))) held[e.value("to", "")][item] += count;
        } else if (event == "regrown") {
            held[e.value("of", "")][e.value("item", "")] += e.value("count", 0L);
        } else if (event == "seeds_made") {
            auto& bag = held[e.value("by", "")];
            bag[s.settings.value("berry_type", "mejoberry")] -= e.value("berries", 0L);
            bag["seed"] += e.value("seeds", 0L);
        }
    }
    return held;
}

item_bag without_empty(const item_bag& bag) {
    item_bag out;
    for (const auto& [item, count] : bag) {
        if (count != 0) out[item] = count;
    }
    return out;
}

item_bag bag_from_state(const json& value) {
    item_bag out;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.value().get<long>() != 0) out[it.key()] = it.value().get<long>();
    }
    return out;
}

std::string bag_text(const item_bag& bag) {
    std::ostringstream out;
    for (const auto& [item, count] : bag) out << item << "=" << count << " ";
    return out.str();
}

std::size_t count_of(const road_result& r, const std::string& event) { return events_of(r, event).size(); }

// The resident memory at the first sample at or after the time.
long resident_at(const road_result& r, double seconds) {
    for (const auto& sample : r.samples) {
        if (sample.seconds >= seconds) return sample.resident_kb;
    }
    return r.samples.empty() ? 0 : r.samples.back().resident_kb;
}

const std::string rejoined_mark = "joined back into the server";

std::vector<std::string> log_lines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Seconds after the engine's start of the first log line holding the text ("HH:MM:SS - ...").
std::optional<double> seconds_of_first(const road_result& r, const std::string& text) {
    for (const auto& line : log_lines(r.log)) {
        if (line.find(text) == std::string::npos || line.size() < 8) continue;
        const long clock = std::stol(line.substr(0, 2)) * 3600 + std::stol(line.substr(3, 2)) * 60 + std::stol(line.substr(6, 2));
        return static_cast<double>((clock - r.engine_started_clock + 86400) % 86400);
    }
    return std::nullopt;
}

TEST(PracticeSoak, ABaseOfStationsPlaysForMinutesThroughItsFaults) {
    const long minutes = std::max(3L, number_from("QV_PRACTICE_SOAK_MINUTES", 10));
    const auto seed = static_cast<unsigned>(number_from("QV_PRACTICE_SOAK_SEED", 45));
    json document = load_scenario_document(std::string(PRACTICE_SCENARIOS) + "/soak_2560.json");
    document["faults"] = drawn_faults(seed);
    std::string pattern = (fs::temp_directory_path() / "qv_soak_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path scenario_path = fs::path(pattern) / "soak.json";
    std::ofstream(scenario_path) << document.dump(2) << '\n';
    const scenario s = parse_scenario(document);

    road_options o{scenario_path.string(), "", 1, std::chrono::seconds(300)};
    o.steam = true;  // for the crash's restart
    o.play_for = std::chrono::minutes(minutes);
    const road_result r = run_road(o);
    const finisher done{r, pattern};

    ASSERT_TRUE(r.finished) << "the engine did not come to a stop between tasks after the soak";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";

    // Every task ran as often as its delay allows, with the longest task's time taken by each
    // of the others in between. The engine visits all dudez rooms in one task.
    const json counts = r.snapshot.value("counts", json::object());
    std::vector<std::pair<std::string, double>> tasks;
    for (const auto& p : s.pego) tasks.emplace_back(p.value("name", ""), p.value("delay", 0.0));
    std::string dudez;
    for (const auto& room : s.dudez) dudez += (dudez.empty() ? "" : "+") + room.value("name", "");
    tasks.emplace_back(dudez, s.settings.value("dudez_visit_delay", 0.0));
    const double played = static_cast<double>(minutes) * 60.0;
    const double longest_task = 240.0;  // the dudez task's four sides, at lag_offset 1
    for (const auto& [name, delay] : tasks) {
        const int runs = counts.value(name, 0);
        const int due = std::max(1, static_cast<int>(played / (delay + longest_task * static_cast<double>(tasks.size()))));
        EXPECT_GE(runs, due) << name << " ran " << runs << " times in " << minutes << " minutes";
    }
    EXPECT_GE(counts.value("render", 0), 1);

    // The journal's totals equal the world's.
    const auto by_journal = holdings_by_journal(s, r);
    for (auto it = r.state.at("structures").begin(); it != r.state.at("structures").end(); ++it) {
        const auto expected = by_journal.find(it.key());
        ASSERT_NE(expected, by_journal.end()) << it.key();
        EXPECT_EQ(bag_text(without_empty(expected->second)), bag_text(bag_from_state(it.value()))) << it.key();
    }
    EXPECT_GT(count_of(r, "regrown"), 0u);

    // The faults were met and got through, without an ERROR: none of these kinds ends in one.
    const std::size_t refused = count_of(r, "open_refused"), garbage = count_of(r, "console_garbage"),
                      late = count_of(r, "screen_late"), dropped = count_of(r, "disconnected"),
                      crashed = count_of(r, "crashed"), rejoined = count_of(r, "rejoined");
    // A game started again after its crash arms its faults of one time again.
    const std::size_t starts = 1 + count_of(r, "game_restarted");
    EXPECT_GE(refused, 1u);
    EXPECT_GE(garbage, 1u);
    EXPECT_LE(garbage, starts);
    EXPECT_GE(late, 1u);
    EXPECT_LE(late, 2 * starts);
    EXPECT_EQ(dropped, 1u) << "the render task's tribe log in the pod came without its disconnect";
    EXPECT_LE(crashed, 1u);
    EXPECT_EQ(rejoined, dropped + crashed);
    // The one ERROR a fault causes: the crashed game answers no more, so what the engine was
    // doing fails just before it finds the game gone and starts it again.
    const auto lines = log_lines(r.log);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(" - ERROR - ") == std::string::npos) continue;
        bool before_restart = false;
        for (std::size_t j = i + 1; j < lines.size() && j <= i + 6; ++j) {
            before_restart = before_restart || lines[j].find("launching game with appid") != std::string::npos;
        }
        EXPECT_TRUE(before_restart && crashed > 0) << "an ERROR no injected fault causes: " << lines[i];
    }

    // The log folder within its limits: the newest screenshots kept, logs.txt a plain record.
    std::size_t shots = 0;
    for (const auto& name : r.screenshots) shots += name.size() > 4 && name.substr(name.size() - 4) == ".jpg" ? 1 : 0;
    EXPECT_LE(shots, 100u);
    const double log_kb_per_minute = static_cast<double>(r.log.size()) / 1024.0 / static_cast<double>(minutes);
    EXPECT_LT(log_kb_per_minute, 512.0);

    // Memory from minute 2 to the end, and CPU per wall second. The engine loads a task's
    // templates when the task first runs, so growth counts from minute 2 or from the first run
    // of the last task to run, whichever comes later.
    ASSERT_GE(r.samples.size(), 2u);
    double settled = 120.0;
    std::set<std::string> ran;
    for (const auto& [at, task] : r.counted) {
        if (ran.insert(task).second) settled = std::max(settled, at);
    }
    // The recovery loads its own templates too: from the first run after the first rejoin.
    if (const auto rejoin = seconds_of_first(r, rejoined_mark)) {
        for (const auto& [at, task] : r.counted) {
            if (at > *rejoin) {
                settled = std::max(settled, at);
                break;
            }
        }
    }
    const long at_two = resident_at(r, 120.0), at_settled = resident_at(r, settled), at_end = r.samples.back().resident_kb;
    ASSERT_GT(at_settled, 0);
    const double growth = static_cast<double>(at_end - at_settled) / static_cast<double>(at_settled);
    EXPECT_LT(growth, 0.05) << "resident memory " << at_settled << " kB at " << settled << " s, " << at_end
                            << " kB at the end";
    const auto& last = r.samples.back();
    const double cpu_per_second = last.cpu_seconds / last.seconds;

    std::ostringstream report;
    report << std::fixed << std::setprecision(3) << "soak: " << minutes << " min, seed " << seed << "; runs:";
    for (auto it = counts.begin(); it != counts.end(); ++it) report << " " << it.key() << "=" << it.value();
    report << "; faults met: open refused " << refused << ", console garbage " << garbage << ", late screen " << late
           << ", disconnect " << dropped << ", crash " << crashed << ", rejoined " << rejoined << "; resident kB at 2 min "
           << at_two << ", at " << settled << " s (every task run once) " << at_settled;
    for (double at : {1800.0, 3600.0}) {
        if (last.seconds >= at) report << ", at " << at / 60 << " min " << resident_at(r, at);
    }
    report << ", at the end " << at_end << " (" << growth * 100 << "%); engine CPU per wall second " << cpu_per_second
           << "; logs.txt " << r.log.size() / 1024 << " kB; screenshots " << shots;
    std::cout << report.str() << std::endl;
    ::testing::Test::RecordProperty("soak", report.str());
}

}  // namespace
}  // namespace practice
