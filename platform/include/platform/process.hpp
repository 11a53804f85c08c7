#pragma once
// Processes: listing, executable paths, termination, detached starts, URIs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct process_info {
    std::uint32_t pid = 0;
    std::string name;             // executable file name, e.g. "ArkAscended.exe"
    std::string executable_path;  // full path, empty when it cannot be read
};

// Why the last failing process_executable_path or terminate_process call of this thread failed,
// as GetLastError tells it after OpenProcess: a process that is not there and one that may not
// be touched are different answers. none after a call that succeeded.
enum class process_error { none, no_such_process, access_denied, other };
process_error last_process_error();
// For backends: the outcome of the call in progress on this thread.
void set_last_process_error(process_error error);

std::vector<process_info> list_processes();
std::vector<process_info> find_processes_by_name(const std::string& name);  // case-insensitive
std::optional<std::string> process_executable_path(std::uint32_t pid);
bool terminate_process(std::uint32_t pid, std::uint32_t exit_code);
// Starts a program without waiting for it; the arguments are passed as they are, never
// through a shell. Returns the new process id.
std::optional<std::uint32_t> start_detached(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& working_directory = {});
// Hands a URI such as "steam://run/2399830" to the desktop's handler.
bool open_uri(const std::string& uri);

// Starts a program with these arguments, never through a shell, and returns once it has
// ended, with its exit code; nothing when it could not be started.
std::optional<int> start_and_wait(const std::string& program, const std::vector<std::string>& arguments);

// How the running Steam client takes a link on this system. On Windows its "steam.exe" is
// started again with the link as its one argument and waited for. On Linux the client is a
// native "steam" process (Proton's own "steam.exe" ends with the game and is no client) that
// only its launcher scripts can start, so the link goes to the desktop's handler instead.
enum class steam_launch { waited_start, open_uri };
struct steam_client {
    std::string process_name;
    steam_launch launch = steam_launch::waited_start;
    friend bool operator==(const steam_client&, const steam_client&) = default;
};
steam_client steam_client_form();

// The system's own text of why the last failing start_detached of this thread failed (the
// errno of the folder change or the exec, GetLastError's message); empty after one that
// worked.
std::string last_start_error();
// For backends: the reason of the start in progress on this thread.
void set_last_start_error(std::string text);

}  // namespace platform
