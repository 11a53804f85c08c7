#include "source/character_seams.hpp"

#include <mutex>

#include "source/logs/dudezlogs.hpp"

namespace source::character_seams {
namespace {

// Guards the call list only, not the three function slots.
std::mutex seams_mutex;
std::vector<std::string> calls;

void record(std::string call) {
    std::lock_guard lock(seams_mutex);
    calls.push_back(std::move(call));
}

std::optional<ccc_fields> unbuilt_console_ccc() {
    record("console_ccc");
    logs::dudezlogs::logger.warning("the game console reader is not built yet: no position line was read");
    // An empty result tells the caller that no position is known; it is not an exception.
    return std::nullopt;
}

void unbuilt_report_recovery() { record("report_recovery"); }
void unbuilt_report_critical_failure(const std::string& context) { record("report_critical_failure: " + context); }

std::function<std::optional<ccc_fields>()> console_ccc_fn = unbuilt_console_ccc;
std::function<void()> report_recovery_fn = unbuilt_report_recovery;
std::function<void(const std::string&)> report_critical_failure_fn = unbuilt_report_critical_failure;

}  // namespace

std::optional<ccc_fields> console_ccc() { return console_ccc_fn(); }
void report_recovery() { report_recovery_fn(); }
void report_critical_failure(const std::string& context) { report_critical_failure_fn(context); }

void set_console_ccc(std::function<std::optional<ccc_fields>()> next) {
    // An empty function puts the default back, so the slot always holds something callable and
    // console_ccc cannot throw bad_function_call.
    console_ccc_fn = next ? std::move(next) : unbuilt_console_ccc;
}
void set_report_recovery(std::function<void()> next) {
    report_recovery_fn = next ? std::move(next) : unbuilt_report_recovery;
}
void set_report_critical_failure(std::function<void(const std::string&)> next) {
    report_critical_failure_fn = next ? std::move(next) : unbuilt_report_critical_failure;
}

// Also empties the call list, so calls noted earlier do not show up in what is read next.
void restore_defaults() {
    console_ccc_fn = unbuilt_console_ccc;
    report_recovery_fn = unbuilt_report_recovery;
    report_critical_failure_fn = unbuilt_report_critical_failure;
    std::lock_guard lock(seams_mutex);
    calls.clear();
}

std::vector<std::string> default_calls() {
    std::lock_guard lock(seams_mutex);
    // Returns a copy made under the lock, which later calls cannot change.
    return calls;
}

}  // namespace source::character_seams
