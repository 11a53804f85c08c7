#pragma once
// What the camera code needs of the character-state subsystem: the console's position line
// and the critical-failure streak. That subsystem replaces these defaults with its own
// functions; until it is built, the console reads nothing and the reports are only recorded.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace source::character_seams {

// The position line split at white space: index 3 the yaw, index 4 the pitch.
using ccc_fields = std::vector<std::string>;

std::optional<ccc_fields> console_ccc();
void report_recovery();
void report_critical_failure(const std::string& context);

void set_console_ccc(std::function<std::optional<ccc_fields>()> next);
void set_report_recovery(std::function<void()> next);
void set_report_critical_failure(std::function<void(const std::string&)> next);
void restore_defaults();

// Calls the defaults received, in order: "console_ccc", "report_recovery",
// "report_critical_failure: <context>".
std::vector<std::string> default_calls();

}  // namespace source::character_seams
