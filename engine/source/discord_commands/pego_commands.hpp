#pragma once
// The command group of the pego stations: /add_pego, /list_pego. Its commands are not built yet: the group is loaded and
// declares none.
#include <vector>

#include "discord/client.hpp"

namespace source::discord_commands::pego_commands {

class pego_commands final : public discord::command_group {
public:
    explicit pego_commands(discord::client& bot) : bot(bot) {}
    std::vector<discord::slash_command> slash_commands() override { return {}; }

    discord::client& bot;
};

void setup(discord::client& bot);

}  // namespace source::discord_commands::pego_commands
