#pragma once
// What GetLastError after a failed OpenProcess says about the process.
#include "platform/process.hpp"

namespace platform::win32 {

inline constexpr unsigned long error_access_denied = 5;        // ERROR_ACCESS_DENIED
inline constexpr unsigned long error_invalid_parameter = 87;   // ERROR_INVALID_PARAMETER: no such process id

inline process_error process_error_of(unsigned long last_error) {
    if (last_error == error_invalid_parameter) return process_error::no_such_process;
    if (last_error == error_access_denied) return process_error::access_denied;
    return process_error::other;
}

}  // namespace platform::win32
