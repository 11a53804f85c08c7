#include "source/discord_commands/log_forwarding.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/paths.hpp"
#include "platform/utf.hpp"

namespace source::discord_commands::log_forwarding {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes a sequence that starts with this lead byte has; 1 for ASCII and for a byte that
// cannot start one (it becomes U+FFFD on its own).
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// Where the bytes stop being whole characters: before a last sequence that has its lead and
// only some of its continuation bytes, and before a last CR.
std::size_t complete_prefix(const std::string& bytes) {
    std::size_t end = bytes.size();
    const std::size_t lowest = end >= 3 ? end - 3 : 0;
    for (std::size_t at = end; at > lowest;) {
        --at;
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (is_continuation(byte)) continue;
        if (sequence_length(byte) > end - at) end = at;
        break;
    }
    if (end > 0 && bytes[end - 1] == '\r') --end;
    return end;
}

}  // namespace

new_logs read_new_logs(const std::filesystem::path& file, std::uint64_t position) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + common::generic_path_to_utf8(file) + " for reading");
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(static_cast<std::streamoff>(in.tellg()));
    new_logs result;
    result.end = position;
    if (size <= position) return result;
    in.seekg(static_cast<std::streamoff>(position));
    std::string bytes(static_cast<std::size_t>(size - position), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw std::runtime_error("cannot read " + common::generic_path_to_utf8(file));

    const std::size_t whole = complete_prefix(bytes);
    bytes.resize(whole);
    result.end = position + whole;
    std::u32string characters;
    const std::u32string decoded = platform::utf8_to_code_points(bytes);
    characters.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == U'\r') {
            characters.push_back(U'\n');
            if (i + 1 < decoded.size() && decoded[i + 1] == U'\n') ++i;
        } else {
            characters.push_back(decoded[i]);
        }
    }
    result.characters = characters.size();
    result.text = platform::code_points_to_utf8(characters);
    return result;
}

std::string message_for(const new_logs& logs) {
    if (logs.characters > TEXT_LIMIT) return REPLACEMENT;
    return "New logs:\n```" + logs.text + "```";
}

void hold(new_logs& held, const new_logs& more) {
    held.characters += more.characters;
    held.end = more.end;
    if (held.characters > TEXT_LIMIT) {
        held.text.clear();
        held.text.shrink_to_fit();
    } else {
        held.text += more.text;
    }
}

}  // namespace source::discord_commands::log_forwarding
