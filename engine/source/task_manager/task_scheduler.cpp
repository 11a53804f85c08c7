/*
 * Runs tasks one at a time, passing them between a waiting queue ordered by due time and an active
 * queue ordered by priority. Each pass of run_once() moves the due tasks to the active queue,
 * executes the first one there and requeues it for its next round unless it is a pause. queue_lock
 * is held only while the queues are touched, not while a task executes, so other threads can add
 * tasks meanwhile.
 */
#include "source/task_manager/task_scheduler.hpp"

#include <cmath>
#include <stdexcept>

#include "platform/clock.hpp"
#include "source/console_output.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/task_manager/singleton.hpp"

namespace source::task_manager {
namespace logs = source::logs::dudezlogs;

namespace {

// A joined task name as the log lines show it: each station name isolated by its own first
// strong letter, so Arabic and Latin names around the "+" keep their places. The task's own
// name, which the snapshot, the counts and the launcher match, stays as it is.
std::string shown_name(const std::string& name) {
    if (name.find('+') == std::string::npos) return name;
    std::string text = "\u2068";
    // "+" is a single ASCII byte and never part of a longer UTF-8 character, so going byte by byte
    // splits no letter.
    for (const char c : name) text += c == '+' ? std::string("\u2069+\u2068") : std::string(1, c);
    return text + "\u2069";
}

std::string added_notice(const std::string& name) { return "أُضيفت مهمة " + shown_name(name) + " لقائمة الانتظار"; }

// A delay that is not a finite number would put the task at no sensible place in the queue.
double requeue_delay_of(const dudez_bot::stations::base_task& task) {
    const double delay = task.get_requeue_delay();
    if (!std::isfinite(delay)) throw std::domain_error("its requeue delay is not a finite number of seconds");
    return delay;
}

// Call only from a catch block: the reason is taken from std::current_exception().
void report_dropped(const std::string& name, std::string_view step) {
    logs::logger.error("task " + shown_name(name) + " dropped: its " + std::string(step) + " could not be read - " +
                       logs::describe_exception(std::current_exception()));
}

// Keeps one entry per name in order of first run, so tasks of the same name share a count.
void count_run(run_count_list& counts, const std::string& name) {
    for (auto& [counted, runs] : counts) {
        if (counted == name) {
            ++runs;
            return;
        }
    }
    counts.emplace_back(name, 1);
}

// Types derived from pause match too.
bool is_one_shot(const dudez_bot::stations::base_task& task) {
    return dynamic_cast<const dudez_bot::stations::pause*>(&task) != nullptr;
}

}  // namespace

task_scheduler& task_scheduler::instance() { return SingletonMeta::instance<task_scheduler>(); }

// A first add is due at once, a later one after the requeue delay: at time 1000 with a delay of
// 1800, due 1000 or 2800. If the delay or priority throws, the task is neither queued nor marked.
void task_scheduler::add_task(task_ref task) {
    if (!task) return;
    const double now = platform::time_now();
    double due = now;
    int priority = 0;
    try {
        if (task->has_run_before) due = now + requeue_delay_of(*task);
        priority = task->get_priority_level();
    } catch (...) {
        report_dropped(task->name, "priority or requeue delay");
        return;
    }
    task->has_run_before = true;
    {
        std::lock_guard lock(queue_lock);
        waiting_queue.add(task, priority, due);
    }
    console_output::print_line(added_notice(task->name));
}

void task_scheduler::run() {
    for (;;) {
        try {
            run_once();
        } catch (const std::exception&) {
            running_task_name.reset();
            logs::logger.error("a scheduler pass failed, scheduling goes on: " +
                               logs::describe_exception(std::current_exception()));
            // Keeps a pass that fails every time from spinning.
            platform::sleep(IDLE_SLEEP);
        }
    }
}

void task_scheduler::run_once() {
    // One clock reading serves both steps, so a task moved as due also passes the due check in
    // execute_task().
    const double now = platform::time_now();
    move_ready_tasks_to_active_queue(now);
    bool idle = false;
    {
        std::lock_guard lock(queue_lock);
        idle = active_queue.is_empty();
    }
    if (!idle) {
        execute_task(now);
        return;
    }
    _maybe_print_status(false);
    platform::sleep(IDLE_SLEEP);
}

void task_scheduler::move_ready_tasks_to_active_queue(double current_time) {
    std::lock_guard lock(queue_lock);
    while (!waiting_queue.is_empty()) {
        // The front entry is the earliest, so the first one not yet due ends the search. Each
        // moved entry keeps its due time, from which the next round is counted.
        if (waiting_queue.peek()->execution_time > current_time) break;
        exc_entry entry = *waiting_queue.pop();
        active_queue.add(std::move(entry.task), entry.priority, entry.execution_time);
    }
}

void task_scheduler::execute_task(double current_time) {
    std::optional<prio_entry> entry;
    {
        std::lock_guard lock(queue_lock);
        entry = active_queue.pop();
        if (!entry) return;
        // Puts back an entry that lies ahead of this pass's clock reading, possible if the clock
        // now reads less than when the entry was moved.
        if (entry->execution_time > current_time) {
            active_queue.add(entry->task, entry->priority, entry->execution_time);
            return;
        }
    }
    const task_ref task = entry->task;
    const std::string name = task->name;
    if (name != prev_task_name) logs::logger.info("تنفيذ المهمة: " + shown_name(name));
    // Set before the forced status line, so the launcher sees the task as running while it
    // executes.
    running_task_name = name;
    _maybe_print_status(true);
    try {
        task->execute();
    } catch (...) {
        logs::logger.error("task " + shown_name(name) + " raised an exception, skipping this round:\n" +
                           logs::traceback_text(std::current_exception(), name + ".execute()"));
    }
    // A round that threw is counted and requeued like any other.
    count_run(run_counts, name);
    running_task_name.reset();
    prev_task_name = name;
    if (is_one_shot(*task)) {
        console_output::print_line("pause task skipping adding back ");
    } else {
        move_to_waiting_queue(task, entry->execution_time);
    }
    _maybe_print_status(true);
}

void task_scheduler::move_to_waiting_queue(const task_ref& task, double exec_time) {
    logs::logger.debug(added_notice(task->name));
    double next = 0;
    int priority = 0;
    try {
        const double delay = requeue_delay_of(*task);
        // Counting from the old due time keeps the rhythm free of the run's length. Due 1000 with
        // delay 600: finished at 1100, next is 1600; finished at 1700, 1600 has passed, so next is
        // 2300.
        next = exec_time + delay;
        const double now = platform::time_now();
        if (next <= now) next = now + delay;
        priority = task->get_priority_level();
    } catch (...) {
        report_dropped(task->name, "priority or requeue delay");
        return;
    }
    std::lock_guard lock(queue_lock);
    waiting_queue.add(task, priority, next);
}

// A forced line ignores the minimum gap but still restarts it for the unforced ones.
void task_scheduler::_maybe_print_status(bool force) {
    const double now = platform::time_now();
    if (!force && now - _last_status_print < STATUS_MIN_GAP) return;
    _last_status_print = now;
    std::vector<exc_entry> waiting;
    std::vector<prio_entry> active;
    {
        // Only the copying is done under the lock; building and printing the JSON does not hold up
        // add_task().
        std::lock_guard lock(queue_lock);
        waiting = waiting_queue.queue;
        active = active_queue.queue;
    }
    console_output::print_line(
        "STATUS_JSON:" + queue_snapshot_json(waiting, active, run_counts, running_task_name, prev_task_name, now), true);
}

}  // namespace source::task_manager
