#pragma once
// Slash commands: name, description and typed options; the tree the client publishes in one
// bulk overwrite, usable by server managers unless a server grants a command to other roles.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "discord/interactions.hpp"

namespace discord {

// Discord requires a description on every command and option; one left out carries this.
inline constexpr const char* placeholder_description = "\xE2\x80\xA6";  // "…"

// Manage Server: commands are denied by default to everyone without it.
inline constexpr std::uint64_t manage_server_permission = 1ull << 5;
inline constexpr int guild_context = 0;

enum class option_type : int { text = 3, integer = 4, boolean = 5, number = 10 };

struct command_option {
    command_option(std::string option_name, option_type option_kind, std::string text = {}, bool is_required = true)
        : name(std::move(option_name)), type(option_kind), description(std::move(text)), required(is_required) {}

    std::string name;
    option_type type = option_type::text;
    std::string description;  // empty: the placeholder
    bool required = true;
};

struct slash_command {
    std::string name;
    std::string description;  // empty: the placeholder
    std::vector<command_option> options;
    interaction_handler handler;
};

nlohmann::json to_json(const slash_command& command);

class command_tree {
public:
    // Throws std::invalid_argument for a name already in the tree.
    void add(slash_command command);
    const slash_command* find(const std::string& name) const;
    const std::vector<slash_command>& commands() const { return commands_; }
    // The body of the bulk overwrite: every command, in the order added.
    nlohmann::json publication() const;

private:
    std::vector<slash_command> commands_;
};

// A set of slash commands added to the client as a unit; the client keeps the group alive.
class command_group {
public:
    virtual ~command_group() = default;
    virtual std::vector<slash_command> slash_commands() = 0;
};

}  // namespace discord
