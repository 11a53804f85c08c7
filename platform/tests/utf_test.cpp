#include <gtest/gtest.h>

#include "platform/utf.hpp"

namespace {

TEST(Utf, RoundTripsArabicAndAstralText) {
    const std::string text = "دقة نافذة 😀 x";
    const auto wide = platform::utf8_to_utf16(text);
    EXPECT_EQ(platform::utf16_to_utf8(wide), text);
    EXPECT_EQ(platform::utf8_to_code_points("😀"), std::u32string(U"\U0001F600"));
    EXPECT_EQ(platform::utf8_to_utf16("😀").size(), 2u);
}

TEST(Utf, BrokenInputBecomesReplacementCharacters) {
    EXPECT_EQ(platform::utf8_to_code_points("a\xC3"), std::u32string(U"a\uFFFD"));
    EXPECT_EQ(platform::utf8_to_code_points("\xFF" "b"), std::u32string(U"\uFFFD" "b"));
    EXPECT_EQ(platform::utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
