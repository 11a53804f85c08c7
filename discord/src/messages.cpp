#include "discord/messages.hpp"

#include <algorithm>

namespace discord {

namespace {
constexpr int action_row = 1;
constexpr int string_select = 3;
// A message that ages while the purge runs must not reach Discord's bulk delete too old.
constexpr double bulk_delete_margin = 60.0;
}  // namespace

nlohmann::json message_payload(const outgoing_message& message, const std::vector<std::string>& menu_ids,
                               bool for_interaction) {
    nlohmann::json payload = nlohmann::json::object();
    if (!message.content.empty()) payload["content"] = message.content;
    if (!message.embeds.empty()) {
        auto& embeds = payload["embeds"] = nlohmann::json::array();
        for (const auto& item : message.embeds) embeds.push_back(to_json(item));
    }
    if (!message.menus.empty()) {
        auto& rows = payload["components"] = nlohmann::json::array();
        for (std::size_t i = 0; i < message.menus.size(); ++i) {
            const auto& menu = message.menus[i];
            nlohmann::json options = nlohmann::json::array();
            for (const auto& option : menu.options) options.push_back({{"label", option.label}, {"value", option.value}});
            nlohmann::json select = {{"type", string_select},
                                     {"custom_id", i < menu_ids.size() ? menu_ids[i] : std::string()},
                                     {"options", options},
                                     {"min_values", menu.min_values},
                                     {"max_values", menu.max_values}};
            if (!menu.placeholder.empty()) select["placeholder"] = menu.placeholder;
            rows.push_back({{"type", action_row}, {"components", nlohmann::json::array({select})}});
        }
    }
    if (for_interaction && message.ephemeral) payload["flags"] = ephemeral_flag;
    payload["allowed_mentions"] = {{"parse", nlohmann::json::array()}};
    return payload;
}

message_info parse_message(const nlohmann::json& data) {
    message_info result;
    if (!data.is_object()) return result;
    result.id = parse_snowflake(data.value("id", nlohmann::json()));
    result.channel_id = parse_snowflake(data.value("channel_id", nlohmann::json()));
    if (auto author = data.find("author"); author != data.end() && author->is_object()) {
        result.author_id = parse_snowflake(author->value("id", nlohmann::json()));
    }
    if (auto content = data.find("content"); content != data.end() && content->is_string()) result.content = *content;
    return result;
}

purge_plan plan_purge(const std::vector<snowflake>& ids, double now) {
    purge_plan plan;
    std::vector<snowflake> young;
    for (const auto id : ids) {
        if (now - snowflake_time(id) < bulk_delete_max_age - bulk_delete_margin) {
            young.push_back(id);
        } else {
            plan.single_deletes.push_back(id);
        }
    }
    for (std::size_t start = 0; start < young.size(); start += bulk_delete_max_count) {
        const auto end = std::min(young.size(), start + bulk_delete_max_count);
        if (end - start == 1) {
            plan.single_deletes.insert(plan.single_deletes.begin(), young[start]);
        } else {
            plan.bulk_batches.emplace_back(young.begin() + static_cast<std::ptrdiff_t>(start),
                                           young.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
    return plan;
}

}  // namespace discord
