// The std::filesystem forms of the file steps, for POSIX and the fake desktop.
#include "src/portable_files.hpp"

namespace platform::portable {
namespace fs = std::filesystem;

std::error_code restrict_to_owner(const fs::path& file) {
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    return ec;
}

std::error_code replace_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

}  // namespace platform::portable
