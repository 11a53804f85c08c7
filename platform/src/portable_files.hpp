#pragma once
// The std::filesystem forms of the file steps of files.hpp.
#include <filesystem>
#include <system_error>

namespace platform::portable {

std::error_code restrict_to_owner(const std::filesystem::path& file);
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::portable
