#include "utilities/resources.hpp"

#include "common/paths.hpp"
#include "constants/folder_layout.hpp"

namespace launcher {

std::filesystem::path resource_path(std::string_view name) { return layout().LAUNCHER_DIR / common::path_from_utf8(name); }

}  // namespace launcher
