#pragma once
// Numbers typed into the launcher's fields, read the way its settings were always read:
// Unicode white space around the text, one optional sign, decimal digits of any script
// (each counted by its value, so Arabic-Indic ٧٢٠٠ is 7200) and single underscores between
// two digits. Reals also take a point with a fraction and an exponent. Anything else, a
// value that does not fit (beyond 64 bits, or too large for a double), NaN and infinity
// give nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The value of a decimal digit of any script (Unicode category Nd, up to Unicode 15.0), or
// nothing for any other code point.
std::optional<int> decimal_digit_value(char32_t code_point);

// The text (UTF-8) as a base-10 integer: no point, no exponent, no prefix.
std::optional<std::int64_t> read_integer_field(std::string_view utf8);
// The text (UTF-8) as a finite real number; a whole number comes back as a double too, so a
// stored 2 is 2.0.
std::optional<double> read_real_field(std::string_view utf8);

}  // namespace common
