#pragma once
// A fake Discord on 127.0.0.1 for the client's tests: an HTTP side (QTcpServer) that records
// every request and answers as a test says, and a gateway (QWebSocketServer) that says hello,
// answers identify with READY, resume with RESUMED, and acknowledges heartbeats.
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

class discord_server {
public:
    discord_server();
    ~discord_server();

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
    int sequence() const { return sequence_; }
    nlohmann::json ready_payload() const;

private:
    void on_http_connection();
    void on_gateway_connection();
    void on_gateway_text(gateway_connection& from, const std::string& text);
    http_response default_answer(const http_request& request) const;

    QTcpServer http_;
    QWebSocketServer gateway_;
    int sequence_ = 0;
};

// Runs the event loop until the condition holds or the time is up; the condition's last value.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 5000);
// Runs the event loop for a while, to show that something does not happen.
void spin(int ms);

}  // namespace fake
