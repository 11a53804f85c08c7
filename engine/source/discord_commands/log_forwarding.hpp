#pragma once
// The text side of the log forwarder: what the log holds after a byte position, read as the
// channel shows it, and the message that carries it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace source::discord_commands::log_forwarding {

// Discord takes at most 2000 characters; the wrapper takes 16 of them.
inline constexpr std::size_t MESSAGE_LIMIT = 2000;
inline constexpr std::size_t TEXT_LIMIT = 1984;
inline constexpr const char* REPLACEMENT = "New logs:\n```log limit reached 2000 skipping```";

struct new_logs {
    std::string text;            // UTF-8 with LF line ends; invalid bytes as U+FFFD
    std::size_t characters = 0;  // code points of text
    std::uint64_t end = 0;       // byte position just after what was read
};

// Reads from `position` to the file's end at this moment. CR LF and a lone CR read as LF. The
// read stops before an incomplete last character and before a last CR (it may be half of a
// CR LF), which the next read takes whole. A file shorter than the position gives nothing.
// Throws std::runtime_error when the file cannot be read.
new_logs read_new_logs(const std::filesystem::path& file, std::uint64_t position);

// "New logs:", LF, the text in a code block; the 47-character replacement over TEXT_LIMIT.
std::string message_for(const new_logs& logs);

// Adds what a later read gave to what is held. Past TEXT_LIMIT characters only the count is
// kept: such a stretch is posted as the replacement whatever its text.
void hold(new_logs& held, const new_logs& more);

}  // namespace source::discord_commands::log_forwarding
