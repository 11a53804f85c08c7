#pragma once
// The engine's start: a program whose standard output and standard error share one pipe that
// the caller reads, its standard input the null device, its environment ours, no console
// window, and a member of the kill-on-close group from its first instruction. The caller holds
// the only read end (never inherited), so the end of the output comes once every process that
// holds the write end has ended: the engine and whatever it started.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.hpp"

namespace platform {

inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

class piped_child {
public:
    virtual ~piped_child() = default;
    virtual std::uint32_t pid() const = 0;
    // The group's assignment worked (false also without a group).
    virtual bool joined() const = 0;
    // Blocks until output arrives: the number of bytes read, 0 at the end of the output, -1 when
    // reading fails. One reader thread at a time.
    virtual long read(char* buffer, std::size_t size) = 0;
    // The exit code once the child has ended, kept from then on; empty while it runs.
    virtual std::optional<int> exit_code() = 0;
    // Asks the system to end this one process; what it started is left alone.
    virtual bool terminate() = 0;
};

struct piped_spawn {
    std::shared_ptr<piped_child> child;  // empty when the program did not start
    std::string error;                   // then the system's description of why
};

// job 0 starts the program outside any group. Spawn from the thread that lives as long as the
// launcher: on Linux the group's parent-death signal follows the thread that spawned.
piped_spawn spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& working_directory);

}  // namespace platform
