#pragma once
// Strict UTF-8 checking and Unicode white space, for reading text files the way a strict
// decoder would.
#include <cstddef>
#include <optional>
#include <string_view>

namespace common {

// The offset of the first byte that does not start a well-formed UTF-8 sequence (overlong
// forms, surrogates, code points above U+10FFFF and cut-off sequences included); nothing when
// every byte decodes.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// True for the code points of Unicode's White_Space property: the ASCII tab, line feed,
// vertical tab, form feed, carriage return and space, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F and U+3000. The byte-order mark U+FEFF is not white space.
bool is_unicode_white_space(char32_t code_point);

// The text without leading and trailing Unicode white space. The text must be valid UTF-8.
std::string_view trim_unicode_white_space(std::string_view utf8);

}  // namespace common
