#include "native/wine_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace platform::native {
namespace fs = std::filesystem;

bool is_wine_loader(std::string_view name) {
    constexpr std::array<std::string_view, 6> loaders{"wine",           "wine64",         "wine-preloader",
                                                       "wine64-preloader", "wine-preloader64", "wineloader"};
    return std::find(loaders.begin(), loaders.end(), name) != loaders.end();
}

std::string windows_file_name(std::string_view windows_path) {
    const auto cut = windows_path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? windows_path : windows_path.substr(cut + 1));
}

std::optional<std::string> unix_path_of_windows_path(std::string_view windows_path, const std::string& wine_prefix) {
    if (windows_path.size() < 3 || !std::isalpha(static_cast<unsigned char>(windows_path[0])) ||
        windows_path[1] != ':' || windows_path[2] != '\\') {
        return std::nullopt;
    }
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windows_path[0])));
    std::string rest(windows_path.substr(3));
    std::replace(rest.begin(), rest.end(), '\\', '/');

    fs::path drive_root;
    std::error_code ec;
    if (!wine_prefix.empty()) {
        const fs::path link = fs::path(wine_prefix) / "dosdevices" / std::string{drive, ':'};
        const fs::path resolved = fs::canonical(link, ec);
        if (!ec) drive_root = resolved;
    }
    if (drive_root.empty()) {
        if (drive != 'z') return std::nullopt;
        drive_root = "/";  // Wine's default: Z: is the Unix root
    }
    const fs::path joined = drive_root / rest;
    const fs::path real = fs::weakly_canonical(joined, ec);
    return (ec ? joined : real).string();
}

}  // namespace platform::native
