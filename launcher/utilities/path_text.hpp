#pragma once
// Paths and the toolkit's text: through UTF-8 (common/paths.hpp), never through a std::string
// that std::filesystem would read in the ANSI code page on Windows.
#include <filesystem>

#include <QString>

namespace launcher {

std::filesystem::path path_from_qt(const QString& text);
QString qt_text(const std::filesystem::path& path);

}  // namespace launcher
