#pragma once
// The installer inside the update archive: the first member, in the archive's order, whose
// lower-case name ends with ".exe" and contains "setup" anywhere (folder names included),
// written into the work folder under its base name.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace launcher {

// A damaged archive, a refused member name or a failed read or write; what() says which.
class update_package_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The index of the installer among the member names, or none.
std::optional<std::size_t> find_installer_member(const std::vector<std::string>& names);
// The part after the last "/" or "\". Throws update_package_error for a name that would leave
// the folder or that no file can have (empty, ".", "..", control characters, a drive colon).
std::string installer_file_name(const std::string& member);
// The member names of a ZIP archive in its listing order.
std::vector<std::string> archive_member_names(const std::filesystem::path& archive);
// Writes the installer member into `folder` (replacing a file of its name) and returns its
// path; none when no member is the installer.
std::optional<std::filesystem::path> extract_installer(const std::filesystem::path& archive,
                                                       const std::filesystem::path& folder);

}  // namespace launcher
