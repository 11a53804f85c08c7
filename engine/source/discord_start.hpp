#pragma once
// Discord mode of the engine's start: the four command groups loaded before the client
// connects, the ready handler, and the client's run on this thread's Qt event loop. Nothing
// is automated until /start.
#include <array>
#include <optional>

#include "discord/client.hpp"

namespace source::discord_start {

// The command groups, in loading order; "commands" brings the automation layer in.
inline constexpr std::array<const char*, 4> DISCORD_COGS{"commands", "dedi_commands", "dudez_commands", "pego_commands"};
inline constexpr const char* API_KEY_HINT =
    "you need to have a valid discord API key for the bot to run, and the Message Content intent enabled";

// Prints each group's name, then loads it; throws at the first group that fails (the
// automation layer's window wait included), loading none after it.
void load_cogs(discord::client& bot);

// At each ready (a new session, not a resume): publishes the commands, posts "bot ready to
// start" to log_channel_dudez when the bot knows that channel, and prints "logged in as "
// with the bot's name. A failing step is reported and ends that ready's handling only.
void register_on_ready(discord::client& bot);

// The client's settings: Discord's own addresses and the default intents with message
// content, unless a test put others.
discord::client_settings client_settings();
void set_client_settings(std::optional<discord::client_settings> settings);

// Loads the groups and runs the client with the token of the settings until it stops; throws
// what the loading or the run throws (a refused token: discord::fatal_error).
void run_with_discord();

}  // namespace source::discord_start
