/*
 * Turns an embed into a JSON object, always writing the title but leaving out the description when
 * unset and the field list when empty.
 */
#include "discord/embeds.hpp"

namespace discord {

nlohmann::json to_json(const embed& value) {
    nlohmann::json result = nlohmann::json::object();
    result["title"] = value.title;
    if (value.description) result["description"] = *value.description;
    if (!value.fields.empty()) {
        auto& fields = result["fields"] = nlohmann::json::array();
        for (const auto& field : value.fields) {
            fields.push_back({{"name", field.name}, {"value", field.value}, {"inline", field.inline_}});
        }
    }
    return result;
}

}  // namespace discord
