// System error texts: UTF-8, without the closing stop and line break, whatever the category says.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/error_text.hpp"
#include "platform/utf.hpp"

namespace {

// A category whose texts are set by the test: bytes as a library in another code page gives them.
class told_category : public std::error_category {
public:
    const char* name() const noexcept override { return "told"; }
    std::string message(int code) const override {
        switch (code) {
            case 1: return "Disk full.\r\n";
            case 2: return "caf\xe9 ferm\xe9";  // Latin-1 bytes: not UTF-8
            case 3: return "\xd8\xaf\xd9\x82\xd8\xa9 ok";  // UTF-8 already
            default: return "";
        }
    }
};
const told_category told;

bool without_replacement(const std::string& text) {
    return platform::utf8_to_code_points(text).find(U'\uFFFD') == std::u32string::npos;
}

TEST(ErrorText, TheSystemsTextIsUtf8WithoutItsClosing) {
    // Code 2: a missing file on both systems (ENOENT, ERROR_FILE_NOT_FOUND).
    for (const std::string& text : {platform::system_error_text(2),
                                    platform::error_text(std::error_code(2, std::system_category())),
                                    platform::error_text(std::make_error_code(std::errc::permission_denied))}) {
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(without_replacement(text)) << text;
        EXPECT_FALSE(text.ends_with('.') || text.ends_with('\n') || text.ends_with('\r') || text.ends_with(' ')) << text;
    }
    EXPECT_EQ(platform::system_error_text(2), platform::error_text(std::error_code(2, std::system_category())));
}

TEST(ErrorText, AnotherCategorysTextIsKeptOrMadeUtf8) {
    EXPECT_EQ(platform::error_text(std::error_code(1, told)), "Disk full");
    EXPECT_EQ(platform::error_text(std::error_code(3, told)), "\xd8\xaf\xd9\x82\xd8\xa9 ok");
    const std::string latin = platform::error_text(std::error_code(2, told));
    // Windows reads the bytes in the ANSI code page they were made in; POSIX marks them.
    EXPECT_EQ(platform::code_points_to_utf8(platform::utf8_to_code_points(latin)), latin);
    EXPECT_TRUE(latin.starts_with("caf")) << latin;
#ifndef _WIN32
    EXPECT_EQ(latin, "caf\xef\xbf\xbd ferm\xef\xbf\xbd");
#endif
}

TEST(ErrorText, AnExceptionsTextCarriesTheCodesTextInUtf8) {
    const std::system_error latin(std::error_code(2, told), "closing the shop");
    const std::string text = platform::exception_text(latin);
    EXPECT_TRUE(text.starts_with("closing the shop: caf")) << text;
    EXPECT_NE(text.find(platform::error_text(std::error_code(2, told))), std::string::npos) << text;
    const std::filesystem::filesystem_error missing("reading", std::filesystem::path("stations.json"),
                                                    std::error_code(2, std::system_category()));
    EXPECT_NE(platform::exception_text(missing).find(platform::system_error_text(2)), std::string::npos);
    EXPECT_EQ(platform::exception_text(std::runtime_error("plain")), "plain");
}

}  // namespace
