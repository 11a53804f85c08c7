#include "utilities/text_direction.hpp"

namespace launcher {

std::string rtl(std::string_view text) {
    std::string out = "\u202B";
    out += text;
    out += "\u202C";
    return out;
}

QString rtl(const QString& text) { return QChar(0x202B) + text + QChar(0x202C); }

}  // namespace launcher
