// Kill-on-close job objects. The launcher never closes its job handle, so none is wrapped.
#include "win32/win32_backend.hpp"

namespace platform::win32 {

HANDLE win32_backend::create_job_object() { return from_handle(::CreateJobObjectW(nullptr, nullptr)); }

bool win32_backend::set_job_limit_flags(HANDLE job, DWORD limit_flags) {
    ::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = limit_flags;
    return ::SetInformationJobObject(to_handle(job), ::JobObjectExtendedLimitInformation, &limits, sizeof limits) !=
           FALSE;
}

bool win32_backend::assign_process_to_job(HANDLE job, std::uint32_t pid) {
    const unique_handle process(::OpenProcess(layer_process_all_access, FALSE, pid));
    if (!process) return false;
    return ::AssignProcessToJobObject(to_handle(job), process.get()) != FALSE;
}

bool win32_backend::terminate_job(HANDLE job, UINT exit_code) {
    return ::TerminateJobObject(to_handle(job), exit_code) != FALSE;
}

// Membership is given after the start on Windows (see start_in_job for the step at spawn).
std::function<void()> win32_backend::job_member_setup(HANDLE) { return {}; }

}  // namespace platform::win32
