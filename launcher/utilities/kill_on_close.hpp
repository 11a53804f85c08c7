#pragma once
// One kill-on-close process group per run: every engine process belongs to it, so the engine
// ends with the launcher, and ending the group stops the engine with everything it started.
// Nothing here raises. A failure is kept as the group's state, for the engine supervision to
// show, instead of being swallowed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.hpp"

namespace launcher {

using kill_on_close_job = std::optional<platform::HANDLE>;

struct kill_on_close_state {
    bool job_made = false;   // the group exists
    bool limit_set = false;  // it ends its members when the launcher ends
    std::vector<std::uint32_t> outside;  // engine processes that are not in it
    bool ok() const { return job_made && limit_set && outside.empty(); }
};

// Made once while the main window is built and never closed: closing it would end the engine.
kill_on_close_job create_kill_on_close_job();
// Right after an engine process started. Without a group it does nothing.
void assign_process_to_job(const kill_on_close_job& hjob, std::uint32_t pid);

kill_on_close_state kill_on_close_status();

}  // namespace launcher
