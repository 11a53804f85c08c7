#include "source/discord_commands/dedi_commands.hpp"

#include <memory>

namespace source::discord_commands::dedi_commands {

void setup(discord::client& bot) { bot.add_group(std::make_shared<dedi_commands>(bot)); }

}  // namespace source::discord_commands::dedi_commands
