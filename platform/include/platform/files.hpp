#pragma once
// The file steps of a whole-file write that differ between systems: making a file private to
// its owner, keeping its access, flushing, and putting a finished temporary file in the place
// of the old one.
#include <cstdint>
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
// Gives `fresh` the access `model` has (POSIX: its permission bits; Windows: its access list
// when that is its own rather than the folder's), so a replacement keeps what its user set.
std::error_code copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh);
// Writes what the system still holds of a file, or of a folder's entries, to the disk.
std::error_code flush_to_disk(const std::filesystem::path& file_or_folder);
// Makes a folder and the folders above it that are missing; nothing when it is there. The error
// is the system's own (Windows: CreateDirectoryW's, where the standard library's reports only a
// C library code).
std::error_code make_folders(const std::filesystem::path& folder);
// This process's id, and whether a process with that id runs: a writer's temporary file
// carries its id, and one whose writer no longer runs is left over.
std::uint32_t current_process_id();
bool process_running(std::uint32_t pid);
// When the file was last written, in steps of 100 ns from an epoch of the system's. The standard
// library's reading has whole seconds on Windows, where a file rewritten at once with its old
// size would read the same. For telling two readings of one file apart; sets ec when the file
// cannot be read.
std::int64_t write_stamp(const std::filesystem::path& file, std::error_code& ec);

}  // namespace platform
