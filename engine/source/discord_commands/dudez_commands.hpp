#pragma once
// The command group of the dudez rooms: /add_dudez, /list_dudez. Its commands are not built yet: the group is loaded and
// declares none.
#include <vector>

#include "discord/client.hpp"

namespace source::discord_commands::dudez_commands {

class dudez_commands final : public discord::command_group {
public:
    explicit dudez_commands(discord::client& bot) : bot(bot) {}
    std::vector<discord::slash_command> slash_commands() override { return {}; }

    discord::client& bot;
};

void setup(discord::client& bot);

}  // namespace source::discord_commands::dudez_commands
