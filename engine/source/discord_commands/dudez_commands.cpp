#include "source/discord_commands/dudez_commands.hpp"

#include <memory>

#include "common/truth.hpp"
#include "source/discord_commands/json_files.hpp"
#include "source/task_manager.hpp"

namespace source::discord_commands::dudez_commands {
namespace {

const std::string FILE_PATH = task_manager::DUDEZ_FILE;

discord::outgoing_message reply(std::string content, bool ephemeral = false) {
    discord::outgoing_message message;
    message.content = std::move(content);
    message.ephemeral = ephemeral;
    return message;
}

bool is_collect(const std::string& resource_type) {
    std::string lower = resource_type;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower == "collect";
}

}  // namespace

std::vector<discord::slash_command> dudez_commands::slash_commands() {
    using discord::option_type;
    return {{"add_dudez",
             "add a new dudez station to the data",
             {{"name", option_type::text},
              {"teleporter", option_type::text},
              {"resource_type", option_type::text},
              {"direction", option_type::text}},
             [this](discord::interaction& event) {
                 add_dudez(event, event.text_option("name"), event.text_option("teleporter"),
                           event.text_option("resource_type"), event.text_option("direction"));
             }},
            {"list_dudez", "list all dudez stations", {}, [this](discord::interaction& event) { list_dudez(event); }}};
}

void dudez_commands::add_dudez(discord::interaction& interaction, const std::string& name,
                               const std::string& teleporter, const std::string& resource_type,
                               const std::string& direction) {
    // The start skips a collection record without its deposit: "added" would be untrue.
    if (is_collect(resource_type)) {
        interaction.respond(
            reply("a collect station needs a deposit teleporter (depo_tp), which /add_dudez cannot set", true));
        return;
    }
    common::json document = json_files::load_json(FILE_PATH);
    if (json_files::has_name(document, name, FILE_PATH)) {
        interaction.respond(reply("a dudez station with the name '" + name + "' already exists", true));
        return;
    }
    common::json station = common::json::object();
    station["name"] = name;
    station["teleporter"] = teleporter;
    station["resource_type"] = resource_type;
    station["side"] = direction;
    document.push_back(std::move(station));
    json_files::save_json(FILE_PATH, document);
    interaction.respond(reply("added new dudez station: " + name));
}

void dudez_commands::list_dudez(discord::interaction& interaction) {
    const common::json document = json_files::load_json(FILE_PATH);
    if (!common::truthy(document)) {
        interaction.respond(reply("no dudez stations found", true));
        return;
    }
    std::string text = "dudez Stations:\n";
    for (const auto& record : json_files::records(document, FILE_PATH)) {
        const auto field = [&](const char* key) { return json_files::plain_text(json_files::required(record, key, FILE_PATH)); };
        text += "- **" + field("name") + "**: teleporter `" + field("teleporter") + "`, resource `" +
                field("resource_type") + "` dudez on the `" + field("side") + "` side \n";
    }
    interaction.respond(reply(text));  // whole, even past Discord's 2000 characters
}

void setup(discord::client& bot) { bot.add_group(std::make_shared<dudez_commands>(bot)); }

}  // namespace source::discord_commands::dudez_commands
