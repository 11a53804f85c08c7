#pragma once
// Number texts read the way the engine's stored files and game lines were always read:
// surrounding white space allowed, an optional sign, digits with single underscores between
// them, a decimal point, an exponent, or inf/infinity/nan in any case. Too large a value
// gives an infinity, too small a zero.
#include <optional>
#include <string_view>

namespace common {

// Empty when the text is not a number.
std::optional<double> parse_float(std::string_view text);

}  // namespace common
