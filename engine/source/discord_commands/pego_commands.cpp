#include "source/discord_commands/pego_commands.hpp"

#include <memory>

#include "common/truth.hpp"
#include "source/discord_commands/json_files.hpp"
#include "source/task_manager.hpp"

namespace source::discord_commands::pego_commands {
namespace {

const std::string FILE_PATH = task_manager::PEGO_FILE;

discord::outgoing_message reply(std::string content, bool ephemeral = false) {
    discord::outgoing_message message;
    message.content = std::move(content);
    message.ephemeral = ephemeral;
    return message;
}

}  // namespace

std::vector<discord::slash_command> pego_commands::slash_commands() {
    using discord::option_type;
    return {{"add_pego",
             "add a new pego station to the data",
             {{"name", option_type::text}, {"teleporter", option_type::text}, {"delay", option_type::integer}},
             [this](discord::interaction& event) {
                 add_pego(event, event.text_option("name"), event.text_option("teleporter"),
                          event.integer_option("delay"));
             }},
            {"list_pego", "list all pego stations", {}, [this](discord::interaction& event) { list_pego(event); }}};
}

void pego_commands::add_pego(discord::interaction& interaction, const std::string& name, const std::string& teleporter,
                             std::int64_t delay) {
    // The start skips a station whose delay is not a positive whole number: "added" would be untrue.
    if (delay <= 0) {
        interaction.respond(reply("a pego station needs a delay of 1 second or more", true));
        return;
    }
    common::json document = json_files::load_json(FILE_PATH);
    if (json_files::has_name(document, name, FILE_PATH)) {
        interaction.respond(reply("a pego station with the name '" + name + "' already exists", true));
        return;
    }
    common::json station = common::json::object();
    station["name"] = name;
    station["teleporter"] = teleporter;
    station["delay"] = delay;
    document.push_back(std::move(station));
    json_files::save_json(FILE_PATH, document);
    interaction.respond(reply("added new pego station: " + name));
}

void pego_commands::list_pego(discord::interaction& interaction) {
    const common::json document = json_files::load_json(FILE_PATH);
    if (!common::truthy(document)) {
        interaction.respond(reply("no pego stations found", true));
        return;
    }
    std::string text = "pego Stations:\n";
    for (const auto& record : json_files::records(document, FILE_PATH)) {
        const auto field = [&](const char* key) { return json_files::plain_text(json_files::required(record, key, FILE_PATH)); };
        text += "- **" + field("name") + "**: teleporter `" + field("teleporter") + "`, delay `" + field("delay") + "`\n";
    }
    interaction.respond(reply(text));  // whole, even past Discord's 2000 characters
}

void setup(discord::client& bot) { bot.add_group(std::make_shared<pego_commands>(bot)); }

}  // namespace source::discord_commands::pego_commands
