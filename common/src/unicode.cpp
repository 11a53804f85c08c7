/*
 * Checks UTF-8 strictly and trims Unicode white space from both ends of a text. Both public
 * functions rest on decode_at, which decodes one sequence and reports length 0 for a malformed
 * one. Validation walks forward by the decoded lengths; trimming also walks back from the end, one
 * code point at a time.
 */
#include "common/unicode.hpp"

namespace common {
namespace {

struct decoded {
    char32_t code_point;
    std::size_t length;  // 0: not a well-formed sequence
};

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

decoded decode_at(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    // The first byte is read unchecked, so `at` must be less than the size of `bytes`.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (bytes.size() - at < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(byte(i))) return {0, 0};
        // Each continuation byte adds six bits: E3 80 80 starts at 3 and ends at 0x3000.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // E0 80 AF decodes to 0x2F, under the 0x800 that three bytes must reach, so it is overlong.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0, 0};
    return {value, length};
}

// The start of the last code point of a valid UTF-8 text that ends at `end`.
std::size_t last_code_point_start(std::string_view utf8, std::size_t end) {
    // `end` must be above zero or the subtraction wraps; the trimming loop ensures it with end >
    // begin.
    std::size_t at = end - 1;
    while (at > 0 && continuation(static_cast<unsigned char>(utf8[at]))) --at;
    return at;
}

}  // namespace

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const decoded d = decode_at(bytes, at);
        if (d.length == 0) return at;
        at += d.length;
    }
    return std::nullopt;
}

// U+001C to U+001F are not in this set, though parse_float strips them.
bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_white_space(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        const decoded d = decode_at(utf8, begin);
        if (d.length == 0 || !is_unicode_white_space(d.code_point)) break;
        begin += d.length;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        const std::size_t start = last_code_point_start(utf8, end);
        const decoded d = decode_at(utf8, start);
        if (d.length == 0 || !is_unicode_white_space(d.code_point)) break;
        end = start;
    }
    // The result is a view into the caller's bytes and lives no longer than they do.
    return utf8.substr(begin, end - begin);
}

}  // namespace common
