#pragma once
// The read outcomes of the JSON store as a table of cases, so every reader's tests (the
// store's own, the engine's loaders, the launcher's load_json) go through the same files and
// say what each outcome means to them.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/json_store.hpp"

namespace common::testing {

struct read_case {
    std::string name;
    // Puts the case at `path`; the folder that holds `path` exists and is writable.
    std::function<void(const std::filesystem::path& path)> lay_out;
    read_outcome with_json_white_space;     // read_json(path, white_space::json)
    read_outcome with_unicode_white_space;  // read_json(path, white_space::unicode)
    unreadable_cause cause = unreadable_cause::none;
    json document;                          // for the rows that read as a document
    bool needs_permission_bits = false;     // stops nobody who runs as root: skip it then

    read_outcome outcome(white_space trimmed) const {
        return trimmed == white_space::json ? with_json_white_space : with_unicode_white_space;
    }
};

const std::vector<read_case>& read_cases();

// An object whose first value nests `levels` arrays inside one another, then a second key: the
// second key makes the parse copy the first value. Far deeper than the store takes by default
// (100,000 levels, 200 KB), which overflows the stack of any program that parses it unchecked.
std::string deeply_nested(std::size_t levels = 100000);

// Undoes whatever a case laid out at `path`: permissions given back, the path removed.
void clear_case(const std::filesystem::path& path);

// False when permission bits do not stop this process from reading (it runs as root).
bool permission_bits_bind();

}  // namespace common::testing
