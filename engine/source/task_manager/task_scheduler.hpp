#pragma once
// The engine's main loop: a waiting queue ordered by due time and an active queue ordered by
// priority. Each pass moves the due tasks to the active queue and runs the most urgent one;
// a task that has run goes back to the waiting queue at its next planned time.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "source/task_manager/queues.hpp"

namespace source::task_manager {

inline constexpr double IDLE_SLEEP = 5.0;
inline constexpr double STATUS_MIN_GAP = 2.0;

// Finished runs per task name, failed ones included, in the order the names first finished.
using run_count_list = std::vector<std::pair<std::string, std::int64_t>>;

class task_scheduler {
public:
    // The process's scheduler; the class can be built on its own for tests.
    static task_scheduler& instance();

    // Due now when the task is new, else one requeue delay from now. Prints the added notice.
    // A task whose priority or delay cannot be read is dropped with an ERROR naming it.
    void add_task(task_ref task);
    // Passes without end; an error in a pass is logged and the loop goes on after the idle sleep.
    [[noreturn]] void run();
    // One pass: the due tasks move, then the most urgent runs, or the loop idles for IDLE_SLEEP.
    void run_once();
    void move_ready_tasks_to_active_queue(double current_time);
    void execute_task(double current_time);
    void move_to_waiting_queue(const task_ref& task, double exec_time);
    // The STATUS_JSON line, at most once per STATUS_MIN_GAP unless forced.
    void _maybe_print_status(bool force = false);

    priority_queue_prio active_queue;
    priority_queue_exc waiting_queue;
    bool initialized = true;
    std::string prev_task_name;
    std::optional<std::string> running_task_name;
    run_count_list run_counts;
    double _last_status_print = 0;
    // Guards both queues, from every thread.
    std::mutex queue_lock;
};

// The object after "STATUS_JSON:", measured against `now`.
std::string queue_snapshot_json(const std::vector<exc_entry>& waiting, const std::vector<prio_entry>& active,
                                const run_count_list& counts, const std::optional<std::string>& running,
                                const std::string& prev_task_name, double now);

}  // namespace source::task_manager
