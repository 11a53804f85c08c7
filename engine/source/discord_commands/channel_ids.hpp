#pragma once
// A channel id of the settings (decimal digits, or the empty text the launcher writes by
// default) as Discord's 64-bit id.
#include <string>

#include "discord/types.hpp"

namespace source::discord_commands::channel_ids {

// Throws std::invalid_argument, naming the setting, for an empty text, a text that is not
// decimal digits and a value past the 64-bit range.
discord::snowflake to_channel_id(const std::string& digits, const std::string& setting_name);

}  // namespace source::discord_commands::channel_ids
