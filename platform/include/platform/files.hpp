#pragma once
// The two file steps of a whole-file write that differ between systems: making a file private
// to its owner, and putting a finished temporary file in the place of the old one.
#include <filesystem>
#include <system_error>

namespace platform {

// Gives the file access for its owner alone (POSIX: read and write for the owner; Windows: a
// protected access list that grants the current user alone).
std::error_code restrict_to_owner(const std::filesystem::path& file);
// Moves from over to in one step, replacing what is there. Windows retries for about a second
// while another process holds the old file open; when it still fails both files are left as
// they were.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
