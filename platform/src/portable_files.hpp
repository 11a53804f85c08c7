#pragma once
// The std::filesystem forms of the file steps of files.hpp.
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace platform::portable {

std::error_code restrict_to_owner(const std::filesystem::path& file);
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);
std::error_code copy_access(const std::filesystem::path& model, const std::filesystem::path& fresh);
std::error_code flush_to_disk(const std::filesystem::path& file_or_folder);
std::uint32_t current_process_id();
#ifndef _WIN32
bool process_running(std::uint32_t pid);
#endif

}  // namespace platform::portable
