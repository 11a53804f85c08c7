#pragma once
// The opening loop of the station visits: face, open, and while no inventory shows, retry
// from a fresh console facing up to a limit. At the limit the last retry's open is tested
// once: only a real failure reaches the forced recovery (which kills the character and loses
// what it carries) or, at the iguanadon, the ERROR line.
#include <functional>
#include <source_location>
#include <string>

#include "source/ASA/stations/custom_stations.hpp"

namespace source::dudez_bot::station_open {

using record = ASA::stations::custom_stations::station_metadata;

// The last-try rule every opening loop keeps, after the first open: while `is_open()` says
// no, make `retry(attempt)` (attempt 1 .. limit); once `limit` retries are spent the last
// one's open is tested once more, and only when that fails too `give_up(retries)` is called.
// True when the station opened.
template <class IsOpen, class Retry, class GiveUp>
bool retry_until_open(int limit, IsOpen&& is_open, Retry&& retry, GiveUp&& give_up) {
    int attempt = 0;
    while (!is_open()) {
        if (attempt >= limit) {
            give_up(attempt);
            return false;
        }
        ++attempt;
        retry(attempt);
    }
    return true;
}

struct opening {
    std::function<void()> face;  // the routine's own facing turn, made before every open; may be empty
    std::string what;            // "the right dudez at dudez 1", named in the records
    int limit;                   // retries after the first open
    bool recover;                // at the limit: force_recovery, else an ERROR line
};

// True when an inventory shows at the end. The records carry the caller's name.
bool open(const record& station, const opening& how, std::source_location where = std::source_location::current());

// The record's yaw as a number; a record without one cannot be faced again.
double yaw_of(const record& station);
// The record's name for messages; "None" when it has none.
std::string name_of(const record& station);

}  // namespace source::dudez_bot::station_open
