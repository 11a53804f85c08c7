// The POSIX texts, and what both systems share: a message that is not UTF-8.
#include "platform/error_text.hpp"

#include "platform/utf.hpp"
#include "src/error_text_parts.hpp"

namespace platform {

bool is_utf8(const std::string& text) { return code_points_to_utf8(utf8_to_code_points(text)) == text; }

std::string without_closing(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::string exception_text(const std::exception& error) {
    std::string text = error.what();
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const std::string library_text = system->code().message();
        const auto at = library_text.empty() ? std::string::npos : text.find(library_text);
        if (at != std::string::npos) text.replace(at, library_text.size(), error_text(system->code()));
    }
    return text;
}

#ifndef _WIN32
std::string system_error_text(int code) { return error_text(std::error_code(code, std::system_category())); }

// strerror follows the locale's character set: a locale of another set than UTF-8 gives bytes
// that are not UTF-8.
std::string error_text(const std::error_code& error) {
    const std::string message = without_closing(error.message());
    if (is_utf8(message)) return message;
    return code_points_to_utf8(utf8_to_code_points(message));
}
#endif

}  // namespace platform
