#include "common/paths.hpp"
#include "common/truth.hpp"
#include "utilities/json_store.hpp"

#include <algorithm>

#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"

namespace launcher {

using common::json;

json_store_error json_store_error::of_read(const std::filesystem::path& path, const common::read_result& read) {
    using common::malformed_cause;
    using common::unreadable_cause;
    store_problem problem = store_problem::other;
    switch (read.cause) {
        case unreadable_cause::folder: problem = store_problem::folder; break;
        case unreadable_cause::open_failed: problem = store_problem::open_failed; break;
        case unreadable_cause::read_failed: problem = store_problem::read_failed; break;
        case unreadable_cause::not_utf8: problem = store_problem::not_utf8; break;
        case unreadable_cause::not_examinable:
        case unreadable_cause::none: break;
    }
    switch (read.malformation) {
        case malformed_cause::byte_order_mark: problem = store_problem::byte_order_mark; break;
        case malformed_cause::too_deep: problem = store_problem::too_deep; break;
        case malformed_cause::not_json: problem = store_problem::not_json; break;
        case malformed_cause::cut_short: problem = store_problem::cut_short; break;
        case malformed_cause::none: break;
    }
    json_store_error error(path, read.error, problem);
    error.line_ = read.line;
    error.column_ = read.column;
    error.bad_byte_ = read.bad_byte;
    error.system_reason_ = read.system_reason;
    return error;
}

std::string json_store_error::reason() const {
    const std::string text = what();
    const std::string lead = common::path_to_utf8(path_) + ": ";
    return text.starts_with(lead) ? text.substr(lead.size()) : text;
}

common::json load_json(const std::filesystem::path& path, common::json default_value) {
    auto read = common::read_json(path, common::white_space::unicode);
    switch (read.outcome) {
        case common::read_outcome::missing:
        case common::read_outcome::blank:
            return default_value;
        case common::read_outcome::unreadable:
            // A path that cannot even be looked at counts as absent; anything else that is
            // there but unusable (a folder, an unreadable file, not UTF-8) is the caller's error.
            if (read.cause == common::unreadable_cause::not_examinable) return default_value;
            throw json_store_error::of_read(path, read);
        case common::read_outcome::malformed:
            throw json_store_error::of_read(path, read);
        case common::read_outcome::document:
            break;
    }
    if (!read.document.is_object() || !default_value.is_object()) return std::move(read.document);
    json merged = std::move(default_value);
    for (auto& [key, value] : read.document.items()) merged[key] = std::move(value);
    return merged;
}

void save_json(const std::filesystem::path& path, const common::json& data) {
    common::write_options options;
    options.owner_only = data.is_object() && data.contains("discord_api_key");
    try {
        common::write_json(path, data, options);
    } catch (const common::write_error& e) {
        throw json_store_error(path, e.what(), store_problem::write_failed);
    }
}

bool truthy(const json& value) { return common::truthy(value); }

std::filesystem::path profile_path(std::string_view base_name) {
    if (base_name.empty() || base_name.find_first_of("/\\:") != std::string_view::npos || base_name == "." ||
        base_name == ".." || std::any_of(base_name.begin(), base_name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        throw std::invalid_argument("profile base is not a plain name: " + std::string(base_name));
    }
    const auto& paths = layout();
    const json settings = load_json(paths.SETTINGS_FILE, DEFAULT_SETTINGS());
    if (!settings.is_object()) {
        throw json_store_error(paths.SETTINGS_FILE, common::path_to_utf8(paths.SETTINGS_FILE) + ": the settings are not a JSON object",
                               store_problem::shape);
    }
    const auto it = settings.find("singleplayer");
    const bool singleplayer = it != settings.end() && truthy(*it);
    const std::string name = std::string(base_name) + (singleplayer ? "_singleplayer" : "_official") + ".json";
    return paths.JSON_DIR / common::path_from_utf8(name);
}

}  // namespace launcher
