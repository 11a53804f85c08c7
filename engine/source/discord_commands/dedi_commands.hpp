#pragma once
// The command group of the dedicated storages in the dedis profile file: /list_dedi answers
// with menus of the groups' dediIDs, a selection lists that group's boxes; /change_resource
// relabels one box.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/json_store.hpp"
#include "discord/client.hpp"

namespace source::discord_commands::dedi_commands {

inline constexpr std::size_t MENU_OPTIONS = 25;   // Discord's limit per menu
inline constexpr std::size_t VIEW_MENUS = 5;      // and per message
inline constexpr std::size_t ID_CHARACTERS = 100; // an option's label and value

// One menu of a /list_dedi answer: its dediIDs and the document it was built from, which its
// selections answer from (a change made later does not show in it).
class dedi_select {
public:
    dedi_select(std::shared_ptr<const common::json> data, std::vector<std::string> ids);
    // Placeholder "choose a dediID", one option per ID (label and value), one choice.
    discord::select_menu menu() const;
    // "**<ID>** contains:" and one line "<n> <resource> " per box, or "no data found".
    void callback(discord::interaction& interaction) const;

    std::shared_ptr<const common::json> data;
    std::vector<std::string> ids;
};

// The menus of one answer: every distinct dediID once (empty ones, those over 100 characters
// and those past the 125th left out), 25 to a menu, at most five menus. Throws for a
// document that is not a list of groups or a group without dediID.
class dedi_view {
public:
    explicit dedi_view(const common::json& data);
    std::vector<discord::select_menu> menus() const;
    bool empty() const { return items.empty(); }

    std::vector<dedi_select> items;
};

class dedi_commands final : public discord::command_group {
public:
    explicit dedi_commands(discord::client& client) : bot(client) {}
    std::vector<discord::slash_command> slash_commands() override;

    void list_dedi(discord::interaction& interaction);
    void change_resource(discord::interaction& interaction, const std::string& resource, const std::string& dedi_id,
                         std::int64_t location);

    discord::client& bot;
};

void setup(discord::client& bot);

}  // namespace source::discord_commands::dedi_commands
