#pragma once
// Paths and the UTF-8 text the programs keep them as. The only way between the two: the
// std::string forms of std::filesystem read and write the ANSI code page on Windows (a byte
// per UTF-16 unit with mingw), so a folder with Arabic letters would name another file.
// On POSIX both are the same bytes.
#include <filesystem>
#include <string>
#include <string_view>

namespace common {

// The path that UTF-8 text names.
std::filesystem::path path_from_utf8(std::string_view utf8);

// The path as UTF-8 text: for messages, files, the platform layer's text calls and back
// through path_from_utf8.
std::string path_to_utf8(const std::filesystem::path& path);
// The same with '/' between the names on every system, for the messages that name a file of the
// bot folder as the user's files do.
std::string generic_path_to_utf8(const std::filesystem::path& path);

}  // namespace common
