#pragma once
// The truth value the script language gives a JSON value: null, false, 0, "" and empty lists
// and objects hold nothing; everything else holds something.
#include <string>

#include <nlohmann/json.hpp>

namespace common {

inline bool truthy(const nlohmann::ordered_json& value) {
    using value_t = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case value_t::null:
        case value_t::discarded: return false;
        case value_t::boolean: return value.get<bool>();
        case value_t::number_integer: return value.get<std::int64_t>() != 0;
        case value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
        case value_t::number_float: return value.get<double>() != 0;
        case value_t::string: return !value.get_ref<const std::string&>().empty();
        default: return !value.empty();
    }
}

}  // namespace common
