#pragma once
// Whether a process has ended: no such process, or one that only waits to be reaped.
#include <signal.h>

#include <fstream>
#include <string>

namespace launcher_test {

inline bool gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace launcher_test
