#pragma once
// The global-hotkey listener's diagnostic log: one "%H:%M:%S text" line per event, appended
// to HOTKEY_LOG_FILE in the user's private temporary folder, never truncated. Called from the
// listener's thread and the main thread: each line is one write of a freshly opened file.
#include <string_view>

namespace launcher {

// Reports nothing: a file-system error loses the line and the call returns normally.
void _hotkey_log(std::string_view text);

}  // namespace launcher
