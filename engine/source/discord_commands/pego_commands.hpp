#pragma once
// The command group of the pego stations: /add_pego appends a station to json_files/pego.json,
// /list_pego lists the file. A station added while the scheduler runs is scheduled from the
// engine's next start.
#include <cstdint>
#include <string>
#include <vector>

#include "discord/client.hpp"

namespace source::discord_commands::pego_commands {

class pego_commands final : public discord::command_group {
public:
    explicit pego_commands(discord::client& client) : bot(client) {}
    std::vector<discord::slash_command> slash_commands() override;

    void add_pego(discord::interaction& interaction, const std::string& name, const std::string& teleporter,
                  std::int64_t delay);
    void list_pego(discord::interaction& interaction);

    discord::client& bot;
};

void setup(discord::client& bot);

}  // namespace source::discord_commands::pego_commands
