#pragma once
// The JSON file routines of the dedi, dudez and pego command groups, and how their list texts
// show a stored value.
#include <string>

#include "common/json_store.hpp"

namespace source::discord_commands::json_files {

// The file's JSON value; a missing file gives an empty list. A blank or malformed file, or
// one that cannot be read, throws: nothing fills in defaults.
common::json load_json(const std::string& json_file);
// Writes the whole value: 4-space indent, non-ASCII as lower-case \uXXXX escapes, key order
// kept, CR LF, no final line break; through a temporary file and a rename under the file's
// lock, so a failed write keeps the old file. Throws common::write_error.
void save_json(const std::string& json_file, const common::json& data);

// A stored value as the replies show it: text as it is, whole numbers as digits, other numbers
// and true/false in their script forms, anything else as compact JSON.
std::string plain_text(const common::json& value);

// The member `key` of a record of `json_file`; throws, naming the key, when the record is not
// an object or has no such member.
const common::json& required(const common::json& record, const char* key, const std::string& json_file);
// The document as a list of records; throws for any other value.
const common::json& records(const common::json& document, const std::string& json_file);
// Whether a record of the document holds this text as its "name"; throws as records() and
// required() do, so a record without a name is an error, not a miss.
bool has_name(const common::json& document, const std::string& name, const std::string& json_file);

}  // namespace source::discord_commands::json_files
