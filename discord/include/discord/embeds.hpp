#pragma once
// Embeds: a title, an optional description and fields with name, value and inline flag.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace discord {

struct embed_field {
    std::string name;
    std::string value;  // Discord refuses an empty value
    bool inline_ = false;
};

struct embed {
    std::string title;
    std::optional<std::string> description;
    std::vector<embed_field> fields;
};

nlohmann::json to_json(const embed& value);

}  // namespace discord
