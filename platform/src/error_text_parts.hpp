#pragma once
// What the error texts of both systems share.
#include <string>

namespace platform {

bool is_utf8(const std::string& text);
// The text without the stop, spaces and line break at its end.
std::string without_closing(std::string text);

}  // namespace platform
