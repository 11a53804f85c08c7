#pragma once
// The launcher's own read-only resource files ("icon.ico", "template_hammer.png") lie in the
// installation folder, beside the bot folder, wherever the launcher is started from.
#include <filesystem>
#include <string_view>

namespace launcher {

// Not tested for existence; an absolute name replaces the folder, as path joining does.
std::filesystem::path resource_path(std::string_view name);

}  // namespace launcher
