/*
 * Turns one scheduler queue into a Discord embed: embed_create picks the queue by its text, fill
 * takes a snapshot of it, and add_rows formats the rows. The helpers signal trouble by throwing;
 * embed_create catches it, logs it and returns an error embed, so a caller gets either the full
 * listing or the message.
 */
#include "source/logs/discordbot.hpp"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <source_location>
#include <stdexcept>
#include <vector>

#include "source/discord_commands/discord_seams.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::logs::discordbot {
namespace {

namespace tm = source::task_manager;

std::string task_name(const tm::task_ref& task) {
    // An entry without a task fails the whole embed, not just its own row.
    if (!task) throw std::runtime_error("a queue entry holds no task");
    return task->name;
}

// The active queue's tasks are due: the row says so instead of a time.
std::string execution_text(const tm::prio_entry&) { return "READY"; }

// Discord's relative time stamp; the fraction is dropped, never carried up.
std::string execution_text(const tm::exc_entry& entry) {
    const double seconds = std::trunc(entry.execution_time);
    // Must come before the cast below: converting a double outside the range of int64_t is
    // undefined, and NaN or infinity has no integer value at all. A due time of 1700000000.9
    // passes and gives <t:1700000000:R>.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.0e15) {
        throw std::runtime_error("a waiting task's due time is not a usable time");
    }
    return "<t:" + std::to_string(static_cast<std::int64_t>(seconds)) + ":R>";
}

template <class Entry>
void add_rows(discord::embed& out, const std::vector<Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // With 7 entries, i = 0 to 4 give rows and i = 5 adds "...and 2 more tasks."; with exactly
        // 5 the loop ends before this test can hold.
        if (i == MAX_ROWS) {
            out.fields.push_back({"...and " + std::to_string(entries.size() - MAX_ROWS) + " more tasks.", SUMMARY_VALUE, false});
            return;
        }
        const auto& entry = entries[i];
        out.fields.push_back({"Task " + std::to_string(i + 1),
                              "Name: " + task_name(entry.task) + " | Priority: " + std::to_string(entry.priority) +
                                  " | Execution: " + execution_text(entry),
                              false});
    }
}

// Copies the heap array under the queue lock and lays the rows out from the copy alone.
template <class Queue>
void fill(discord::embed& out, tm::task_scheduler& scheduler, Queue& queue, const std::string& queue_type) {
    decltype(queue.queue) copy;
    {
        // The inner block ends the lock before any text is built, so formatting does not hold up a
        // thread that needs the queue.
        std::lock_guard lock(scheduler.queue_lock);
        copy = queue.queue;
    }
    if (copy.empty()) {
        out.fields.push_back({queue_type, "empty", true});
        return;
    }
    add_rows(out, copy);
}

}  // namespace

discord::embed embed_create(const std::string& queue_type) {
    // Taken before the try block because the catch block logs with it.
    const auto here = std::source_location::current();
    try {
        discord::embed out;
        out.title = queue_type;
        tm::task_scheduler* scheduler = discord_commands::discord_seams::scheduler();
        if (scheduler == nullptr) throw std::runtime_error("the scheduler has not been created yet");
        if (queue_type == "active_queue") {
            fill(out, *scheduler, scheduler->active_queue, queue_type);
        } else if (queue_type == "waiting_queue") {
            fill(out, *scheduler, scheduler->waiting_queue, queue_type);
        } else {
            out.fields.push_back({queue_type, "empty", true});  // no queue of that name
        }
        return out;
    } catch (...) {
        const std::string message = dudezlogs::exception_message(std::current_exception());
        dudezlogs::logger.error("error in embed_create: " + message, here);
        discord::embed failure;
        failure.title = "error";
        failure.description = message;
        return failure;
    }
}

}  // namespace source::logs::discordbot
