#pragma once
// Text forms the engine's files and lines are read back in: the shortest float text
// (24.0, 0.0001, 1e-05, 1e+16), True/False, and the compact JSON text with ", " and ": "
// separators and \uXXXX escapes as UTF-16 units.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace common {

// Shortest text that reads back as the same double; whole values keep ".0"; exponent form
// below 1e-4 and from 1e16 on; "inf", "-inf", "nan" for the non-finite.
std::string float_text(double value);
std::string bool_text(bool value);  // "True" / "False"
// One-line JSON: ", " between items, ": " after keys, every non-ASCII character escaped as
// lower-case \uXXXX UTF-16 units. Throws std::domain_error for NaN or infinity.
std::string compact_json(const nlohmann::ordered_json& value);
// A JSON string literal with the same escaping (quotes included).
std::string json_string_literal(const std::string& utf8);
// A text and a list of texts as the script language writes them: 'metal', ['metal', 'poly'],
// and []; double quotes around a text that holds a ' and no ", backslash escapes for \\, the
// quote, tab, line feed, carriage return and other control characters (\xNN); other
// characters as they are.
std::string quoted_text(const std::string& utf8);
std::string text_list(const std::vector<std::string>& texts);

}  // namespace common
