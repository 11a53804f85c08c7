#pragma once
// The start bridge: the blocking scheduler runs on a worker thread beside the Discord client,
// whose loop keeps answering meanwhile.
#include <functional>
#include <type_traits>
#include <utility>

#include "discord/client.hpp"

namespace source::logs::botoptions {

// Runs `blocking_func` on a worker thread of its own (a thread per call, so an endless call
// starves nothing); `done` gets its value or its exception on the client's loop.
template <class F>
void run_blocking(discord::client& bot, F blocking_func,
                  std::function<void(const discord::outcome<std::invoke_result_t<F>>&)> done) {
    bot.run_blocking(std::move(blocking_func), std::move(done));
}

// Logs the DEBUG "task_manager_start initiated" and runs the scheduler entry through
// run_blocking. What the entry throws is logged at ERROR as "task_manager_start failed: " and
// its message. `done` runs on the loop once the entry has returned or failed, which happens
// at once for a refused duplicate start and never while the scheduler runs.
void task_manager_start(discord::client& bot, std::function<void()> done = {});

}  // namespace source::logs::botoptions
