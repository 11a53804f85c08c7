#include "source/discord_commands/json_files.hpp"

#include <stdexcept>

#include "common/paths.hpp"
#include "common/text.hpp"

namespace source::discord_commands::json_files {

common::json load_json(const std::string& json_file) {
    std::error_code ec;
    const std::filesystem::path path = common::path_from_utf8(json_file);
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error(json_file + " is a folder, not a JSON file");
    const common::read_result read = common::read_json(path);
    switch (read.outcome) {
        case common::read_outcome::missing: return common::json::array();
        case common::read_outcome::blank: throw std::runtime_error(json_file + " is empty: it must hold one JSON value");
        case common::read_outcome::malformed:
        case common::read_outcome::unreadable: throw std::runtime_error(read.error);
        case common::read_outcome::document: break;
    }
    return read.document;
}

void save_json(const std::string& json_file, const common::json& data) {
    common::write_json(common::path_from_utf8(json_file), data);
}

std::string plain_text(const common::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) return common::float_text(value.get<double>());
    if (value.is_boolean()) return common::bool_text(value.get<bool>());
    return common::compact_json(value);
}

const common::json& required(const common::json& record, const char* key, const std::string& json_file) {
    if (!record.is_object()) throw std::runtime_error(json_file + ": a record is not a JSON object");
    const auto found = record.find(key);
    if (found == record.end()) throw std::runtime_error(json_file + ": a record has no \"" + std::string(key) + "\" key");
    return *found;
}

const common::json& records(const common::json& document, const std::string& json_file) {
    if (!document.is_array()) throw std::runtime_error(json_file + " must hold a list of records");
    return document;
}

bool has_name(const common::json& document, const std::string& name, const std::string& json_file) {
    for (const auto& record : records(document, json_file)) {
        const auto& stored = required(record, "name", json_file);
        if (stored.is_string() && stored.get_ref<const std::string&>() == name) return true;
    }
    return false;
}

}  // namespace source::discord_commands::json_files
