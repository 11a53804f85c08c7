/*
 * Provides the rejoin's named logger and the load step that registers its extra level, empties its
 * file and sets its threshold.
 */
#include "source/join_sim/source/logs/logger.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/paths.hpp"

namespace source::join_sim::source::logs::logger {

namespace dudezlogs = ::source::logs::dudezlogs;

const dudezlogs::logger_handle logger = dudezlogs::get_logger("reconnect");

void load() {
    dudezlogs::add_level_name(TEMPLATE_LEVEL, "TEMPLATE");
    const std::filesystem::path file(LOG_FILE);
    std::error_code ec;
    // Opening a file does not create its folder, so this check gives the clearer message; with the
    // error code, a failed lookup counts as missing instead of throwing its own error.
    if (!std::filesystem::is_directory(file.parent_path(), ec)) {
        throw std::runtime_error("the rejoin's log folder " + common::path_to_utf8(file.parent_path()) +
                                 " does not exist in the bot folder: cannot open " + common::path_to_utf8(file));
    }
    // Opening with trunc is what empties the file; nothing is written, and the stream closes on
    // return.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + common::path_to_utf8(file) + " for writing");
    logger.set_level(logging_level);
}

}  // namespace source::join_sim::source::logs::logger
