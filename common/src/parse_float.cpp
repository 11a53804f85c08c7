/*
 * Turns a text into a double, or into nullopt when the text as a whole is not a number. The text
 * is stripped of white space and sign, checked against the words for infinity and NaN, then
 * scanned by hand into a mantissa and exponent digits without underscores. Those are joined into a
 * plain literal for std::from_chars, so the scan decides what is accepted and from_chars decides
 * the value.
 */
#include "common/parse_float.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace common {
namespace {

bool is_space(char c) {
    // ASCII white space and the four separator controls the script language also strips.
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only `a` is folded, so `b` has to be given in lower case. The cast matters because
        // tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits with single underscores between them; the underscores are dropped.
bool take_digits(std::string_view text, std::size_t& at, std::string& out) {
    const std::size_t start = at;
    // "1_000" adds "1000" to `out`. In "1__0" the scan stops at the first underscore, because no
    // digit follows it, and the caller then refuses the text for what is left over.
    while (at < text.size()) {
        if (is_digit(text[at])) {
            out += text[at++];
        } else if (text[at] == '_' && at > start && is_digit(text[at - 1]) && at + 1 < text.size() &&
                   is_digit(text[at + 1])) {
            ++at;
        } else {
            break;
        }
    }
    return at > start;
}

// The decimal exponent of the leading digit, for telling overflow from underflow.
long magnitude(const std::string& mantissa, long exponent) {
    long position = 0;  // of the first nonzero digit, relative to the decimal point
    bool after_point = false;
    long before_point_digits = 0;
    for (char c : mantissa) {
        if (c == '.') {
            after_point = true;
            continue;
        }
        if (!after_point) ++before_point_digits;
        if (c != '0') {
            return (after_point ? position : before_point_digits) - 1 + exponent;
        }
        if (after_point) --position;
    }
    return std::numeric_limits<long>::min();
}

}  // namespace

std::optional<double> parse_float(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && is_space(text[first])) ++first;
    while (last > first && is_space(text[last - 1])) --last;
    text = text.substr(first, last - first);
    if (text.empty()) return std::nullopt;

    bool negative = false;
    // Reading text[0] relies on the empty check above. A lone sign leaves an empty text, which
    // falls through to the digit check and is refused there.
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    // The sign is dropped here: "-nan" gives the same NaN as "nan".
    if (equals_ignoring_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();

    std::string mantissa;
    std::size_t at = 0;
    const bool whole = take_digits(text, at, mantissa);
    bool fraction = false;
    if (at < text.size() && text[at] == '.') {
        mantissa += '.';
        ++at;
        fraction = take_digits(text, at, mantissa);
    }
    // One side of the point may be empty, so "5." and ".5" pass while "." does not.
    if (!whole && !fraction) return std::nullopt;
    std::string exponent_digits;
    bool exponent_negative = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent_negative = text[at++] == '-';
        // An exponent mark without digits refuses the whole text, so "1e" is not read as 1.
        if (!take_digits(text, at, exponent_digits)) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    // The sign stays out of the literal, since from_chars does not take a leading plus.
    // Multiplying it in at the end also turns "-0" into -0.0.
    std::string literal = mantissa;
    if (!exponent_digits.empty()) literal += (exponent_negative ? "e-" : "e") + exponent_digits;
    double value = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Long exponents are clamped: anything past a few thousand is out of range either way.
        long exponent = 0;
        // Clamping inside the loop keeps the product small however many digits there are: at most
        // 100000 * 10 + 9.
        for (char c : exponent_digits) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
        if (exponent_negative) exponent = -exponent;
        value = magnitude(mantissa, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != literal.data() + literal.size()) {
        return std::nullopt;
    }
    return sign * value;
}

}  // namespace common
