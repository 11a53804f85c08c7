#pragma once
// The engine's Discord side against the fake Discord: a client on virtual timers, the first
// command group in it, known channels, and a stand-in scheduler entry on the worker thread.
#include "source/ASA/player/player_inventory.hpp"
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include "discord/client.hpp"
#include "engine_test_support.hpp"
#include "fake_discord.hpp"
#include "source/discord_commands/commands.hpp"
#include "source/discord_commands/discord_seams.hpp"

namespace engine_test {

inline const std::string DISCORD_TOKEN = "MTEx.engine-test-token.Zq9XsecretPart";
inline constexpr const char* LOG_CHANNEL = "501";
inline constexpr const char* ACTIVE_CHANNEL = "502";
inline constexpr const char* WAITING_CHANNEL = "503";
inline constexpr const char* BOT_ID = "111";  // the fake Discord's bot account

// One Qt application for the whole test program, made on first use.
inline void ensure_qt_application() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "engine_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Plays task_manager::main(): the first call "runs" until released, later calls are refused
// with the scheduler's warning; a failing entry throws before it runs.
class stand_in_scheduler : public std::enable_shared_from_this<stand_in_scheduler> {
public:
    void entry() {
        ++active_;
        ++calls_;
        struct leave {
            std::atomic<int>& count;
            ~leave() { --count; }
        } done{active_};
        {
            std::lock_guard lock(mutex_);
            if (claimed_) {
                logs::logger.warning("scheduler already running, ignoring duplicate start request");
                return;
            }
            if (failure_) throw std::runtime_error(*failure_);
            claimed_ = true;
        }
        started_ = true;
        std::unique_lock lock(mutex_);
        released_cv_.wait(lock, [this] { return released_; });
    }
    void fail_with(std::optional<std::string> message) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(message);
    }
    // Ends the running call and waits until no call is left on a worker thread.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
        while (active_.load() != 0) std::this_thread::yield();
    }
    bool started() const { return started_.load(); }
    int calls() const { return calls_.load(); }
    int active() const { return active_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool claimed_ = false;
    bool released_ = false;
    std::optional<std::string> failure_;
    std::atomic<bool> started_{false};
    std::atomic<int> calls_{0};
    std::atomic<int> active_{0};
};

class discord_test : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        source::settings::install(settings_with({{"log_channel_dudez", LOG_CHANNEL},
                                                 {"log_active_queue", ACTIVE_CHANNEL},
                                                 {"log_wait_queue", WAITING_CHANNEL},
                                                 {"discord_api_key", DISCORD_TOKEN}}));
        namespace seams = source::discord_commands::discord_seams;
        seams::set_scheduler_entry([s = scheduler_stand_in] { s->entry(); });
        seams::set_scheduler_started([s = scheduler_stand_in] { return s->started(); });
        seams::set_scheduler([this] { return scheduler_object.get(); });
        seams::set_reset_count({});
        source::ASA::player::player_inventory::resets = 0;
    }

    void TearDown() override {
        scheduler_stand_in->release();
        bot.reset();
        namespace seams = source::discord_commands::discord_seams;
        seams::set_scheduler_entry({});
        seams::set_scheduler_started({});
        seams::set_scheduler({});
        seams::set_reset_count({});
        engine_test::TearDown();
    }

    discord::client_settings client_settings() {
        discord::client_settings s;
        s.api_base = server.api_base();
        s.gateway_base = "ws://127.0.0.1:9";
        s.timers = timers;
        s.random_unit = [] { return 0.5; };
        s.log = [this](discord::log_level, const std::string& line) { client_lines.push_back(line); };
        return s;
    }

    // A client with the first command group, connected, knowing the three channels.
    void connect_with_commands(const std::vector<std::string>& known = {LOG_CHANNEL, ACTIVE_CHANNEL, WAITING_CHANNEL}) {
        connect_with_groups([this](discord::client& client) {
            auto group = std::make_shared<source::discord_commands::commands::discord_commands>(client);
            commands = group.get();
            client.add_group(group);
        }, known);
    }

    // A client with the groups that `add` gives it, connected, knowing the channels.
    void connect_with_groups(const std::function<void(discord::client&)>& add,
                             const std::vector<std::string>& known = {}) {
        // No heartbeat falls due while a test moves the clock by minutes without the loop
        // running (it would find no acknowledgement and reconnect).
        server.hello_interval_ms = 24 * 3600 * 1000;
        bot = std::make_unique<discord::client>(client_settings());
        add(*bot);
        bool ready = false;
        bot->on_ready([&ready](const discord::ready_info&) { ready = true; });
        bot->start(DISCORD_TOKEN);
        ASSERT_TRUE(fake::wait_until([&] { return ready; }));
        make_known(known);
    }

    void make_known(const std::vector<std::string>& ids) {
        if (ids.empty()) return;
        nlohmann::json channels = nlohmann::json::array();
        for (const auto& id : ids) channels.push_back({{"id", id}, {"type", 0}, {"name", "channel-" + id}});
        server.dispatch(server.last(), "GUILD_CREATE", {{"id", "300"}, {"channels", channels}});
        ASSERT_TRUE(fake::wait_until([&] { return bot->get_channel(std::stoull(ids.back())).has_value(); }));
    }

    // Sends the command; a fresh interaction id each time.
    // A selection of the menu with that component id.
    std::string select(const std::string& custom_id, const std::string& value) {
        const std::string id = std::to_string(4100 + ++interaction_count);
        server.dispatch(server.last(), "INTERACTION_CREATE",
                        {{"id", id},
                         {"type", 3},
                         {"application_id", "999"},
                         {"token", "token-" + id},
                         {"channel_id", "500"},
                         {"guild_id", "300"},
                         {"member", {{"user", {{"id", "42"}, {"username", "farmer"}, {"discriminator", "0"}}}}},
                         {"data", {{"custom_id", custom_id}, {"component_type", 3}, {"values", {value}}}}});
        return id;
    }

    std::string command(const std::string& name, const nlohmann::json& options = nlohmann::json::array()) {
        const std::string id = std::to_string(4100 + ++interaction_count);
        server.dispatch(server.last(), "INTERACTION_CREATE", fake::command_interaction(name, options, id, "token-" + id));
        return id;
    }

    // The answer to the interaction, once it came; nullopt when none came in time.
    std::optional<nlohmann::json> answer_to(const std::string& id, int timeout_ms = 5000) {
        std::optional<nlohmann::json> found;
        fake::wait_until(
            [&] {
                const auto answers = server.requests_to("POST", "/interactions/" + id + "/");
                if (answers.empty()) return false;
                found = answers.front().json();
                return true;
            },
            timeout_ms);
        return found;
    }
    std::string answer_text(const std::string& id) {
        const auto body = answer_to(id);
        if (!body) return "(no answer)";
        return body->value("data", nlohmann::json::object()).value("content", std::string("(no content)"));
    }
    bool answered(const std::string& id) const { return !server.requests_to("POST", "/interactions/" + id + "/").empty(); }

    // The texts posted to a channel, in order.
    std::vector<std::string> posted_texts(const std::string& channel) const {
        std::vector<std::string> texts;
        for (const auto& request : server.requests_to("POST", "/channels/" + std::string(channel) + "/messages")) {
            if (request.path.find("bulk-delete") != std::string::npos) continue;
            texts.push_back(request.json().value("content", std::string()));
        }
        return texts;
    }
    std::vector<nlohmann::json> posted_embeds(const std::string& channel) const {
        std::vector<nlohmann::json> embeds;
        for (const auto& request : server.requests_to("POST", "/channels/" + std::string(channel) + "/messages")) {
            if (request.path.find("bulk-delete") != std::string::npos) continue;
            const auto body = request.json();
            if (body.contains("embeds") && !body["embeds"].empty()) embeds.push_back(body["embeds"][0]);
        }
        return embeds;
    }

    // Index of the first request that matches, or npos.
    std::size_t request_position(const std::string& method, const std::string& path_start) const {
        for (std::size_t i = 0; i < server.requests.size(); ++i) {
            const auto& r = server.requests[i];
            if (r.method == method && r.path.rfind(path_start, 0) == 0) return i;
        }
        return std::string::npos;
    }

    bool client_logged(const std::string& part) const {
        for (const auto& line : client_lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Moves the client's timers on, letting the loop deliver what falls due.
    void advance(double seconds) {
        timers->advance(seconds);
        fake::spin(20);
    }

    struct qt_first {
        qt_first() { ensure_qt_application(); }
    } qt_;  // before the server, whose sockets need the application
    fake::discord_server server;
    std::shared_ptr<discord::manual_timers> timers = std::make_shared<discord::manual_timers>();
    std::vector<std::string> client_lines;
    std::unique_ptr<discord::client> bot;
    source::discord_commands::commands::discord_commands* commands = nullptr;
    std::shared_ptr<stand_in_scheduler> scheduler_stand_in = std::make_shared<stand_in_scheduler>();
    std::unique_ptr<source::task_manager::task_scheduler> scheduler_object;
    int interaction_count = 0;
};

}  // namespace engine_test
