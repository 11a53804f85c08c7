#pragma once
// Kill-on-close process groups (Windows job objects). A member ends when the group is
// terminated and, with the kill-on-close limit, when the process that made the group ends.
// On POSIX a member runs in a process group of its own with a parent-death signal, both set
// in the child at spawn, before its program runs; what the member starts stays in its
// process group and ends when the group is terminated.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.hpp"

namespace platform {

inline constexpr DWORD JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE = 0x2000;
inline constexpr int JobObjectExtendedLimitInformation = 9;
// The launcher's own access mask, not the larger value newer SDKs give the name.
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x1F0FFF;

struct JOBOBJECT_BASIC_LIMIT_INFORMATION {
    std::int64_t PerProcessUserTimeLimit = 0;
    std::int64_t PerJobUserTimeLimit = 0;
    DWORD LimitFlags = 0;
    std::uintptr_t MinimumWorkingSetSize = 0;
    std::uintptr_t MaximumWorkingSetSize = 0;
    DWORD ActiveProcessLimit = 0;
    std::uintptr_t Affinity = 0;
    DWORD PriorityClass = 0;
    DWORD SchedulingClass = 0;
};

struct IO_COUNTERS {
    std::uint64_t ReadOperationCount = 0;
    std::uint64_t WriteOperationCount = 0;
    std::uint64_t OtherOperationCount = 0;
    std::uint64_t ReadTransferCount = 0;
    std::uint64_t WriteTransferCount = 0;
    std::uint64_t OtherTransferCount = 0;
};

struct JOBOBJECT_EXTENDED_LIMIT_INFORMATION {
    JOBOBJECT_BASIC_LIMIT_INFORMATION BasicLimitInformation;
    IO_COUNTERS IoInfo;
    std::uintptr_t ProcessMemoryLimit = 0;
    std::uintptr_t JobMemoryLimit = 0;
    std::uintptr_t PeakProcessMemoryUsed = 0;
    std::uintptr_t PeakJobMemoryUsed = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(JOBOBJECT_BASIC_LIMIT_INFORMATION) == 64, "64-bit Windows layout");
static_assert(sizeof(IO_COUNTERS) == 48, "Windows layout");
static_assert(sizeof(void*) != 8 || sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 144, "64-bit Windows layout");

// An unnamed group with default security whose handle is not inherited; 0 when none can be made.
HANDLE CreateJobObjectW();
// Only the extended limit record is understood; of it only the limit flags count.
BOOL SetInformationJobObject(HANDLE job, int info_class, const void* info, DWORD info_size);
// Makes a started process a member (Windows: OpenProcess, AssignProcessToJobObject,
// CloseHandle). On POSIX a process can join only at spawn, so this answers whether the
// process joined then (call it once the program runs), and from now on the group ends it
// with the others.
BOOL AssignProcessToJobObject(HANDLE job, std::uint32_t pid);
// Ends every member and everything the members started.
BOOL TerminateJobObject(HANDLE job, UINT exit_code);
// The step that makes a freshly forked child a member, for a process facility that forks by
// itself (a child-process modifier): it runs in the child before the program is executed and
// makes only async-signal-safe calls. Empty where membership is given after the start.
std::function<void()> job_member_setup(HANDLE job);

// A program started as a member from its first instruction, so neither it nor what it starts
// can run outside the group, even if the launcher ends right then. Windows creates it
// suspended, assigns it as AssignProcessToJobObject does and only then lets it run; POSIX runs
// job_member_setup in the child before the program. joined keeps the assignment's outcome:
// when it failed the program runs all the same, outside the group. Empty when it cannot start.
struct job_start {
    std::uint32_t pid = 0;
    bool joined = false;
};
std::optional<job_start> start_in_job(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                                      const std::string& working_directory = {});

}  // namespace platform
