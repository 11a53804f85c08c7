#pragma once
// The engine's way into automation: the task list built from the settings and the station
// list files, handed to the one scheduler, whose loop then runs for the rest of the process.
#include <string>
#include <vector>

#include "common/json_store.hpp"
#include "source/task_manager/queues.hpp"
#include "source/task_manager/singleton.hpp"
#include "source/task_manager/task_scheduler.hpp"

namespace source::task_manager {

inline constexpr const char* PEGO_FILE = "json_files/pego.json";
inline constexpr const char* DUDEZ_FILE = "json_files/dudez.json";

// Claims the start (a second call while one builds or runs is refused with a warning), waits
// 2 x lag_offset, syncs the camera, builds the task list, queues it and runs the scheduler;
// never returns after a successful build. A failed build queues nothing, gives the claim back
// and throws.
void main();

// The tasks of this run, in the order they are queued: pego tasks, collection tasks, the dudez
// task, the industry task, the render task last. Bad pego delays and collection records
// without a deposit are skipped with a warning; a record without a required key, or a file
// that is not a list of records, throws.
std::vector<task_ref> build_task_list();

// The file's JSON value, or an empty list when it is missing, empty or not valid JSON (each
// reported). A file that exists but cannot be read throws.
common::json load_resolution_data(const std::string& file_path);

// True once every task is queued and the loop runs.
bool started();
// The scheduler once main() has reached it, else null.
task_scheduler* scheduler();

namespace testing {
// Forgets the start claim, `started`, `scheduler` and the scheduler instance.
void forget_start();
}  // namespace testing

}  // namespace source::task_manager
