// Kill-on-close job objects. The launcher never closes its job handle, so none is wrapped.
#include "win32/command_line.hpp"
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

// Membership is given after the start on Windows (start_in_job is the step at spawn).
std::function<void()> win32_backend::job_member_setup(HANDLE) { return {}; }

std::optional<job_start> win32_backend::start_in_job(HANDLE job, const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     const std::string& working_directory) {
    std::wstring line = command_line(program, arguments);
    const std::wstring folder = wide(working_directory);
    ::STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    // Suspended: not one instruction of the program runs before it is a member.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP,
                          nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
        return std::nullopt;
    }
    const unique_handle process(started.hProcess);
    const unique_handle thread(started.hThread);
    const bool joined = assign_process_to_job(job, started.dwProcessId);
    if (::ResumeThread(thread.get()) == static_cast<::DWORD>(-1)) {
        ::TerminateProcess(process.get(), 1);
        return std::nullopt;
    }
    return job_start{started.dwProcessId, joined};
}

}  // namespace platform::win32
