#pragma once
// Reading the profile files of the station visits: read whole at every use, white space of
// any kind trimmed. A file that cannot be read at all is an error; a broken one is named in
// one WARNING until it changes, and the caller's fallbacks are used.
#include <source_location>
#include <stdexcept>
#include <string>

#include "common/json_store.hpp"

namespace source::dudez_bot::profile_files {

// The file exists but cannot be read (a folder, no access, not UTF-8), or its content is not
// what the routine needs. Names the file.
class profile_file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store's reading of the file; throws profile_file_error for an unreadable one.
common::read_result read(const std::string& path);

// One WARNING naming the file and the parser's message, until the file's size or time of
// change differ from those of the last warning about it.
void warn_broken_once(const std::string& path, const std::string& consequence, const std::string& parser_message,
                      std::source_location where = std::source_location::current());

// A finite number, else profile_file_error naming the file, key and value.
double angle(const common::json& value, const std::string& path, const std::string& key);

namespace testing {
void forget_warnings();
}

}  // namespace source::dudez_bot::profile_files
