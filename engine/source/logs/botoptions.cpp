/*
 * Hands the scheduler entry to a worker thread and, when it ends, logs a failure before running
 * the optional callback.
 */
#include "source/logs/botoptions.hpp"

#include <source_location>

#include "source/discord_commands/discord_seams.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::logs::botoptions {

void task_manager_start(discord::client& bot, std::function<void()> done) {
    // Taken outside the lambda, so the failure logged later carries this function's name too.
    const auto here = std::source_location::current();
    dudezlogs::logger.debug("task_manager_start initiated", here);
    run_blocking(bot, discord_commands::discord_seams::scheduler_entry(),
                 std::function<void(const discord::outcome<void>&)>(
                     [here, done = std::move(done)](const discord::outcome<void>& result) {
                         if (!result.ok()) {
                             dudezlogs::logger.error(
                                 "task_manager_start failed: " + dudezlogs::exception_message(result.error), here);
                         }
                         // The default argument is an empty function, and calling that would throw
                         // std::bad_function_call.
                         if (done) done();
                     }));
}

}  // namespace source::logs::botoptions
