#pragma once
// The scheduler's two queues: min-heaps kept in one list, ordered by their entries' first
// three fields compared in turn. The task itself never takes part in a comparison.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "source/dudez_bot/stations.hpp"

namespace source::task_manager {

using task_ref = std::shared_ptr<dudez_bot::stations::base_task>;

// Waiting queue entry: ordered by due time.
struct exc_entry {
    double execution_time = 0;
    std::int64_t push_count = 0;  // entries the queue held just before this push
    int priority = 0;
    task_ref task;

    auto key() const { return std::tuple(execution_time, push_count, priority); }
    static exc_entry make(task_ref task, int priority, double execution_time, std::int64_t push_count) {
        return {execution_time, push_count, priority, std::move(task)};
    }
};

// Active queue entry: ordered by priority.
struct prio_entry {
    int priority = 0;
    double execution_time = 0;
    std::int64_t push_count = 0;
    task_ref task;

    auto key() const { return std::tuple(priority, execution_time, push_count); }
    static prio_entry make(task_ref task, int priority, double execution_time, std::int64_t push_count) {
        return {priority, execution_time, push_count, std::move(task)};
    }
};

// Not thread-safe by itself: the scheduler's queue_lock guards every use.
template <class Entry>
class heap_queue {
public:
    void add(task_ref task, int priority, double execution_time) {
        queue.push_back(Entry::make(std::move(task), priority, execution_time, static_cast<std::int64_t>(queue.size())));
        std::push_heap(queue.begin(), queue.end(), later);
    }
    std::optional<Entry> pop() {
        if (queue.empty()) return std::nullopt;
        std::pop_heap(queue.begin(), queue.end(), later);
        Entry smallest = std::move(queue.back());
        queue.pop_back();
        return smallest;
    }
    std::optional<Entry> peek() const {
        if (queue.empty()) return std::nullopt;
        return queue.front();
    }
    bool is_empty() const { return queue.empty(); }

    // The heap; front() is the smallest entry.
    std::vector<Entry> queue;

private:
    static bool later(const Entry& a, const Entry& b) { return a.key() > b.key(); }
};

using priority_queue_exc = heap_queue<exc_entry>;
using priority_queue_prio = heap_queue<prio_entry>;

// Entries in the order the queue gives them up.
template <class Entry>
std::vector<Entry> in_queue_order(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key() < b.key(); });
    return entries;
}

}  // namespace source::task_manager
