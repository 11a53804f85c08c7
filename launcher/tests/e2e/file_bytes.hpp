#pragma once
// Whole files as bytes, for the desktop tests that set up and read back a bot folder.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace launcher_e2e {

// A file's bytes, empty when it cannot be read.
inline std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file made anew with the bytes, its folders too.
inline void write(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace launcher_e2e
