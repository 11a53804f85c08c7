#pragma once
// UTF-8 / UTF-16 / code point conversions. Invalid input becomes U+FFFD.
#include <string>
#include <string_view>

namespace platform {

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);
std::u32string utf8_to_code_points(std::string_view utf8);
std::string code_points_to_utf8(std::u32string_view code_points);

}  // namespace platform
