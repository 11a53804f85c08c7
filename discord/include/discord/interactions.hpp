#pragma once
// Interactions: what Discord sent (command, options, selected values) and the answers
// (respond, defer, follow-ups); select menus with a registry from component id to handler
// whose timeout restarts at each use.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "discord/event_loop.hpp"
#include "discord/rest.hpp"
#include "discord/types.hpp"

namespace discord {

class interaction;
struct outgoing_message;

using interaction_handler = std::function<void(interaction&)>;

struct select_option {
    std::string label;  // at most 100 characters
    std::string value;  // at most 100 characters
};

inline constexpr double default_menu_timeout = 180.0;

struct select_menu {
    std::string placeholder;
    std::vector<select_option> options;  // at most 25
    int min_values = 1;
    int max_values = 1;
    interaction_handler on_select;  // called with the selecting user's interaction
    double timeout = default_menu_timeout;  // seconds from the last use until it stops answering
};

enum class interaction_type : int { ping = 1, application_command = 2, message_component = 3 };

// What an interaction needs of the client to answer; the client provides it.
class interaction_services {
public:
    virtual ~interaction_services() = default;
    virtual void send(const route& target, nlohmann::json body, reply_handler done) = 0;
    virtual std::vector<std::string> register_menus(const std::vector<select_menu>& menus) = 0;
    virtual void forget_menus(const std::vector<std::string>& ids) = 0;
    // An answer that failed with nobody waiting for its result.
    virtual void report_failure(const std::string& what, const std::string& error) = 0;
};

class interaction {
public:
    // `services` may be gone by the time the handler answers: the answer then fails.
    interaction(const nlohmann::json& data, std::weak_ptr<interaction_services> services);

    snowflake id() const { return id_; }
    interaction_type type() const { return type_; }
    snowflake application_id() const { return application_id_; }
    snowflake channel_id() const { return channel_id_; }
    snowflake guild_id() const { return guild_id_; }
    const user& invoker() const { return invoker_; }

    // Slash commands.
    const std::string& command_name() const { return command_name_; }
    bool has_option(const std::string& name) const;
    // Throw std::invalid_argument when the option is absent or of another type.
    std::string text_option(const std::string& name) const;
    std::int64_t integer_option(const std::string& name) const;
    double number_option(const std::string& name) const;
    bool boolean_option(const std::string& name) const;

    // Message components.
    const std::string& custom_id() const { return custom_id_; }
    const std::vector<std::string>& selected_values() const { return selected_values_; }

    // The first answer: a message (ephemeral when asked), or a deferral that a follow-up completes.
    void respond(const outgoing_message& message, reply_handler done = {});
    void defer(bool ephemeral = false, reply_handler done = {});
    // Further messages after the first answer.
    void follow_up(const outgoing_message& message, reply_handler done = {});

    // True once Discord accepted the first answer.
    bool answered() const { return *answered_; }

private:
    void send_answer(const route& target, nlohmann::json body, const std::vector<std::string>& menu_ids,
                     bool first_answer, reply_handler done);

    snowflake id_ = 0;
    interaction_type type_ = interaction_type::ping;
    snowflake application_id_ = 0;
    snowflake channel_id_ = 0;
    snowflake guild_id_ = 0;
    std::string token_;
    user invoker_;
    std::string command_name_;
    std::map<std::string, nlohmann::json> options_;
    std::string custom_id_;
    std::vector<std::string> selected_values_;
    std::weak_ptr<interaction_services> services_;
    std::shared_ptr<bool> answered_ = std::make_shared<bool>(false);
};

// Component id -> handler. A menu stops answering once its timeout passes without a use. The
// menus of one view (one message) count their timeouts together: a use of one restarts all.
class select_menu_registry {
public:
    explicit select_menu_registry(std::shared_ptr<timer_service> timers);

    // A view for the menus of one message.
    std::uint64_t new_view() { return ++view_counter_; }
    // The new menu's component id, unique across runs of the program; view 0: a menu alone.
    std::string add(interaction_handler handler, double timeout, std::uint64_t view = 0);
    void remove(const std::string& id);
    // Calls the menu's handler and restarts its timeout and those of its view's other menus;
    // false for an unknown or expired id.
    bool dispatch(interaction& event);
    bool contains(const std::string& id) const { return menus_.count(id) != 0; }
    std::size_t size() const { return menus_.size(); }

private:
    struct entry {
        interaction_handler handler;
        double timeout;
        timer_id expiry;
        std::uint64_t view = 0;
    };
    void arm(const std::string& id, entry& menu);

    timer_set timers_;
    std::string run_tag_;
    std::uint64_t counter_ = 0;
    std::uint64_t view_counter_ = 0;
    std::map<std::string, entry> menus_;
};

}  // namespace discord
