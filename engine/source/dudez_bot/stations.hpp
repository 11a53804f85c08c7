#pragma once
// The units of work the scheduler runs: the task interface and one class per kind of station
// visit, and the berry-refill markers of the dudez visit. Constructors only store what they
// are given and never touch the game; execute() makes the whole visit and catches nothing.
#include <string>
#include <vector>

namespace source::dudez_bot::stations {

// When the last berry refill finished: wall clock, seconds since the epoch; 0 at start.
extern double last_berry;
// A refill is due on the next dudez visit whatever the time: true at start and after every
// render run. (Not the setting of the same name, which names the berry station.)
extern bool berry_station;
// berry_station, or more than time_to_reberry hours since last_berry.
bool refill_due();

class base_task {
public:
    base_task() = default;
    virtual ~base_task() = default;

    // One whole station visit on the calling thread.
    virtual void execute() = 0;
    // The smaller number is the more urgent.
    virtual int get_priority_level() const = 0;
    // Seconds between two planned runs.
    virtual double get_requeue_delay() const = 0;
    void mark_as_run() { has_run_before = true; }

    std::string name;
    bool has_run_before = false;
};

// Lies in the tek pod for `time` seconds, not scaled; runs once and is dropped. A time that is
// negative or no finite number fails the run before any input.
class pause final : public base_task {
public:
    explicit pause(double time);
    void execute() override;
    int get_priority_level() const override { return 1; }
    double get_requeue_delay() const override { return 0; }

    double time;
};

class pego_station final : public base_task {
public:
    pego_station(std::string name, std::string teleporter_name, double delay);
    void execute() override;
    int get_priority_level() const override { return 2; }
    double get_requeue_delay() const override { return delay; }

    std::string teleporter_name;
    double delay;
};

// Every pego in one visit, in list order.
class combined_pego_station final : public base_task {
public:
    combined_pego_station(std::string name, std::vector<std::string> teleporters);
    void execute() override;
    int get_priority_level() const override { return 2; }
    double get_requeue_delay() const override;  // setting pego_visit_delay

    std::vector<std::string> teleporters;
};

// One dudez room: the teleporter its records share, their sides in file order, and the
// berry station of its first record.
struct room {
    std::string teleporter_name;
    std::vector<std::string> sides;
    std::string berry_station_name;
    friend bool operator==(const room&, const room&) = default;
};

class dudez_station final : public base_task {
public:
    dudez_station(std::string name, std::vector<room> rooms);
    void execute() override;
    int get_priority_level() const override { return 3; }
    double get_requeue_delay() const override;  // setting dudez_visit_delay

    std::vector<room> rooms;
};

class industry_station final : public base_task {
public:
    industry_station();
    void execute() override;
    int get_priority_level() const override { return 4; }
    double get_requeue_delay() const override;  // setting industry_visit_delay
};

// A collection station: empties its storage and deposits at the station `depo_tp`.
class snail_pheonix final : public base_task {
public:
    snail_pheonix(std::string name, std::string teleporter_name, std::string direction, std::string depo);
    void execute() override;
    int get_priority_level() const override { return 4; }
    double get_requeue_delay() const override { return 13200; }

    std::string teleporter_name;
    std::string direction;
    std::string depo_tp;
};

// Rests in the tek pod while nothing else is due; named after the setting bed_spawn.
class render_station final : public base_task {
public:
    render_station();
    void execute() override;
    int get_priority_level() const override { return 8; }
    double get_requeue_delay() const override { return 90; }
};

namespace testing {
void reset();  // last_berry 0, berry_station true
}

}  // namespace source::dudez_bot::stations
