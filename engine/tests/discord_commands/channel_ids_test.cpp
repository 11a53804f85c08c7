/*
 * Checks the conversion of a channel setting from text to a 64-bit number, and that a refusal is a
 * std::invalid_argument whose message names the setting.
 */
#include <gtest/gtest.h>

#include "source/discord_commands/channel_ids.hpp"

namespace {

using source::discord_commands::channel_ids::to_channel_id;

TEST(channel_ids, a_setting_converts_to_a_64_bit_id_and_anything_else_is_refused) {
    EXPECT_EQ(to_channel_id("1234567890123456789", "log_channel_dudez"), 1234567890123456789ull);
    EXPECT_EQ(to_channel_id("18446744073709551615", "log_channel_dudez"), 18446744073709551615ull);
    EXPECT_EQ(to_channel_id("0042", "log_channel_dudez"), 42u);
    // The value ending in 616 is 2^64, one more than the largest id accepted above.
    for (const char* bad : {"", "12a", "-5", "1.5", "18446744073709551616", "99999999999999999999999"}) {
        try {
            to_channel_id(bad, "log_wait_queue");
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("log_wait_queue"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
