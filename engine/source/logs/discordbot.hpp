#pragma once
// The queue embeds: one embed of the scheduler's active or waiting queue, as the queue stood
// at one moment.
#include <string>

#include "discord/embeds.hpp"

namespace source::logs::discordbot {

inline constexpr std::size_t MAX_ROWS = 5;
inline constexpr const char* SUMMARY_VALUE = "\xE2\x80\xA6";  // "…": Discord refuses an empty value

// `queue_type` "active_queue" or "waiting_queue" names the scheduler's queue; the title is
// that text. An empty (or unknown) queue gives one field "empty"; otherwise up to 5 rows in
// heap-array order, then "...and N more tasks.". Never throws: a failure is logged at ERROR
// ("error in embed_create: ...") and gives the embed titled "error" with the message.
discord::embed embed_create(const std::string& queue_type);

}  // namespace source::logs::discordbot
