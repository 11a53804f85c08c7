#include "utilities/resources.hpp"

#include "constants/folder_layout.hpp"

namespace launcher {

std::filesystem::path resource_path(std::string_view name) { return layout().LAUNCHER_DIR / std::filesystem::path(name); }

}  // namespace launcher
