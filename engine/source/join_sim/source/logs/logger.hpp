#pragma once
// The rejoin's logger "reconnect". It sits beside the engine's "Dudez" under the root, so its
// records reach source/logs/logs.txt through the root's file handler and never pass the
// screenshot handler that "Dudez" carries. The package's own log file is emptied at load and
// then receives nothing: the engine has set up the log output before the package loads.
#include "source/logs/dudezlogs.hpp"

namespace source::join_sim::source::logs::logger {

inline constexpr int logging_level = ::source::logs::dudezlogs::DEBUG_LEVEL;
inline constexpr int TEMPLATE_LEVEL = ::source::logs::dudezlogs::TEMPLATE_LEVEL;
inline constexpr const char* LOG_FILE = "source/join_sim/source/logs/logs.txt";

extern const ::source::logs::dudezlogs::logger_handle logger;

// Registers TEMPLATE, empties LOG_FILE and sets the logger to DEBUG. The folder is part of the
// installation and is never created: without it this throws and the package does not load.
void load();

}  // namespace source::join_sim::source::logs::logger
