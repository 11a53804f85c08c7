#include "common/field_numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "common/parse_float.hpp"
#include "common/unicode.hpp"

namespace common {
namespace {

// The zero of every run of ten decimal digits of Unicode 15.0; each run counts 0 to 9.
constexpr std::array<char32_t, 68> DIGIT_ZEROS{
    0x30,    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,   0xBE6,   0xC66,   0xCE6,
    0xD66,   0xDE6,   0xE50,   0xED0,   0xF20,   0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,
    0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,
    0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0,
    0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8,
    0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0};

// Decodes valid UTF-8 (the caller checked it) into code points.
std::u32string code_points(std::string_view utf8) {
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        out += value;
        at += length;
    }
    return out;
}

// The trimmed text as ASCII: digits of any script become 0-9, single underscores between two
// digits are dropped, and every other character is kept only when it is ASCII. Nothing when
// the text is not UTF-8, holds an underscore out of place or a non-ASCII non-digit.
std::optional<std::string> ascii_form(std::string_view utf8) {
    if (first_invalid_utf8(utf8)) return std::nullopt;
    const std::u32string text = code_points(trim_unicode_white_space(utf8));
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (const auto digit = decimal_digit_value(c)) {
            out += static_cast<char>('0' + *digit);
        } else if (c == U'_') {
            const bool between = i > 0 && i + 1 < text.size() && decimal_digit_value(text[i - 1]) &&
                                 decimal_digit_value(text[i + 1]);
            if (!between) return std::nullopt;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<int> decimal_digit_value(char32_t code_point) {
    // The runs are sorted: the last zero at or below the code point is the only candidate.
    const auto after = std::upper_bound(DIGIT_ZEROS.begin(), DIGIT_ZEROS.end(), code_point);
    if (after == DIGIT_ZEROS.begin()) return std::nullopt;
    const char32_t zero = *(after - 1);
    if (code_point - zero > 9) return std::nullopt;
    return static_cast<int>(code_point - zero);
}

std::optional<std::int64_t> read_integer_field(std::string_view utf8) {
    const auto ascii = ascii_form(utf8);
    if (!ascii) return std::nullopt;
    std::string_view text = *ascii;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!all_digits(text)) return std::nullopt;
    const std::string literal = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (error != std::errc() || end != literal.data() + literal.size()) return std::nullopt;
    return value;
}

std::optional<double> read_real_field(std::string_view utf8) {
    const auto ascii = ascii_form(utf8);
    if (!ascii) return std::nullopt;
    std::string_view text = *ascii;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > start;
    };
    const bool whole = digits();
    bool fraction = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = digits();
    }
    if (!whole && !fraction) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (!digits()) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    // The grammar above leaves parse_float no words (inf, nan) to read; an overflow comes back
    // as an infinity and is refused.
    const auto value = parse_float(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return *value;
}

}  // namespace common
