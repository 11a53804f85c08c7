#pragma once
// The global-hotkey listener's diagnostic log: one "%H:%M:%S text" line per event, appended
// to HOTKEY_LOG_FILE in the user's private temporary folder, never truncated. Called from the
// listener's thread and the main thread: each line is one write of a freshly opened file.
#include <filesystem>
#include <string_view>

namespace launcher {

// Reports nothing: a file-system error loses the line and the call returns normally.
void _hotkey_log(std::string_view text);
// The same line into a log file the caller took earlier: the listener's own copy of the path,
// which no later change of the folder layout can take from under it.
void _hotkey_log(const std::filesystem::path& file, std::string_view text);

}  // namespace launcher
