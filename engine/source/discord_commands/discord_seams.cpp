#include "source/discord_commands/discord_seams.hpp"

#include <mutex>

#include "source/ASA/player/player_inventory.hpp"

namespace source::discord_commands::discord_seams {
namespace {

struct doubles {
    std::mutex lock;
    std::function<void()> entry;
    std::function<bool()> started;
    std::function<task_manager::task_scheduler*()> scheduler;
    std::function<std::int64_t()> resets;
};

doubles& installed() {
    static doubles table;
    return table;
}

// A copy taken under the lock: the entry runs on the scheduler thread, the others on the loop.
template <class F>
F copy_of(F doubles::*member) {
    auto& table = installed();
    std::lock_guard guard(table.lock);
    return table.*member;
}

template <class F>
void put(F doubles::*member, F value) {
    auto& table = installed();
    std::lock_guard guard(table.lock);
    table.*member = std::move(value);
}

}  // namespace

std::function<void()> scheduler_entry() {
    if (auto entry = copy_of(&doubles::entry)) return entry;
    return [] { task_manager::main(); };
}

bool scheduler_started() {
    if (auto started = copy_of(&doubles::started)) return started();
    return task_manager::started();
}

task_manager::task_scheduler* scheduler() {
    if (auto chosen = copy_of(&doubles::scheduler)) return chosen();
    return task_manager::scheduler();
}

std::int64_t reset_count() {
    if (auto count = copy_of(&doubles::resets)) return count();
    return ASA::player::player_inventory::resets.load();
}

void set_scheduler_entry(std::function<void()> entry) { put(&doubles::entry, std::move(entry)); }
void set_scheduler_started(std::function<bool()> started) { put(&doubles::started, std::move(started)); }
void set_scheduler(std::function<task_manager::task_scheduler*()> scheduler) {
    put(&doubles::scheduler, std::move(scheduler));
}
void set_reset_count(std::function<std::int64_t()> count) { put(&doubles::resets, std::move(count)); }

}  // namespace source::discord_commands::discord_seams
