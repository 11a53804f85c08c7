#pragma once
// Mixed Arabic and Latin labels keep the Arabic reading order when wrapped in a
// right-to-left embedding (U+202B ... U+202C). Nothing is added, removed or reordered inside.
#include <string>
#include <string_view>

#include <QString>

namespace launcher {

std::string rtl(std::string_view text);
inline std::string rtl(const char* text) { return rtl(std::string_view(text)); }
inline std::string rtl(const std::string& text) { return rtl(std::string_view(text)); }
QString rtl(const QString& text);

}  // namespace launcher
