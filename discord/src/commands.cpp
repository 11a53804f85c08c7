/*
 * Keeps the declared slash commands and builds the JSON array that publishes them. Names are
 * checked on the way in, so the array holds each name once, in the order of declaration.
 */
#include "discord/commands.hpp"

#include <stdexcept>

namespace discord {

namespace {
constexpr int chat_input_command = 1;

std::string described(const std::string& description) {
    // Commands and options both pass through here, so neither is published with an empty
    // description.
    return description.empty() ? placeholder_description : description;
}
}  // namespace

nlohmann::json to_json(const slash_command& command) {
    nlohmann::json options = nlohmann::json::array();
    for (const auto& option : command.options) {
        options.push_back({{"type", static_cast<int>(option.type)},
                           {"name", option.name},
                           {"description", described(option.description)},
                           {"required", option.required}});
    }
    // The permission goes out as a decimal string, the form Discord uses for permission bit sets.
    return {{"type", chat_input_command},
            {"name", command.name},
            {"description", described(command.description)},
            {"options", options},
            {"default_member_permissions", std::to_string(manage_server_permission)},
            {"contexts", nlohmann::json::array({guild_context})}};
}

void command_tree::add(slash_command command) {
    // Throws before anything is stored, so a duplicate leaves the tree unchanged.
    if (find(command.name)) throw std::invalid_argument("the command /" + command.name + " is already declared");
    commands_.push_back(std::move(command));
}

const slash_command* command_tree::find(const std::string& name) const {
    for (const auto& command : commands_) {
        // Points at the stored command, not a copy, so it must not outlive the tree.
        if (command.name == name) return &command;
    }
    return nullptr;
}

nlohmann::json command_tree::publication() const {
    nlohmann::json body = nlohmann::json::array();
    for (const auto& command : commands_) body.push_back(to_json(command));
    return body;
}

}  // namespace discord
