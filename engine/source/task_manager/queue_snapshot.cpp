// The STATUS_JSON object the launcher builds its task list from.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/json_store.hpp"
#include "common/text.hpp"
#include "source/task_manager/task_scheduler.hpp"

namespace source::task_manager {

namespace {

// Whole seconds until the due time, cut toward zero; 0 once it has passed, the largest count
// for a time too far to count.
std::int64_t remaining_seconds(double due, double now) {
    // Example: due 105.9 at now 100 leaves 5.9 and gives 5; due 99.5 gives 0.
    const double left = std::trunc(due - now);
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    // The largest int64 rounds up to 2^63 as a double, so >= also stops 2^63 itself, whose cast
    // would be undefined.
    if (left >= static_cast<double>(most)) return most;  // 2^63: no int64 holds it
    return left > 0 ? static_cast<std::int64_t>(left) : 0;
}

}  // namespace

// Takes the queues as raw heap lists, where only the first entry is sure to be in place, so each
// is copied and sorted by in_queue_order() before its rows are written.
std::string queue_snapshot_json(const std::vector<exc_entry>& waiting, const std::vector<prio_entry>& active,
                                const run_count_list& counts, const std::optional<std::string>& running,
                                const std::string& prev_task_name, double now) {
    std::vector<std::pair<std::int64_t, std::string>> waiting_rows;
    for (const auto& entry : in_queue_order(waiting)) {
        waiting_rows.emplace_back(remaining_seconds(entry.execution_time, now), entry.task->name);
    }
    // Stable, so rows with equal whole seconds stay in queue order: tasks due in 10.2 and 10.9 s
    // both show 10, the earlier one first.
    std::stable_sort(waiting_rows.begin(), waiting_rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    common::json snapshot = common::json::object();
    snapshot["waiting"] = common::json::array();
    for (const auto& [remaining, name] : waiting_rows) {
        common::json row = common::json::object();
        row["name"] = name;
        row["remaining"] = remaining;
        snapshot["waiting"].push_back(std::move(row));
    }
    snapshot["active"] = common::json::array();
    for (const auto& entry : in_queue_order(active)) {
        common::json row = common::json::object();
        row["name"] = entry.task->name;
        snapshot["active"].push_back(std::move(row));
    }
    snapshot["counts"] = common::json::object();
    for (const auto& [name, runs] : counts) snapshot["counts"][name] = runs;
    snapshot["running"] = running ? common::json(*running) : common::json(nullptr);
    // Between tasks "running" is null while "current" still names the last task run; before the
    // first run it is the initial prev_task_name.
    snapshot["current"] = running && !running->empty() ? *running : prev_task_name;
    return common::compact_json(snapshot);
}

}  // namespace source::task_manager
