#pragma once
// The JSON file store both programs use. Reading tells missing, blank, malformed and a
// document apart; each caller decides what they mean. Writing is whole: 4-space indent,
// non-ASCII escaped, key order kept, written to a temporary file beside the target and
// renamed over it, so a failed write leaves the old file as it was.
#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace common {

using json = nlohmann::ordered_json;

enum class read_outcome { missing, blank, malformed, document };

struct read_result {
    read_outcome outcome = read_outcome::missing;
    json document;       // set for read_outcome::document
    std::string error;   // for malformed (and unreadable): names the path and the parser's message

    bool ok() const { return outcome == read_outcome::document; }
};

read_result read_json(const std::filesystem::path& path);

class write_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct write_options {
    std::string line_ending = "\r\n";
    bool owner_only = false;  // files that hold secrets: no access for group and others
};

// The text write_json would write: 4-space indent, lower-case \uXXXX escapes, the line
// ending between lines and none at the end. Throws write_error for NaN or infinity.
std::string format_json(const json& document, const std::string& line_ending = "\r\n");

// Throws write_error when the document holds NaN or infinity or the file cannot be written;
// the previous file is then left intact.
void write_json(const std::filesystem::path& path, const json& document, const write_options& options = {});

// Writes text whole through the same temporary-file-and-rename path.
void write_text_atomically(const std::filesystem::path& path, const std::string& text, bool owner_only = false);

// True when the value or anything inside it is a NaN or an infinity.
bool holds_non_finite(const json& value);

}  // namespace common
