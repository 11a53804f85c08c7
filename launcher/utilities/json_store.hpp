#pragma once
// The launcher's data files: a missing file, a path that cannot be examined, or a file that
// is blank once every Unicode white-space character is trimmed gives the caller's default; an object
// default gets every one of its keys back, with the file's value where the file has the key
// (one level deep), the file's other keys after them. Files are written whole through the
// shared store: 4-space indent, non-ASCII escaped, CR LF, no final line break.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/json_store.hpp"

namespace launcher {

// What is wrong with a file, for the words the user reads.
enum class store_problem {
    other,
    shape,  // a JSON value, but not of the form its reader needs
    folder,
    open_failed,
    read_failed,
    not_utf8,
    byte_order_mark,
    too_deep,
    not_json,   // at line(), column()
    cut_short,  // ends before its value does, at line(), column()
    write_failed,
};

// A file that is there but cannot be used: a folder, unreadable, not UTF-8, a byte-order mark, not one
// JSON value (NaN and infinity included), or a write that failed. The text names the path
// and the reason (in English, for logs); `path` is the file.
class json_store_error : public std::runtime_error {
public:
    json_store_error(std::filesystem::path path, const std::string& what, store_problem problem = store_problem::other)
        : std::runtime_error(what), path_(std::move(path)), problem_(problem) {}
    // The error of a read that gave no document.
    static json_store_error of_read(const std::filesystem::path& path, const common::read_result& read);

    const std::filesystem::path& path() const { return path_; }
    store_problem problem() const { return problem_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    // For not_utf8: the offset of the first byte that is not UTF-8, from 0.
    std::optional<std::size_t> bad_byte() const { return bad_byte_; }
    const std::string& system_reason() const { return system_reason_; }
    // The text without the path that leads it.
    std::string reason() const;

private:
    std::filesystem::path path_;
    store_problem problem_ = store_problem::other;
    std::size_t line_ = 0, column_ = 0;
    std::optional<std::size_t> bad_byte_;
    std::string system_reason_;
};

common::json load_json(const std::filesystem::path& path, common::json default_value);
// A document that holds the Discord token is written owner-only.
void save_json(const std::filesystem::path& path, const common::json& data);

// The file for a profile base ("stations", "vaults", ...) of the world the saved settings
// select: <base>_singleplayer.json or <base>_official.json in JSON_DIR. Reads the settings
// file on every call. Throws json_store_error for an unusable settings file (also one whose
// top level is not an object) and std::invalid_argument for a base that is not a plain name.
std::filesystem::path profile_path(std::string_view base_name);

// The script-language truth of a value: false, 0, null and empty texts and containers are
// not set; everything else is.
bool truthy(const common::json& value);

}  // namespace launcher
