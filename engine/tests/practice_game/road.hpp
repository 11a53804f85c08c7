#pragma once
// One road: a scenario played end to end on a desktop of its own. Xvfb at the scenario's size
// (a free display that Xvfb picks itself), openbox, the practice game started as
// ArkAscended.exe from its game folder, and the real quorvel in the bot folder, until a
// snapshot shows the task counted with nothing running.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scenario.hpp"

namespace practice {

// Set in the roads' namespace: the run's folder, which holds the X servers' private folders.
inline constexpr const char* namespace_variable = "QV_PRACTICE_NAMESPACE_FOLDER";

// The engine's resident memory and CPU time, read from /proc while it plays.
struct engine_sample {
    double seconds = 0;      // since the engine started
    long resident_kb = 0;
    double cpu_seconds = 0;  // user and system
};

struct road_result {
    bool finished = false;          // the snapshot came in time
    json snapshot;                  // the last snapshot read
    std::vector<json> journal;      // the game's events
    json state;                     // the game's last written state
    std::string log;                // source/logs/logs.txt
    std::vector<std::string> screenshots;  // file names under source/logs/screenshots
    bool keys_held = false;         // a key still down on the X server at the end
    std::vector<std::string> output;  // the engine's printed lines
    std::vector<engine_sample> samples;  // every few seconds, for a road that plays for a time
    std::vector<std::pair<double, std::string>> counted;  // each run, seconds after the engine's start
    long engine_started_clock = 0;  // the engine's start, seconds since local midnight (the log's clock)
    std::filesystem::path folder;
    bool engine_ended = false;  // with an engine_owner: the engine had ended when its stop returned
};

// Another program on the road's desktop that starts and stops the engine (the launcher), in
// place of the road starting it: given the desktop once the game is up.
struct engine_owner {
    // Starts the engine: the road's display, the environment of its programs and the bot
    // folder; the engine's PID, or 0 when none started.
    std::function<pid_t(const std::string& display, const std::vector<std::string>& env,
                        const std::filesystem::path& bot)>
        start;
    // Asked over and over while the engine runs: whether what the road waits for shows.
    std::function<bool()> done;
    // Stops the engine its own way once done.
    std::function<void()> stop;
    // Closes its windows and connections before the desktop goes.
    std::function<void()> leave;
};

struct road_options {
    std::string scenario_file;
    std::string task;                       // the count that ends the road
    int runs = 1;                           // how many runs of the task
    std::chrono::seconds limit{300};
    bool steam = false;  // a stand-in Steam client running and a stand-in link handler on PATH
    // > 0: the road plays this long whatever the counts say, then ends once nothing runs.
    std::chrono::seconds play_for{0};
    engine_owner* owner = nullptr;  // set: it starts and stops the engine, not the road
    // Called on the road's thread with each line the engine prints, and with an empty line
    // at each quiet second; true ends the road there, as when the task is counted.
    std::function<bool(const std::string& line)> watch = {};
};

road_result run_road(const road_options& o);

// Removes the road's folder (kept when a test failed, to be looked at).
void forget(const road_result& r);

// Ends a road's test however it ends, an ASSERT included. A failed road keeps its folder (bot
// folder, journal, state, log) and says where it is, with the end of the engine's output and of
// its log; a passed one removes it, and `also` with it, unless QV_PRACTICE_KEEP is set.
struct finisher {
    const road_result& r;
    std::filesystem::path also = {};
    ~finisher();
};

// Events of one kind from the journal.
std::vector<json> events_of(const road_result& r, const std::string& event);

}  // namespace practice
