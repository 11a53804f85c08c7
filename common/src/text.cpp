/*
 * Writes numbers, strings and JSON values as text in one fixed form. float_text rearranges the
 * shortest round-trip digits, json_string_literal escapes a string to ASCII, and compact_json
 * walks a JSON value recursively using both. quoted_text and text_list give a separate, quoted
 * form with backslash escapes, which is not JSON.
 */
#include "common/text.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace common {

std::string float_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]XX
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec;
    // to_chars returns the end of what it wrote and adds no terminating null, so the string is
    // built from the range.
    std::string sci(buffer, end);
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto e_pos = sci.find('e');
    std::string mantissa = sci.substr(0, e_pos);
    // stoi reads the sign and leading zeros as decimal: "+03" gives 3 and "-05" gives -5.
    const int exponent = std::stoi(sci.substr(e_pos + 1));
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    const int n = static_cast<int>(digits.size());

    // Exponents from -4 to 15 are written out in positional form; 1e16 and 1e-05 keep the
    // exponent.
    if (exponent >= -4 && exponent < 16) {
        std::string out;
        if (exponent >= 0) {
            // Too few digits to reach the point are padded with zeros: 1e5 has digits "1" and
            // exponent 5, so five zeros and ".0" follow, giving "100000.0". The ".0" keeps a whole
            // value recognisable as a real.
            if (n <= exponent + 1) {
                out = digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0') + ".0";
            } else {
                // 1234.5 has digits "12345" and exponent 3, so the point goes after the fourth
                // digit.
                out = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                      digits.substr(static_cast<std::size_t>(exponent + 1));
            }
        } else {
            // 0.00012 has digits "12" and exponent -4, so three zeros come between the point and
            // the digits.
            out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        return sign + out;
    }
    std::string out = digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "e-" : "e+";
    // The exponent has at least two digits, as in "1e-05".
    if (magnitude < 10) out += "0";
    out += std::to_string(magnitude);
    return sign + out;
}

std::string bool_text(bool value) { return value ? "True" : "False"; }

std::string json_string_literal(const std::string& utf8) {
    return nlohmann::ordered_json(utf8).dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Recurses once per nesting level, so stack use grows with the depth of the value.
void append_compact(std::string& out, const nlohmann::ordered_json& v) {
    using value_t = nlohmann::ordered_json::value_t;
    switch (v.type()) {
        case value_t::null: out += "null"; break;
        case value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
        // Unsigned values are read as such, so those above the signed 64-bit maximum keep their
        // value.
        case value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
        case value_t::number_float: {
            const double d = v.get<double>();
            // float_text would write "nan" or "inf", which no JSON parser has to accept.
            if (!std::isfinite(d)) throw std::domain_error("compact_json: NaN and infinity are not JSON");
            out += float_text(d);
            break;
        }
        case value_t::string: out += json_string_literal(v.get_ref<const std::string&>()); break;
        case value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += ", ";
                first = false;
                append_compact(out, item);
            }
            out += ']';
            break;
        }
        case value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first) out += ", ";
                first = false;
                out += json_string_literal(key);
                out += ": ";
                append_compact(out, item);
            }
            out += '}';
            break;
        }
        default: throw std::domain_error("compact_json: unsupported value");
    }
}

}  // namespace

std::string compact_json(const nlohmann::ordered_json& value) {
    std::string out;
    // When this throws, the half-built text is local and is lost with it, so the caller never sees
    // a partial result.
    append_compact(out, value);
    return out;
}

std::string quoted_text(const std::string& utf8) {
    // Double quotes are used only when the text holds a single quote and no double quote. With
    // both present the single quotes win and those inside are escaped.
    const bool single = utf8.find('\'') == std::string::npos || utf8.find('"') != std::string::npos;
    const char quote = single ? '\'' : '"';
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(1, quote);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto ch = static_cast<unsigned char>(utf8[i]);
        if (ch == '\\' || ch == static_cast<unsigned char>(quote)) {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch < 0x20 || ch == 0x7f) {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 0xf];
        } else if (ch == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9f) {
            // In UTF-8 these characters are 0xC2 followed by a byte equal to the code point, so
            // U+0085 comes out as \x85. The ++i consumes that second byte, which would otherwise
            // be copied on the next round.
            const auto c1 = static_cast<unsigned char>(utf8[++i]);  // U+0080..U+009F, control characters
            out += "\\x";
            out += hex[c1 >> 4];
            out += hex[c1 & 0xf];
        } else {
            out += static_cast<char>(ch);
        }
    }
    out += quote;
    return out;
}

std::string text_list(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ", ";
        out += quoted_text(texts[i]);
    }
    out += ']';
    return out;
}

}  // namespace common
