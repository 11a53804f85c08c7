/*
 * Keeps the channels and threads the client knows, keyed by id and fed by gateway events. apply
 * sorts an event by name and hands channel objects to put, which parses and stores them, while
 * find returns a copy, so later events do not change what a caller holds.
 */
#include "discord/channel_cache.hpp"

namespace discord {

void channel_cache::put(const nlohmann::json& data, snowflake guild_id) {
    if (!data.is_object()) return;
    channel item;
    item.id = parse_snowflake(data.value("id", nlohmann::json()));
    if (item.id == 0) return;
    const auto own_guild = parse_snowflake(data.value("guild_id", nlohmann::json()));
    // The channel's own guild_id wins. The argument fills in for entries nested in a GUILD_CREATE
    // that name no guild, and GUILD_DELETE relies on it later.
    item.guild_id = own_guild != 0 ? own_guild : guild_id;
    if (auto name = data.find("name"); name != data.end() && name->is_string()) item.name = *name;
    if (auto type = data.find("type"); type != data.end() && type->is_number_integer()) item.type = *type;
    // The whole entry is replaced, so an update without a name leaves the name empty.
    channels_[item.id] = item;
}

void channel_cache::apply(const std::string& event, const nlohmann::json& data) {
    if (event == "READY") {
        // READY opens a new session, whose GUILD_CREATE events fill the map again.
        channels_.clear();
        return;
    }
    if (!data.is_object()) return;
    if (event == "GUILD_CREATE") {
        const auto guild_id = parse_snowflake(data.value("id", nlohmann::json()));
        for (const char* list : {"channels", "threads"}) {
            if (auto it = data.find(list); it != data.end() && it->is_array()) {
                for (const auto& item : *it) put(item, guild_id);
            }
        }
    } else if (event == "CHANNEL_CREATE" || event == "CHANNEL_UPDATE" || event == "THREAD_CREATE" ||
               event == "THREAD_UPDATE") {
        put(data, 0);
    } else if (event == "CHANNEL_DELETE" || event == "THREAD_DELETE") {
        channels_.erase(parse_snowflake(data.value("id", nlohmann::json())));
    } else if (event == "GUILD_DELETE") {
        // An outage (unavailable) keeps what is known; leaving the guild forgets its channels.
        if (data.value("unavailable", false)) return;
        const auto guild_id = parse_snowflake(data.value("id", nlohmann::json()));
        for (auto it = channels_.begin(); it != channels_.end();) {
            it = it->second.guild_id == guild_id ? channels_.erase(it) : std::next(it);
        }
    }
}

std::optional<channel> channel_cache::find(snowflake id) const {
    auto it = channels_.find(id);
    if (it == channels_.end()) return std::nullopt;
    return it->second;
}

}  // namespace discord
