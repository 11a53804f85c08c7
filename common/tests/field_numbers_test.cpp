// Numbers typed into the launcher's fields: what is a whole number, what is a real, and what
// is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/field_numbers.hpp"

namespace {

// One typed text and the number expected from it; nullopt means that the field refuses the text.
struct integer_case {
    std::string text;
    std::optional<std::int64_t> value;
};

TEST(FieldNumbers, IntegerFields) {
    const integer_case cases[] = {
        {"7200", 7200},
        {" 7200 ", 7200},
        {"\t7200\n", 7200},
        {"\u00A07200\u3000", 7200},                  // Unicode white space
        {"\u0667\u0662\u0660\u0660", 7200},          // Arabic-Indic
        {"\u06F7\u06F2\u06F0\u06F0", 7200},          // Extended Arabic-Indic
        {"\u0967\u0968", 12},                        // Devanagari
        {"\U0001D7CF\U0001D7D0", 12},                // mathematical bold digits
        {"7_200", 7200},
        {"-15", -15},
        {"+15", 15},
        {"0", 0},
        {"-0", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},  // beyond 64 bits
        {"7200.0", std::nullopt},
        {"7,200", std::nullopt},
        {"7e3", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0x10", std::nullopt},
        {"7__200", std::nullopt},
        {"_7200", std::nullopt},
        {"7200_", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"12a", std::nullopt},
        {"\u0661\u066B\u0665", std::nullopt},  // the Arabic decimal separator
        {"\xff", std::nullopt},                // not UTF-8
        {"\u00B2", std::nullopt},              // a superscript is no decimal digit
    };
    for (const auto& c : cases) {
        // Whole optionals are compared, so a refusal and a zero stay apart: "0" must give 0 and ""
        // must give nullopt.
        EXPECT_EQ(common::read_integer_field(c.text), c.value) << "'" << c.text << "'";
    }
}

struct real_case {
    std::string text;
    std::optional<double> value;
};

// The field is stricter than common::parse_float, which takes "nan", "inf" and "1e999". Here those
// are refused, while "1e-999", too small for a double, still counts as zero.
TEST(FieldNumbers, RealFields) {
    const real_case cases[] = {
        {"1", 1.0},
        {"1.5", 1.5},
        {" 90.5 ", 90.5},
        {"-3", -3.0},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"1_000.2_5", 1000.25},
        {"\u0661\u066B\u0665", std::nullopt},
        {"\u0661.\u0665", 1.5},
        {"1e-999", 0.0},  // too small is zero
        {"1,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.5.2", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1_.5", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        // The doubles are compared exactly, with no tolerance, so "0.01" written as "1E-2" must
        // give the very double of the literal.
        EXPECT_EQ(common::read_real_field(c.text), c.value) << "'" << c.text << "'";
    }
}

TEST(FieldNumbers, DigitValuesAcrossScripts) {
    EXPECT_EQ(common::decimal_digit_value(U'0'), 0);
    EXPECT_EQ(common::decimal_digit_value(U'9'), 9);
    EXPECT_EQ(common::decimal_digit_value(0x0669), 9);
    EXPECT_EQ(common::decimal_digit_value(0xFF15), 5);  // full-width
    // This code point lies above 0xFFFF, so the lookup has to work on full 32-bit values.
    EXPECT_EQ(common::decimal_digit_value(0x1FBF9), 9);
    // '/' and ':' stand directly before '0' and after '9', so they catch a range that is one too
    // wide. EXPECT_FALSE asks whether the optional is empty; a returned digit value of 0 would
    // fail it too.
    EXPECT_FALSE(common::decimal_digit_value(U'/'));
    EXPECT_FALSE(common::decimal_digit_value(U':'));
    EXPECT_FALSE(common::decimal_digit_value(0x066A));  // the Arabic percent sign follows the digits
    EXPECT_FALSE(common::decimal_digit_value(U'a'));
}

}  // namespace
