#pragma once
// The bot client: one object that connects, knows its channels, carries the command tree,
// dispatches interactions to their handlers, sends and purges messages, and offers the event
// loop's services (scheduling, timed callbacks, blocking calls on a worker thread).
// Every handler the client calls runs under a guard: a failure is reported on the log sink
// (standard error by default) and the client stays connected.
// All calls are made on the loop's thread, except schedule(), which any thread may use.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "discord/channel_cache.hpp"
#include "discord/commands.hpp"
#include "discord/errors.hpp"
#include "discord/event_loop.hpp"
#include "discord/gateway.hpp"
#include "discord/interactions.hpp"
#include "discord/messages.hpp"
#include "discord/rest.hpp"
#include "discord/types.hpp"

namespace discord {

struct client_settings {
    std::string api_base = default_api_base;
    std::string gateway_base = default_gateway_base;
    std::uint64_t intents = default_intents;
    double reconnect_base_delay = 1.0;
    double reconnect_max_delay = 60.0;
    double guild_wait = 2.0;  // how long a ready waits for the guilds READY announced
    int max_rate_limit_retries = 5;
    std::shared_ptr<timer_service> timers;  // empty: Qt timers on the creating thread's loop
    std::function<double()> random_unit;    // empty: a real random source in [0, 1)
    log_sink log;                           // empty: standard error; the token is hidden either way
};

struct ready_info {
    user bot_user;
    snowflake application_id = 0;
    std::string session_id;
};

class client {
public:
    explicit client(client_settings settings = {});
    ~client();
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    // Commands. Groups and commands are added before the tree is published.
    void add_group(std::shared_ptr<command_group> group);
    void add_command(slash_command command);
    const command_tree& commands() const;
    // One bulk overwrite of the application's global commands.
    void publish_commands(reply_handler done = {});

    // Connection. The ready handler runs at each READY (a new session), not at a resume.
    void on_ready(std::function<void(const ready_info&)> handler);
    // Runs once when the client stops: with an empty text after close(), else with the reason.
    void on_stopped(std::function<void(const std::string& error)> handler);
    void start(const std::string& token);
    // start(), then runs an event loop until the client stops. Throws fatal_error with the
    // reason when Discord ends the run.
    void run(const std::string& token);
    void close();
    bool session_live() const;
    std::optional<user> bot_user() const;

    // Channels among those the client knows; no request.
    std::optional<channel> get_channel(snowflake id) const;

    // Messages.
    void send_message(snowflake channel_id, const outgoing_message& message, reply_handler done = {});
    void channel_messages(snowflake channel_id, int limit,
                          std::function<void(const reply&, const std::vector<message_info>&)> done);
    void delete_message(snowflake channel_id, snowflake message_id, reply_handler done = {});
    void bulk_delete_messages(snowflake channel_id, const std::vector<snowflake>& ids, reply_handler done = {});
    // Deletes the channel's most recent messages (up to limit, 100 at most): whoever posted
    // them, or with `author` only that account's among them.
    void purge_channel(snowflake channel_id, std::function<void(const purge_result&)> done = {}, int limit = 100,
                       std::optional<snowflake> author = std::nullopt);

    // Event loop. schedule() may be called from any thread; the call runs on the loop.
    void schedule(std::function<void()> call);
    timer_id call_after(double seconds, std::function<void()> callback);
    void cancel_timer(timer_id id);
    double now() const;
    // Runs call on a worker thread; done gets its outcome on the loop. Without done, a failure
    // is reported like a failed handler.
    template <class F>
    void run_blocking(F call, std::function<void(const outcome<std::invoke_result_t<F>>&)> done = {});

    // Reports a failure the way failed handlers are reported.
    void report_error(const std::string& what, const std::string& message);

private:
    void start_blocking(std::function<void()> work, std::function<void()> deliver);

    struct impl;
    std::shared_ptr<impl> impl_;
};

template <class F>
void client::run_blocking(F call, std::function<void(const outcome<std::invoke_result_t<F>>&)> done) {
    using result_type = std::invoke_result_t<F>;
    auto result = std::make_shared<outcome<result_type>>();
    start_blocking(
        [call = std::move(call), result]() mutable {
            try {
                if constexpr (std::is_void_v<result_type>) {
                    call();
                } else {
                    result->value.emplace(call());
                }
            } catch (...) {
                result->error = std::current_exception();
            }
        },
        [done = std::move(done), result] {
            if (done) {
                done(*result);
            } else {
                result->get();
            }
        });
}

}  // namespace discord
