#pragma once
// The plain values the client hands out: ids, users, channels.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace discord {

// Discord ids travel as decimal text; 0 stands for "none".
using snowflake = std::uint64_t;

snowflake parse_snowflake(const nlohmann::json& value);
// Seconds since the Unix epoch at which Discord made the id.
double snowflake_time(snowflake id);

struct user {
    snowflake id = 0;
    std::string username;
    std::string discriminator;  // "0" for accounts without one
    std::string global_name;

    // The account as people read it: "name", or "name#1234" for an account with a discriminator.
    std::string rendered_name() const;
};

user parse_user(const nlohmann::json& data);

struct channel {
    snowflake id = 0;
    snowflake guild_id = 0;
    std::string name;
    int type = 0;
};

}  // namespace discord
