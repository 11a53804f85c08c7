#pragma once
// The gateway connection: hello, identify with the intents, heartbeats with a jittered first
// beat and acknowledgement tracking, resume, invalid sessions, reconnects with capped
// exponential backoff, and the close codes after which Discord forbids reconnecting.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "discord/errors.hpp"
#include "discord/event_loop.hpp"
#include "discord/rest.hpp"

namespace discord {

inline constexpr const char* default_gateway_base = "wss://gateway.discord.gg";

namespace intent {
inline constexpr std::uint64_t guilds = 1ull << 0;
inline constexpr std::uint64_t guild_members = 1ull << 1;  // privileged
inline constexpr std::uint64_t guild_moderation = 1ull << 2;
inline constexpr std::uint64_t guild_expressions = 1ull << 3;
inline constexpr std::uint64_t guild_integrations = 1ull << 4;
inline constexpr std::uint64_t guild_webhooks = 1ull << 5;
inline constexpr std::uint64_t guild_invites = 1ull << 6;
inline constexpr std::uint64_t guild_voice_states = 1ull << 7;
inline constexpr std::uint64_t guild_presences = 1ull << 8;  // privileged
inline constexpr std::uint64_t guild_messages = 1ull << 9;
inline constexpr std::uint64_t guild_message_reactions = 1ull << 10;
inline constexpr std::uint64_t guild_message_typing = 1ull << 11;
inline constexpr std::uint64_t direct_messages = 1ull << 12;
inline constexpr std::uint64_t direct_message_reactions = 1ull << 13;
inline constexpr std::uint64_t direct_message_typing = 1ull << 14;
inline constexpr std::uint64_t message_content = 1ull << 15;  // privileged
inline constexpr std::uint64_t guild_scheduled_events = 1ull << 16;
inline constexpr std::uint64_t auto_moderation_configuration = 1ull << 20;
inline constexpr std::uint64_t auto_moderation_execution = 1ull << 21;
inline constexpr std::uint64_t guild_message_polls = 1ull << 24;
inline constexpr std::uint64_t direct_message_polls = 1ull << 25;
}  // namespace intent

// Every intent that needs no approval.
inline constexpr std::uint64_t non_privileged_intents =
    intent::guilds | intent::guild_moderation | intent::guild_expressions | intent::guild_integrations |
    intent::guild_webhooks | intent::guild_invites | intent::guild_voice_states | intent::guild_messages |
    intent::guild_message_reactions | intent::guild_message_typing | intent::direct_messages |
    intent::direct_message_reactions | intent::direct_message_typing | intent::guild_scheduled_events |
    intent::auto_moderation_configuration | intent::auto_moderation_execution | intent::guild_message_polls |
    intent::direct_message_polls;

// The engine's set: every non-privileged intent plus message content; never members or presences.
inline constexpr std::uint64_t default_intents = non_privileged_intents | intent::message_content;

enum class opcode : int {
    dispatch = 0,
    heartbeat = 1,
    identify = 2,
    resume = 6,
    reconnect = 7,
    invalid_session = 9,
    hello = 10,
    heartbeat_ack = 11,
};

// Close codes after which Discord forbids reconnecting: the run ends.
bool is_fatal_close_code(int code);
// Close codes after which the session cannot be resumed: identify anew.
bool ends_session(int code);
// What a close code means, for the error text of a run that ends.
std::string close_code_meaning(int code);

// Seconds before reconnect attempt number `failures` (0 for the first): base * 2^failures, capped.
double reconnect_delay(int failures, double base, double cap);

struct gateway_settings {
    std::string gateway_base = default_gateway_base;  // used when Discord's REST names no address
    std::uint64_t intents = default_intents;
    double reconnect_base_delay = 1.0;
    double reconnect_max_delay = 60.0;
    std::function<double()> random_unit;  // in [0, 1): the first beat's jitter, invalid-session waits
};

struct gateway_events {
    std::function<void(const std::string& name, const nlohmann::json& data)> dispatch;
    std::function<void(const std::string& error)> fatal;  // the run ends; the text says why
};

class gateway {
public:
    gateway(gateway_settings settings, std::string token, rest_client& rest, std::shared_ptr<timer_service> timers,
            log_sink log, gateway_events events);
    ~gateway();
    gateway(const gateway&) = delete;
    gateway& operator=(const gateway&) = delete;

    // Asks Discord's REST for the bot gateway address, then connects.
    void start();
    // Closes for good (the session ends); no event follows.
    void close();

    bool running() const;
    bool session_live() const;  // between READY/RESUMED and the next loss of the connection
    std::string session_id() const;
    std::optional<std::int64_t> sequence() const;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace discord
