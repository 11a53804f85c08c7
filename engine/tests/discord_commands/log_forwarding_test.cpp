#include <gtest/gtest.h>

#include "engine_test_support.hpp"
#include "source/discord_commands/log_forwarding.hpp"

namespace engine_test {
namespace {

namespace forwarding = source::discord_commands::log_forwarding;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::size_t code_points(const std::string& utf8) {
    std::size_t count = 0;
    for (const unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

struct read_case {
    const char* name;
    std::string file;
    std::uint64_t position;
    std::string text;
    std::uint64_t end;
};

TEST_F(engine_test, log_reads_give_the_new_text_as_the_channel_shows_it) {
    for (const auto& c : {read_case{"empty", "", 0, "", 0}, read_case{"one CR LF", "\r\n", 0, "\n", 2},
                          read_case{"lone CR", "a\rb\r\nc\n", 0, "a\nb\nc\n", 7},
                          read_case{"from a byte position", "first\r\nsecond\r\n", 7, "second\n", 15},
                          read_case{"nothing new", "first\r\n", 7, "", 7},
                          read_case{"position past an emptied file", "ab", 10, "", 10},
                          read_case{"record cut mid-character", "ab\xD8", 0, "ab", 2},
                          read_case{"the rest of the character", "ab\xD8\xA7", 2, "\xD8\xA7", 4},
                          read_case{"cut in a four-byte character", "x\xF0\x9F\x98", 0, "x", 1},
                          read_case{"a last CR waits for its LF", "line\r", 0, "line", 4},
                          read_case{"invalid bytes", "a\xFF" "b\xC3(", 0, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD(", 5}}) {
        write_file("logs.txt", c.file);
        const auto logs = forwarding::read_new_logs("logs.txt", c.position);
        EXPECT_EQ(logs.text, c.text) << c.name;
        EXPECT_EQ(logs.end, c.end) << c.name;
        EXPECT_EQ(logs.characters, code_points(c.text)) << c.name;
    }
}

TEST_F(engine_test, a_log_that_cannot_be_read_throws) {
    EXPECT_THROW(forwarding::read_new_logs("no-such-log.txt", 0), std::runtime_error);
}

TEST_F(engine_test, the_message_wraps_up_to_1984_characters_and_replaces_longer_text) {
    struct length_case {
        std::string text;
        bool replaced;
    };
    const std::string alef = "\xD8\xA7";
    for (const auto& c : {length_case{"a", false}, length_case{std::string(1984, 'a'), false},
                          length_case{repeated(alef, 1984), false}, length_case{std::string(1985, 'a'), true},
                          length_case{repeated(alef, 1985), true}, length_case{std::string(5000, 'a'), true}}) {
        write_file("logs.txt", c.text);
        const auto logs = forwarding::read_new_logs("logs.txt", 0);
        EXPECT_EQ(logs.end, c.text.size());
        const std::string message = forwarding::message_for(logs);
        if (c.replaced) {
            EXPECT_EQ(message, "New logs:\n```log limit reached 2000 skipping```");
            EXPECT_EQ(message.size(), 47u);
        } else {
            EXPECT_EQ(message, "New logs:\n```" + c.text + "```");
            EXPECT_LE(code_points(message), 2000u);
        }
    }
    write_file("logs.txt", std::string(1984, 'a'));
    EXPECT_EQ(code_points(forwarding::message_for(forwarding::read_new_logs("logs.txt", 0))), 2000u);
}

}  // namespace
}  // namespace engine_test
