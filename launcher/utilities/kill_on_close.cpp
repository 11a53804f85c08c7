#include "utilities/kill_on_close.hpp"

#include <algorithm>
#include <mutex>

#include "platform/job.hpp"

namespace launcher {
namespace {

std::mutex state_mutex;
kill_on_close_state state;

}  // namespace

kill_on_close_job create_kill_on_close_job() {
    try {
        const platform::HANDLE job = platform::CreateJobObjectW();
        {
            std::lock_guard lock(state_mutex);
            state = kill_on_close_state{};
            state.job_made = job != 0;
        }
        if (job == 0) return std::nullopt;
        platform::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = platform::JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        const bool limited = platform::SetInformationJobObject(job, platform::JobObjectExtendedLimitInformation, &limits,
                                                               sizeof limits) != platform::FALSE_;
        std::lock_guard lock(state_mutex);
        state.limit_set = limited;
        return job;
    } catch (...) {
        return std::nullopt;
    }
}

void assign_process_to_job(const kill_on_close_job& hjob, std::uint32_t pid) {
    if (!hjob || *hjob == 0) return;
    try {
        const bool member = platform::AssignProcessToJobObject(*hjob, pid) != platform::FALSE_;
        std::lock_guard lock(state_mutex);
        auto& outside = state.outside;
        if (member) {
            outside.erase(std::remove(outside.begin(), outside.end(), pid), outside.end());
        } else if (std::find(outside.begin(), outside.end(), pid) == outside.end()) {
            outside.push_back(pid);
        }
    } catch (...) {
        std::lock_guard lock(state_mutex);
        state.outside.push_back(pid);
    }
}

kill_on_close_state kill_on_close_status() {
    std::lock_guard lock(state_mutex);
    return state;
}

}  // namespace launcher
