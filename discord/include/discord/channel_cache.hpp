#pragma once
// The channels the client knows, filled from the gateway's guild and channel events, so a
// look-up by id needs no request.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "discord/types.hpp"

namespace discord {

class channel_cache {
public:
    // READY empties the cache; GUILD_CREATE, CHANNEL_*, THREAD_* and GUILD_DELETE keep it current.
    void apply(const std::string& event, const nlohmann::json& data);
    std::optional<channel> find(snowflake id) const;
    std::size_t size() const { return channels_.size(); }

private:
    void put(const nlohmann::json& data, snowflake guild_id);

    std::map<snowflake, channel> channels_;
};

}  // namespace discord
