/*
 * Turns hex colour text into channel numbers and back, and mixes two colours. _blend parses both
 * texts, mixes channel by channel and formats the result; bad text or an amount outside 0 to 1
 * throws std::invalid_argument.
 */
#include "rendering/colour.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace launcher {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

rgb_colour parse_colour(std::string_view text) {
    int channel[3] = {0, 0, 0};
    if (text.size() >= 7) {
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            // Two digits make one channel, so "#1e90ff" gives 30, 144 and 255.
            const int high = hex_digit(text[1 + 2 * i]);
            const int low = hex_digit(text[2 + 2 * i]);
            ok = high >= 0 && low >= 0;
            channel[i] = high * 16 + low;
        }
        if (ok) return {channel[0], channel[1], channel[2]};
    }
    throw std::invalid_argument("not a colour: \"" + std::string(text) + "\"");
}

std::string format_colour(rgb_colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r & 0xff, colour.g & 0xff, colour.b & 0xff);
    return text;
}

std::string _blend(std::string_view hex_color, std::string_view target, double amount) {
    const rgb_colour from = parse_colour(hex_color);
    const rgb_colour to = parse_colour(target);
    if (!std::isfinite(amount) || amount < 0.0 || amount > 1.0)
        throw std::invalid_argument("blend amount outside 0 to 1: " + std::to_string(amount));
    // The cast drops the fraction: from 0 to 255 at 0.5 gives 127, not 128. Amounts 0 and 1 return
    // the two colours exactly.
    const auto mix = [amount](int c1, int c2) { return static_cast<int>(c1 + (c2 - c1) * amount); };
    return format_colour({mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)});
}

}  // namespace launcher
