// Interim: records are kept in memory only. The log file, its format and the error
// screenshots come with the engine-core work, which replaces this file.
#include "source/logs/dudezlogs.hpp"

#include <mutex>

namespace source::logs::dudezlogs {
namespace {

std::mutex records_mutex;
std::vector<captured_record> records;

std::string bare_function_name(const char* signature) {
    std::string s(signature);
    const auto paren = s.find('(');
    if (paren != std::string::npos) s.erase(paren);
    const auto space = s.rfind(' ');
    if (space != std::string::npos) s.erase(0, space + 1);
    const auto colons = s.rfind("::");
    if (colons != std::string::npos) s.erase(0, colons + 2);
    return s;
}

}  // namespace

const logger_handle logger("Dudez");

void logger_handle::log(int level, const std::string& message, std::source_location where) const {
    if (level < DEBUG_LEVEL) return;
    std::lock_guard lock(records_mutex);
    records.push_back({name_, level, bare_function_name(where.function_name()), message});
}

std::vector<captured_record> captured_records() {
    std::lock_guard lock(records_mutex);
    return records;
}

void clear_captured_records() {
    std::lock_guard lock(records_mutex);
    records.clear();
}

}  // namespace source::logs::dudezlogs
