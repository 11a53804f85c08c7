/*
 * Turns a setting's digits into an id one character at a time, refusing a value that would not
 * fit.
 */
#include "source/discord_commands/channel_ids.hpp"

#include <limits>
#include <stdexcept>

namespace source::discord_commands::channel_ids {

discord::snowflake to_channel_id(const std::string& digits, const std::string& setting_name) {
    if (digits.empty()) throw std::invalid_argument("the setting " + setting_name + " holds no channel id");
    constexpr auto top = std::numeric_limits<discord::snowflake>::max();
    discord::snowflake id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            throw std::invalid_argument("the setting " + setting_name + " is not a channel id of decimal digits");
        }
        const auto digit = static_cast<discord::snowflake>(c - '0');
        // Tested before multiplying, as unsigned arithmetic would wrap silently. After
        // 1844674407370955161 a digit 5 still fits a 64-bit id, while a 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (id > (top - digit) / 10) {
            throw std::invalid_argument("the setting " + setting_name + " is too large for a Discord channel id");
        }
        id = id * 10 + digit;
    }
    return id;
}

}  // namespace source::discord_commands::channel_ids
