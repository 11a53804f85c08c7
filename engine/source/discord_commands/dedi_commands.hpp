#pragma once
// The command group of the dedicated storages: /list_dedi, /change_resource. Its commands are not built yet: the group is loaded and
// declares none.
#include <vector>

#include "discord/client.hpp"

namespace source::discord_commands::dedi_commands {

class dedi_commands final : public discord::command_group {
public:
    explicit dedi_commands(discord::client& bot) : bot(bot) {}
    std::vector<discord::slash_command> slash_commands() override { return {}; }

    discord::client& bot;
};

void setup(discord::client& bot);

}  // namespace source::discord_commands::dedi_commands
