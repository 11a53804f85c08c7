#include "source/discord_commands/dudez_commands.hpp"

#include <memory>

namespace source::discord_commands::dudez_commands {

void setup(discord::client& bot) { bot.add_group(std::make_shared<dudez_commands>(bot)); }

}  // namespace source::discord_commands::dudez_commands
