#pragma once
// The command group of the dudez rooms: /add_dudez appends a station to json_files/dudez.json,
// /list_dudez lists the file. A station added while the engine runs is scheduled from its next
// start.
#include <string>
#include <vector>

#include "discord/client.hpp"

namespace source::discord_commands::dudez_commands {

class dudez_commands final : public discord::command_group {
public:
    explicit dudez_commands(discord::client& client) : bot(client) {}
    std::vector<discord::slash_command> slash_commands() override;

    void add_dudez(discord::interaction& interaction, const std::string& name, const std::string& teleporter,
                   const std::string& resource_type, const std::string& direction);
    void list_dudez(discord::interaction& interaction);

    discord::client& bot;
};

void setup(discord::client& bot);

}  // namespace source::discord_commands::dudez_commands
