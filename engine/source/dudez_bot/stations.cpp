#include "source/dudez_bot/stations.hpp"

#include <source_location>

#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"

namespace source::dudez_bot::stations {
namespace logs = source::logs::dudezlogs;

namespace {

// Until a visit's routines exist its task says so, once per run, and does nothing else.
void visit_not_built(const std::string& task_name, const char* visit,
                     std::source_location where = std::source_location::current()) {
    logs::logger.warning("task " + task_name + ": the " + visit + " station visit is not built yet - nothing was done",
                         where);
}

}  // namespace

pause::pause(double time) : time(time) { name = "pause"; }

void pause::execute() { visit_not_built(name, "pause (tek pod rest)"); }

pego_station::pego_station(std::string name, std::string teleporter_name, double delay)
    : teleporter_name(std::move(teleporter_name)), delay(delay) {
    this->name = std::move(name);
}

void pego_station::execute() { visit_not_built(name, "pego"); }

combined_pego_station::combined_pego_station(std::string name, std::vector<std::string> teleporters)
    : teleporters(std::move(teleporters)) {
    this->name = std::move(name);
}

void combined_pego_station::execute() { visit_not_built(name, "combined pego"); }

double combined_pego_station::get_requeue_delay() const {
    return static_cast<double>(settings::current().pego_visit_delay);
}

dudez_station::dudez_station(std::string name, std::vector<room> rooms) : rooms(std::move(rooms)) {
    this->name = std::move(name);
}

void dudez_station::execute() { visit_not_built(name, "dudez"); }

double dudez_station::get_requeue_delay() const {
    return static_cast<double>(settings::current().dudez_visit_delay);
}

industry_station::industry_station() { name = "industry"; }

void industry_station::execute() { visit_not_built(name, "industry"); }

double industry_station::get_requeue_delay() const {
    return static_cast<double>(settings::current().industry_visit_delay);
}

snail_pheonix::snail_pheonix(std::string name, std::string teleporter_name, std::string direction, std::string depo)
    : teleporter_name(std::move(teleporter_name)), direction(std::move(direction)), depo_tp(std::move(depo)) {
    this->name = std::move(name);
}

void snail_pheonix::execute() { visit_not_built(name, "collection"); }

render_station::render_station() { name = settings::current().bed_spawn; }

void render_station::execute() { visit_not_built(name, "render (tek pod)"); }

}  // namespace source::dudez_bot::stations
