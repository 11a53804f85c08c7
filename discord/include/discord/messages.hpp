#pragma once
// Outgoing messages (text, embeds, select menus; never a ping), the messages a channel lists,
// and the plan of a purge: bulk deletes for young messages, single deletes for old ones.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "discord/embeds.hpp"
#include "discord/interactions.hpp"
#include "discord/types.hpp"

namespace discord {

inline constexpr int ephemeral_flag = 64;
// Discord's limit on message text; the client sends longer texts whole and reports the refusal.
inline constexpr std::size_t message_text_limit = 2000;

struct outgoing_message {
    std::string content;
    std::vector<embed> embeds;
    std::vector<select_menu> menus;  // each in a row of its own
    bool ephemeral = false;          // interaction answers only
};

// The JSON of a message; menu_ids holds the component id of each menu, in order.
// Mentions are always disabled: "@everyone" in a station name pings no one.
nlohmann::json message_payload(const outgoing_message& message, const std::vector<std::string>& menu_ids,
                               bool for_interaction);

struct message_info {
    snowflake id = 0;
    snowflake channel_id = 0;
    snowflake author_id = 0;
    std::string content;
};

message_info parse_message(const nlohmann::json& data);

// Discord bulk-deletes only messages younger than 14 days, 2 to 100 at a time.
inline constexpr double bulk_delete_max_age = 14.0 * 24 * 60 * 60;
inline constexpr std::size_t bulk_delete_max_count = 100;

struct purge_plan {
    std::vector<std::vector<snowflake>> bulk_batches;  // each 2 to 100 ids
    std::vector<snowflake> single_deletes;              // old messages and a lone young one
};

// now: seconds since the epoch.
purge_plan plan_purge(const std::vector<snowflake>& ids, double now);

struct purge_result {
    int deleted = 0;
    std::string error;  // empty when every delete went through

    bool ok() const { return error.empty(); }
};

}  // namespace discord
