#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "common/truth.hpp"

namespace {

TEST(Truth, EmptyNullFalseAndZeroHoldNothing) {
    using nlohmann::ordered_json;
    for (const char* text : {"[]", "{}", "\"\"", "null", "false", "0", "0.0"}) {
        EXPECT_FALSE(common::truthy(ordered_json::parse(text))) << text;
    }
    for (const char* text : {"[0]", "{\"a\": null}", "\" \"", "true", "-1", "0.5", "18446744073709551615"}) {
        EXPECT_TRUE(common::truthy(ordered_json::parse(text))) << text;
    }
}

TEST(Numbers, RoundHalfEven) {
    const struct { double in; double out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
        {1079.0 * 0.75, 809}, {1345 * 0.75, 1009}, {1346 * 0.75, 1010},
    };
    for (const auto& c : cases) EXPECT_EQ(common::round_half_even(c.in), c.out) << c.in;
    EXPECT_EQ(common::round_half_even_int(2.5), 2);
    EXPECT_DOUBLE_EQ(common::round_half_even(2.675, 2), 2.67);  // 2.675 is a little below in binary
    EXPECT_DOUBLE_EQ(common::round_half_even(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(common::round_half_even(0.375, 2), 0.38);
}

TEST(Numbers, FloorDivisionAndModulo) {
    const struct { std::int64_t a, b, div, mod; } cases[] = {
        {-7, 2, -4, 1}, {7, 2, 3, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1}, {6, 3, 2, 0}, {-6, 3, -2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::floor_div(c.a, c.b), c.div) << c.a << " // " << c.b;
        EXPECT_EQ(common::floor_mod(c.a, c.b), c.mod) << c.a << " % " << c.b;
    }
    EXPECT_DOUBLE_EQ(common::floor_div(-7.0, 2.0), -4.0);
    EXPECT_DOUBLE_EQ(common::floor_mod(-7.0, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(common::floor_mod(-370.0, 360.0), 350.0);
    EXPECT_DOUBLE_EQ(common::floor_mod(5.5, -2.0), -0.5);
    EXPECT_THROW(common::floor_div(std::int64_t{1}, std::int64_t{0}), std::domain_error);
}

TEST(Text, ShortestFloatText) {
    const struct { double in; const char* out; } cases[] = {
        {24.0, "24.0"}, {0.0001, "0.0001"}, {1e-05, "1e-05"}, {1e16, "1e+16"}, {1e15, "1000000000000000.0"},
        {0.1, "0.1"}, {-36.85, "-36.85"}, {0.0, "0.0"}, {-0.0, "-0.0"}, {1.5e-7, "1.5e-07"}, {123456.789, "123456.789"},
        {1.0 / 3, "0.3333333333333333"}, {2.5e300, "2.5e+300"}, {90.0, "90.0"}, {1e100, "1e+100"},
    };
    for (const auto& c : cases) EXPECT_EQ(common::float_text(c.in), c.out);
    EXPECT_EQ(common::float_text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(common::float_text(std::nan("")), "nan");
}

TEST(Text, BoolText) {
    EXPECT_EQ(common::bool_text(true), "True");
    EXPECT_EQ(common::bool_text(false), "False");
}

TEST(Text, TextListsAsTheScriptLanguageWritesThem) {
    struct quoted_case {
        std::string in;
        std::string out;
    } cases[] = {
        {"metal", "'metal'"},
        {"", "''"},
        {"it's", "\"it's\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"both ' and \"", "'both \\' and \"'"},
        {"back\\slash", "'back\\\\slash'"},
        {"tab\tline\ncr\r", "'tab\\tline\\ncr\\r'"},
        {std::string("nul\0bel\x07 del\x7f", 13), "'nul\\x00bel\\x07 del\\x7f'"},
        {"\xc2\x85next", "'\\x85next'"},
        {"m\xc3\xa9tal \xe2\x82\xac", "'m\xc3\xa9tal \xe2\x82\xac'"},
    };
    for (const auto& c : cases) EXPECT_EQ(common::quoted_text(c.in), c.out) << c.in;
    EXPECT_EQ(common::text_list({"metal", "poly"}), "['metal', 'poly']");
    EXPECT_EQ(common::text_list({}), "[]");
    EXPECT_EQ(common::text_list({"it's"}), "[\"it's\"]");
}

TEST(Text, CompactJsonUsesSpacedSeparatorsAndUtf16Escapes) {
    nlohmann::ordered_json v;
    v["waiting"] = nlohmann::ordered_json::array({{{"name", "غرفة 1"}, {"due", 12.0}}});
    v["running"] = true;
    v["current"] = nullptr;
    v["emoji"] = "😀";
    v["quote"] = "a\"b\\c\n";
    EXPECT_EQ(common::compact_json(v),
              "{\"waiting\": [{\"name\": \"\\u063a\\u0631\\u0641\\u0629 1\", \"due\": 12.0}], \"running\": true, "
              "\"current\": null, \"emoji\": \"\\ud83d\\ude00\", \"quote\": \"a\\\"b\\\\c\\n\"}");
    EXPECT_EQ(common::compact_json(nlohmann::ordered_json::array()), "[]");
    EXPECT_THROW(common::compact_json(nlohmann::ordered_json(std::nan(""))), std::domain_error);
}

}  // namespace
