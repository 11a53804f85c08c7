#pragma once
// A client pointed at the fake Discord, on virtual time, with its log lines captured.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discord/client.hpp"
#include "fake_discord.hpp"

namespace fake {

inline const std::string test_token = "MTEx.test-token.Zq9XsecretPart";

struct client_fixture : ::testing::Test {
    discord_server server;
    std::shared_ptr<discord::manual_timers> timers = std::make_shared<discord::manual_timers>();
    std::vector<std::string> log_lines;
    std::vector<discord::ready_info> readies;
    std::unique_ptr<discord::client> bot;

    discord::client_settings settings() {
        discord::client_settings s;
        s.api_base = server.api_base();
        s.gateway_base = "ws://127.0.0.1:9";  // only used when the REST answer names no address
        s.timers = timers;
        s.random_unit = [] { return 0.5; };
        s.reconnect_base_delay = 0.5;
        s.reconnect_max_delay = 8.0;
        s.log = [this](discord::log_level, const std::string& line) { log_lines.push_back(line); };
        return s;
    }

    void make_client() { make_client(settings()); }
    void make_client(discord::client_settings s) {
        bot = std::make_unique<discord::client>(std::move(s));
        bot->on_ready([this](const discord::ready_info& info) { readies.push_back(info); });
    }

    // Starts the client and waits for the first ready.
    void connect() {
        if (!bot) make_client();
        bot->start(test_token);
        ASSERT_TRUE(wait_until([&] { return !readies.empty(); }));
    }

    // Delivers an interaction over the current gateway connection.
    void deliver_interaction(const nlohmann::json& data) { server.dispatch(server.last(), "INTERACTION_CREATE", data); }

    bool logged(const std::string& part) const {
        for (const auto& line : log_lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

}  // namespace fake
