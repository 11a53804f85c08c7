#pragma once
// The JSON file store both programs use. Reading tells missing, blank, malformed, unreadable
// and a document apart; each caller decides what they mean. Writing is whole: 4-space indent,
// non-ASCII escaped, key order kept, written to a temporary file beside the target, flushed to
// disk and renamed over it, so a failed write leaves the old file as it was. A symbolic link is
// written through to its target; the file keeps its access rights; temporary files that killed
// writers left beside the target are removed by the next write.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace common {

using json = nlohmann::ordered_json;

// missing: nothing (no file, no folder) is at the path.
// unreadable: something is there but its text cannot be had (see unreadable_cause).
// blank: the text is empty or white space only.
// malformed: UTF-8 text that is not exactly one JSON value (a byte-order mark included).
enum class read_outcome { missing, blank, malformed, unreadable, document };

enum class unreadable_cause {
    none,            // the outcome is not unreadable
    not_examinable,  // the path cannot even be looked at (say, its folder denies access)
    folder,          // a folder stands at the path
    open_failed,     // the file is there but cannot be opened (access denied, locked)
    read_failed,     // opened, but reading it failed
    not_utf8,        // its bytes are not valid UTF-8
};

enum class malformed_cause {
    none,             // the outcome is not malformed
    byte_order_mark,  // the text starts with a UTF-8 byte-order mark
    too_deep,         // nested deeper than MAX_JSON_DEPTH
    not_json,         // the parser stopped at `line`, `column`
    cut_short,        // the text ends before its value does (at `line`, `column`)
};

// Which white space around the document counts as nothing: JSON's own four (space, tab, line
// feed, carriage return), or every Unicode White_Space character (U+00A0, form feed, U+3000...).
enum class white_space { json, unicode };

struct read_result {
    read_outcome outcome = read_outcome::missing;
    json document;       // set for read_outcome::document
    std::string error;   // for malformed and unreadable: names the path and the reason
    unreadable_cause cause = unreadable_cause::none;
    malformed_cause malformation = malformed_cause::none;
    // Where the parser stopped, in the file's own lines and characters, from 1; 0 when unknown.
    std::size_t line = 0, column = 0;
    // For unreadable_cause::not_utf8: the offset of the first byte that is not UTF-8, from 0.
    std::optional<std::size_t> bad_byte;
    std::string system_reason;  // for unreadable: the system's words for it, when it gave any

    bool ok() const { return outcome == read_outcome::document; }
};

// Arrays and objects nested deeper than this make a file malformed. No real file comes near it,
// and copying, comparing or writing a value takes stack once a level (a Windows main thread has
// 1 MB of it).
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

// True when the text opens more than `levels` arrays and objects inside one another; brackets
// inside strings do not count. It reads the bytes once without recursion, so it can run before
// the parse (which copies nested values as objects grow) on any text, JSON or not.
bool nested_deeper_than(std::string_view text, std::size_t levels = MAX_JSON_DEPTH);

// The bytes are checked for UTF-8 before anything else looks at them; white space is trimmed
// from both ends as `trimmed` says before the blank test and the parse; a document nested
// deeper than MAX_JSON_DEPTH is malformed.
read_result read_json(const std::filesystem::path& path, white_space trimmed = white_space::json);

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

// Throws write_error when the document holds NaN or infinity, the file cannot be written, or an
// owner-only file cannot be made so; the previous file is then left intact.
void write_json(const std::filesystem::path& path, const json& document, const write_options& options = {});

// Writes text whole through the same temporary-file-and-rename path.
void write_text_atomically(const std::filesystem::path& path, const std::string& text, bool owner_only = false);

// Removes the temporary files that killed writers left in the folder, whatever file they were
// to replace: those whose writer no longer runs. This process's own are writes in progress,
// unless `own_writes_done` (its caller is the one writer into the folder, and is done).
void remove_leftover_temporaries(const std::filesystem::path& folder, bool own_writes_done = false);

// True when the value or anything inside it is a NaN or an infinity.
bool holds_non_finite(const json& value);

}  // namespace common
