#pragma once
// Colour texts of the palette: "#" and three hexadecimal pairs. The first character and
// anything after the sixth digit are ignored; what is written back is lower case.
#include <string>
#include <string_view>

namespace launcher {

struct rgb_colour {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const rgb_colour&, const rgb_colour&) = default;
};

// Characters 1-6 as three base-16 pairs, either case. Throws std::invalid_argument naming the
// text when it is shorter or holds a non-hexadecimal character there.
rgb_colour parse_colour(std::string_view text);
std::string format_colour(rgb_colour colour);  // "#%02x%02x%02x"

// hex_color moved toward target by amount, each channel truncated toward zero. An amount
// outside 0 to 1, or not finite, throws: the result would be no colour.
std::string _blend(std::string_view hex_color, std::string_view target, double amount);

}  // namespace launcher
