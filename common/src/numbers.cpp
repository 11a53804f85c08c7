/*
 * Rounds with ties to even, and divides and takes remainders rounding towards negative infinity,
 * for 64-bit integers and for doubles. C++ truncates integer division towards zero and fmod
 * follows the dividend's sign, so the floor functions take the truncated result and correct it by
 * one step when the signs differ. A zero divisor throws std::domain_error.
 */
#include "common/numbers.hpp"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace common {

double round_half_even(double value) {
    if (!std::isfinite(value)) return value;
    // nearbyint honours the rounding mode, which we never change from round-to-nearest-even.
    return std::nearbyint(value);
}

std::int64_t round_half_even_int(double value) {
    const double r = round_half_even(value);
    // The bounds lie just inside 2^63, about 9.223e18, so the cast below stays defined. NaN and
    // infinity come through the rounding unchanged and are caught here.
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) throw std::overflow_error("round_half_even_int: out of range");
    return static_cast<std::int64_t>(r);
}

double round_half_even(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals < 0) {
        const double scale = std::pow(10.0, -decimals);
        return round_half_even(value / scale) * scale;
    }
    // printf rounds the exact binary value, ties to even, as the stored numbers were rounded.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals > 300 ? 300 : decimals, value);
    return std::strtod(buffer, nullptr);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    if (b == 0) throw std::domain_error("integer division or modulo by zero");
    std::int64_t q = a / b;
    // -7 / 2 truncates to -3 with remainder -1; the signs differ, so the result is -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
    if (b == 0) throw std::domain_error("integer division or modulo by zero");
    std::int64_t m = a % b;
    if (m != 0 && ((m < 0) != (b < 0))) m += b;
    return m;
}

double floor_mod(double a, double b) {
    if (b == 0) throw std::domain_error("float modulo");
    double m = std::fmod(a, b);
    if (m != 0) {
        if ((b < 0) != (m < 0)) m += b;
    } else {
        // An exact multiple gives a zero with the divisor's sign: 6.0 and -3.0 give -0.0.
        m = std::copysign(0.0, b);
    }
    return m;
}

double floor_div(double a, double b) {
    if (b == 0) throw std::domain_error("float floor division by zero");
    const double m = std::fmod(a, b);
    double div = (a - m) / b;
    if (m != 0 && ((b < 0) != (m < 0))) div -= 1.0;
    if (div == 0) return std::copysign(0.0, a / b);
    const double floored = std::floor(div);
    // div is close to a whole number; if it came out a hair under 3, floor alone would give 2.
    return (div - floored > 0.5) ? floored + 1.0 : floored;
}

}  // namespace common
