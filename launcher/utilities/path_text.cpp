#include "utilities/path_text.hpp"

#include "common/paths.hpp"

namespace launcher {

std::filesystem::path path_from_qt(const QString& text) { return common::path_from_utf8(text.toStdString()); }

QString qt_text(const std::filesystem::path& path) { return QString::fromStdString(common::path_to_utf8(path)); }

}  // namespace launcher
