#pragma once
// What the Discord commands need of the scheduler and of the inventories, in one place, so
// their tests can run a stand-in scheduler entry and put their own scheduler and reset count.
#include <cstdint>
#include <functional>

#include "source/task_manager.hpp"

namespace source::discord_commands::discord_seams {

// The call that starts the scheduler, task_manager::main(): blocking; refuses a second start.
// Taken on the loop, run on the worker.
std::function<void()> scheduler_entry();
// task_manager::started() and task_manager::scheduler().
bool scheduler_started();
task_manager::task_scheduler* scheduler();
// The character's implant resets of this process (player_inventory::resets).
std::int64_t reset_count();

// Test doubles; an empty function puts the built-in behaviour back.
void set_scheduler_entry(std::function<void()> entry);
void set_scheduler_started(std::function<bool()> started);
void set_scheduler(std::function<task_manager::task_scheduler*()> scheduler);
void set_reset_count(std::function<std::int64_t()> count);

}  // namespace source::discord_commands::discord_seams
