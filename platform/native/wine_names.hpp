#pragma once
// A Windows program run by Wine or Proton shows up in /proc as the Wine loader; its command
// line still names the Windows program. These turn that name into the program's file name and
// the Unix path of its executable, so such a program is found like a native one.
#include <optional>
#include <string>
#include <string_view>

namespace platform::native {

// The loader binaries of Wine and Proton ("wine64-preloader", "wine", ...).
bool is_wine_loader(std::string_view executable_file_name);
// The last component of a Windows path: "Z:\\games\\ArkAscended.exe" gives "ArkAscended.exe".
std::string windows_file_name(std::string_view windows_path);
// "X:\\dir\\file.exe" as a Unix path through the prefix's drive links (dosdevices/x:); Z: is
// the root of the Unix file system when the prefix is unknown. Empty when it cannot be mapped.
std::optional<std::string> unix_path_of_windows_path(std::string_view windows_path, const std::string& wine_prefix);

}  // namespace platform::native
