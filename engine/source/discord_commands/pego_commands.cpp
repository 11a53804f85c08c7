#include "source/discord_commands/pego_commands.hpp"

#include <memory>

namespace source::discord_commands::pego_commands {

void setup(discord::client& bot) { bot.add_group(std::make_shared<pego_commands>(bot)); }

}  // namespace source::discord_commands::pego_commands
