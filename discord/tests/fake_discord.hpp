#pragma once
// A fake Discord on 127.0.0.1 for the client's tests: an HTTP side (QTcpServer) that records
// every request and answers as a test says, and a gateway (QWebSocketServer) that says hello,
// answers identify with READY, resume with RESUMED, and acknowledges heartbeats. It can also
// stand where Discord stands: TLS on both sides, fixed addresses and ports, Discord's host names.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <nlohmann/json.hpp>

namespace fake {

struct http_request {
    std::string method;
    std::string path;   // after the API base, without the query: "/channels/5/messages"
    std::string query;  // without the "?"
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    std::chrono::steady_clock::time_point received_at;

    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

struct http_response {
    int status = 200;
    std::string body = "{}";
    std::vector<std::pair<std::string, std::string>> headers;

    static http_response json(int status, const nlohmann::json& body,
                              std::vector<std::pair<std::string, std::string>> headers = {}) {
        return {status, body.dump(), std::move(headers)};
    }
};

struct gateway_connection {
    QWebSocket* socket = nullptr;
    std::string path;  // "/" for the main address, "/resume" for the resume address
    std::vector<nlohmann::json> received;
    bool open = true;

    std::vector<nlohmann::json> with_op(int op) const;
};

// Where and how the fake listens. The defaults: plain HTTP and WebSocket on 127.0.0.1, each on
// a free port, addressed by the IP address.
struct server_options {
    // Both sides speak TLS with this certificate (its chain, PEM) and private key (PEM) when set.
    std::string certificate_pem;
    std::string key_pem;
    std::string http_address = "127.0.0.1";
    std::string gateway_address = "127.0.0.1";
    quint16 http_port = 0;  // 0: a free port
    quint16 gateway_port = 0;
    // The host names the addresses it gives out carry (the gateway address, READY's resume address).
    std::string http_host;
    std::string gateway_host;
};

class discord_server {
public:
    explicit discord_server(server_options options = {});
    ~discord_server();

    // False when a side could not listen (an address not on this machine, a port taken); why.
    bool listening() const;
    std::string listen_error() const;

    std::string api_base() const;
    std::string gateway_url() const;
    std::string resume_url() const { return gateway_url() + "/resume"; }

    // HTTP: a test's answer; nullopt falls back to the defaults (gateway address, 200/204).
    std::function<std::optional<http_response>(const http_request&)> answer;
    std::vector<http_request> requests;
    std::vector<http_request> requests_to(const std::string& method, const std::string& path_start) const;

    // Gateway.
    int hello_interval_ms = 45000;
    bool send_hello = true;
    bool acknowledge_heartbeats = true;
    bool answer_identify = true;
    bool answer_resume = true;
    std::string session_id = "session-1";
    nlohmann::json ready_guilds = nlohmann::json::array();
    std::optional<int> close_new_connections_with;  // refuses every session with this close code
    // Called after the built-in answers for every payload the client sends.
    std::function<void(gateway_connection&, const nlohmann::json&)> on_payload;
    std::vector<std::unique_ptr<gateway_connection>> connections;

    gateway_connection& last() { return *connections.back(); }
    void send(gateway_connection& to, const nlohmann::json& payload);
    void dispatch(gateway_connection& to, const std::string& event, const nlohmann::json& data);
    void close(gateway_connection& which, int code);
    // The gateway stops listening: a new connection is refused, the open ones stay.
    void refuse_new_connections() { gateway_.close(); }
    int sequence() const { return sequence_; }
    nlohmann::json ready_payload() const;

private:
    void on_http_connection();
    void on_gateway_connection();
    void on_gateway_text(gateway_connection& from, const std::string& text);
    http_response default_answer(const http_request& request) const;

    server_options options_;
    std::unique_ptr<QTcpServer> http_;
    QWebSocketServer gateway_;
    int sequence_ = 0;
};

// Runs the event loop until the condition holds or the time is up; the condition's last value.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 5000);
// Runs the event loop for a while, to show that something does not happen.
void spin(int ms);

// Interactions as Discord delivers them: a slash command, and a selection in a menu.
inline nlohmann::json command_interaction(const std::string& name, const nlohmann::json& options = nlohmann::json::array(),
                                          const std::string& id = "4001", const std::string& token = "interaction-token-1",
                                          const std::string& channel = "500") {
    return {{"id", id},
            {"type", 2},
            {"application_id", "999"},
            {"token", token},
            {"channel_id", channel},
            {"guild_id", "300"},
            {"member", {{"user", {{"id", "42"}, {"username", "farmer"}, {"discriminator", "0"}}}}},
            {"data", {{"name", name}, {"options", options}}}};
}

inline nlohmann::json component_interaction(const std::string& custom_id, const std::vector<std::string>& values,
                                            const std::string& id = "4002") {
    return {{"id", id},
            {"type", 3},
            {"application_id", "999"},
            {"token", "interaction-token-2"},
            {"channel_id", "500"},
            {"member", {{"user", {{"id", "42"}, {"username", "farmer"}, {"discriminator", "0"}}}}},
            {"data", {{"custom_id", custom_id}, {"component_type", 3}, {"values", values}}}};
}

}  // namespace fake
