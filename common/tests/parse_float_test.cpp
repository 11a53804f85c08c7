#include <gtest/gtest.h>

#include <cmath>

#include "common/parse_float.hpp"

namespace {

TEST(ParseFloat, ReadsNumberTexts) {
    struct row {
        const char* text;
        double value;
    };
    const row rows[] = {
        {"3.2", 3.2},         {" 1.250000 ", 1.25}, {"+2", 2.0},       {"-36.85", -36.85},
        {"5.", 5.0},          {".5", 0.5},          {"1e3", 1000.0},   {"2.5E-1", 0.25},
        {"1_000.5", 1000.5},  {"\t7\r\n", 7.0},     {"0", 0.0},        {"-0.0", -0.0},
        {"1e400", INFINITY},  {"-1e400", -INFINITY}, {"1e-400", 0.0},   {"0.000e999", 0.0},
        {"Infinity", INFINITY}, {"-inf", -INFINITY},
    };
    for (const auto& r : rows) {
        const auto got = common::parse_float(r.text);
        ASSERT_TRUE(got.has_value()) << r.text;
        EXPECT_EQ(*got, r.value) << r.text;
    }
    EXPECT_TRUE(std::isnan(*common::parse_float("NaN")));
}

TEST(ParseFloat, RefusesWhatIsNotANumber) {
    for (const char* text : {"", "   ", "abc", "1.2.3", "1e", "e5", "1_", "_1", "1__0", "0x10", "1,5", "--1", "+",
                             ".", "3.2 x", "in f", "1e+"}) {
        EXPECT_FALSE(common::parse_float(text).has_value()) << text;
    }
}

}  // namespace
