#pragma once
// The first command group: /pause, /start, /info and /colour_checks, with the loops /start
// begins: the log forwarder and the two queue embeds. Everything here runs on the client's
// loop; the scheduler runs on a worker thread of its own.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "discord/client.hpp"

namespace source::discord_commands::commands {

inline constexpr double START_GRACE = 5.0;      // after the answer, before the scheduler's start
inline constexpr double START_POLL = 1.0;       // how often /start looks whether the scheduler runs
inline constexpr double FORWARD_PERIOD = 5.0;   // between two log forwarder passes
inline constexpr double EMBED_PERIOD = 30.0;    // between two queue embed refreshes

class discord_commands final : public discord::command_group,
                               public std::enable_shared_from_this<discord_commands> {
public:
    explicit discord_commands(discord::client& bot);
    std::vector<discord::slash_command> slash_commands() override;

    // The log forwarder: stops the running one, then posts what the log gains, every 5 s.
    void send_new_logs();
    // The embed loop of one queue ("active_queue" or "waiting_queue"): stops the running one
    // of that queue, then clears the bot's own messages of its channel and posts the embed,
    // every 30 s.
    void embed_send(const std::string& queue_type);
    void reset(discord::interaction& interaction, std::int64_t time);  // /pause
    void start(discord::interaction& interaction);                      // /start
    // "0.5 hours", "1.04 days": the time since `inital` (seconds since the epoch).
    std::string get_time_diffrence(double inital) const;
    void info(discord::interaction& interaction);           // /info
    void colour_checks(discord::interaction& interaction);  // /colour_checks

    discord::client& bot;
    double start_time = 0;  // of the latest /start; 0: not started yet

    // True while the loop runs; the /starts whose grace has begun and not ended (tests).
    bool forwarder_running() const;
    int starts_in_grace() const { return starts_in_grace_; }
    bool embed_loop_running(const std::string& queue_type) const;

private:
    struct loop_state;
    struct forwarder_state;
    struct embed_state;

    void after_notice(const std::shared_ptr<discord::interaction>& interaction);
    void start_scheduler();
    void poll_started(const std::shared_ptr<bool>& bridge_ended);
    void start_embeds();
    void forward_pass(const std::shared_ptr<forwarder_state>& state);
    void next_forward_pass(const std::shared_ptr<forwarder_state>& state);
    void refresh_embed(const std::shared_ptr<embed_state>& state);
    void next_refresh(const std::shared_ptr<embed_state>& state);
    void stop(const std::shared_ptr<loop_state>& state);
    // A loop's failure is reported once until one of its passes goes through again.
    void loop_failed(loop_state& state, const std::string& what, const std::string& error);

    std::shared_ptr<forwarder_state> forwarder_;
    std::map<std::string, std::shared_ptr<embed_state>> embeds_;
    int starts_in_grace_ = 0;
};

// Adds the group to the client.
void setup(discord::client& bot);

}  // namespace source::discord_commands::commands
