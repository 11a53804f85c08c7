#include "discord/types.hpp"

#include <stdexcept>

namespace discord {

namespace {
constexpr std::uint64_t discord_epoch_ms = 1420070400000ull;
}

snowflake parse_snowflake(const nlohmann::json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.empty()) return 0;
        std::size_t used = 0;
        const auto id = std::stoull(text, &used);
        if (used != text.size()) throw std::invalid_argument("not an id: " + text);
        return id;
    }
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) return static_cast<snowflake>(value.get<std::int64_t>());
    return 0;
}

double snowflake_time(snowflake id) {
    return static_cast<double>((id >> 22) + discord_epoch_ms) / 1000.0;
}

std::string user::rendered_name() const {
    if (discriminator.empty() || discriminator == "0") return username;
    return username + "#" + discriminator;
}

user parse_user(const nlohmann::json& data) {
    user result;
    if (!data.is_object()) return result;
    result.id = parse_snowflake(data.value("id", nlohmann::json()));
    result.username = data.value("username", std::string());
    if (auto it = data.find("discriminator"); it != data.end() && it->is_string()) result.discriminator = *it;
    if (auto it = data.find("global_name"); it != data.end() && it->is_string()) result.global_name = *it;
    return result;
}

}  // namespace discord
