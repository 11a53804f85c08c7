#pragma once
// The REST side: routes, the answer every request gets, and the client that sends requests
// through per-route queues that keep to the rate limits. TLS certificates are always verified.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "discord/errors.hpp"
#include "discord/event_loop.hpp"
#include "discord/rate_limits.hpp"

namespace discord {

inline constexpr const char* default_api_base = "https://discord.com/api/v10";

struct route {
    std::string method;   // "GET", "POST", "PUT", "PATCH", "DELETE"
    std::string pattern;  // "/channels/{channel_id}/messages": the route's name in buckets and errors
    std::string path;     // the pattern with its values filled in (may hold secrets: never shown)
    std::string major;    // value of the major parameter (channel, guild, webhook, interaction)
    std::string query;    // "limit=100", without the "?"

    std::string key() const { return method + " " + pattern; }
};

// Fills "{name}" placeholders of the pattern in order; the first value is the major parameter.
route make_route(std::string method, std::string pattern, const std::vector<std::string>& values = {},
                 std::string query = {});

struct reply {
    int status = 0;          // HTTP status; 0 when no answer came
    nlohmann::json body;     // the parsed answer; null when there was none
    int discord_code = 0;    // Discord's error code in a refusal
    std::string error;       // empty on success; readable, never holds the token or a path secret

    bool ok() const { return error.empty(); }
};

using reply_handler = std::function<void(const reply&)>;

// The readable text of a refusal: Discord's message and the field errors of its form checks.
std::string describe_refusal(const std::string& route_name, int status, const nlohmann::json& body);

struct rest_settings {
    std::string api_base = default_api_base;
    int max_rate_limit_retries = 5;  // 429s in a row on one request before it is given up
    double request_timeout = 30.0;   // seconds
};

class rest_client {
public:
    rest_client(rest_settings settings, std::string token, std::shared_ptr<timer_service> timers, log_sink log);
    ~rest_client();
    rest_client(const rest_client&) = delete;
    rest_client& operator=(const rest_client&) = delete;

    // Queues the request; done runs on the loop with the answer. A request without done that
    // fails is reported on the log.
    void request(const route& target, std::optional<nlohmann::json> body, reply_handler done = {});

    const rate_limits& limits() const;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace discord
