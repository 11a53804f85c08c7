/*
 * Reads JSON profile files, checks the angles in them and limits repeated warnings about broken
 * ones. The reader leaves fallbacks to its caller, who reports a broken file through the warning
 * function. That function shares a table of past warnings between threads under a mutex.
 */
#include "source/dudez_bot/profile_files.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>

#include "common/paths.hpp"
#include "platform/files.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::dudez_bot::profile_files {
namespace {

namespace fs = std::filesystem;
using source::logs::dudezlogs::logger;

struct file_mark {
    std::uintmax_t size = 0;
    std::int64_t changed = 0;
    friend bool operator==(const file_mark&, const file_mark&) = default;
};
std::mutex warned_mutex;
std::map<std::string, file_mark> warned;

}  // namespace

common::read_result read(const std::string& path) {
    auto result = common::read_json(common::path_from_utf8(path), common::white_space::unicode);
    // Only this outcome throws; any other is handed back for the caller to judge.
    if (result.outcome == common::read_outcome::unreadable) throw profile_file_error(result.error);
    return result;
}

void warn_broken_once(const std::string& path, const std::string& consequence, const std::string& parser_message,
                      std::source_location where) {
    std::error_code ec;
    const fs::path file = common::path_from_utf8(path);
    // With error codes a failed query doesn't throw: file_size then gives the largest uintmax_t,
    // which still serves as a mark.
    const file_mark mark{fs::file_size(file, ec), platform::write_stamp(file, ec)};
    {
        // Held only to compare and store the mark, so the log is written outside the lock.
        std::lock_guard lock(warned_mutex);
        const auto it = warned.find(path);
        if (it != warned.end() && it->second == mark) return;
        warned[path] = mark;
    }
    logger.warning("not valid JSON, " + consequence + " until it is mended: " + parser_message, where);
}

double angle(const common::json& value, const std::string& path, const std::string& key) {
    // The type test comes first: a quoted "90" is refused, not converted.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        throw profile_file_error(path + ": " + key + " holds " + value.dump() + ", which is not an angle in degrees");
    }
    return value.get<double>();
}

namespace testing {
void forget_warnings() {
    std::lock_guard lock(warned_mutex);
    warned.clear();
}
}  // namespace testing

}  // namespace source::dudez_bot::profile_files
