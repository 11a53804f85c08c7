#pragma once
// Number rules the stored files and printed texts were made with: rounding halves to the
// even neighbour, and floor division / modulo whose remainder takes the divisor's sign.
#include <cstdint>

namespace common {

// Nearest integer, halves to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0.
double round_half_even(double value);
// The same, as an integer (the value must fit).
std::int64_t round_half_even_int(double value);
// Rounded to a number of decimal places, halves to even on the decimal value.
double round_half_even(double value, int decimals);

std::int64_t floor_div(std::int64_t a, std::int64_t b);  // -7 // 2 == -4
std::int64_t floor_mod(std::int64_t a, std::int64_t b);  // -7 % 2 == 1
double floor_div(double a, double b);
double floor_mod(double a, double b);  // result has the sign of b

}  // namespace common
