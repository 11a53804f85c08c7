/*
 * Runs the slash commands and their loops as chains of callbacks on the client's loop. /start
 * posts a notice, restarts the log forwarder, answers, waits out the grace, starts the scheduler
 * and polls until it runs, then starts both embeds. A loop sets the timer for its next pass only
 * when the current one is finished, including Discord's reply, so passes of one loop do not
 * overlap. The group and the pending callbacks share a loop's state; a restart marks the old state
 * stopped, and callbacks still holding it return without acting.
 */
#include "source/discord_commands/commands.hpp"

#include <stdexcept>
#include <utility>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "platform/clock.hpp"
#include "platform/error_text.hpp"
#include "source/discord_commands/channel_ids.hpp"
#include "source/discord_commands/discord_seams.hpp"
#include "source/discord_commands/log_forwarding.hpp"
#include "source/dudez_bot/stations.hpp"
#include "source/logs/botoptions.hpp"
#include "source/logs/discordbot.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/colour_checks/console_output.hpp"
#include "source/utility/colour_checks/output_oranage_tp_pixel.hpp"

namespace source::discord_commands::commands {
namespace {

namespace seams = source::discord_commands::discord_seams;
namespace dudezlogs = source::logs::dudezlogs;

discord::outgoing_message text(std::string content, bool ephemeral = false) {
    discord::outgoing_message message;
    message.content = std::move(content);
    message.ephemeral = ephemeral;
    return message;
}

// A continuation that runs only while the group is alive, and reports what it throws the way
// the client reports a failed command.
template <class F>
auto while_alive(const std::weak_ptr<discord_commands>& weak, std::string what, F call) {
    // The weak pointer keeps a pending callback from prolonging the group's life, and the lock
    // holds the group for the length of the call. Exceptions end here because the callback may run
    // long after the command that made it has returned.
    return [weak, what = std::move(what), call = std::move(call)](auto&&... args) {
        auto self = weak.lock();
        if (!self) return;
        try {
            call(*self, std::forward<decltype(args)>(args)...);
        } catch (const std::exception& failure) {
            self->bot.report_error(what, platform::exception_text(failure));
        } catch (...) {
            self->bot.report_error(what, "an unknown error");
        }
    };
}

}  // namespace

// What a loop's passes and pending callbacks share. `stopped` is final for a state, since a
// restart makes a new one; `timer` is 0 while no timer is pending.
struct discord_commands::loop_state {
    bool stopped = false;
    bool failing = false;
    discord::timer_id timer = 0;
    discord::snowflake channel_id = 0;
    bool channel_known = false;
};

struct discord_commands::forwarder_state : loop_state {
    std::uint64_t last_position = 0;
    // Read after last_position and not yet accepted by the channel; held.end is where the
    // next pass reads from, so a channel refusing posts costs each pass only the new bytes.
    log_forwarding::new_logs held;
};

struct discord_commands::embed_state : loop_state {
    std::string queue_type;
};

discord_commands::discord_commands(discord::client& client) : bot(client) {}

std::vector<discord::slash_command> discord_commands::slash_commands() {
    std::weak_ptr<discord_commands> weak = weak_from_this();
    // A handler's exceptions are not caught here, unlike in while_alive: they go on to whoever
    // called the handler.
    auto handler = [weak](void (discord_commands::*method)(discord::interaction&)) {
        return [weak, method](discord::interaction& event) {
            if (auto self = weak.lock()) ((*self).*method)(event);
        };
    };
    std::vector<discord::slash_command> list;
    list.push_back({"pause",
                    "sends the bot back to render bed for X amount of seconds",
                    {discord::command_option("time", discord::option_type::integer)},
                    [weak](discord::interaction& event) {
                        if (auto self = weak.lock()) self->reset(event, event.integer_option("time"));
                    }});
    list.push_back({"start", "", {}, handler(&discord_commands::start)});
    list.push_back({"info", "sends analytics for the bot", {}, handler(&discord_commands::info)});
    list.push_back({"colour_checks", "outputs pixel values ", {}, handler(&discord_commands::colour_checks)});
    return list;
}

// --- /start ---

void discord_commands::start(discord::interaction& interaction) {
    start_time = platform::time_now();
    const auto channel_id =
        channel_ids::to_channel_id(settings::current().log_channel_dudez, "log_channel_dudez");
    // The callbacks may run after this method has returned, when the reference is no longer valid,
    // so they share a copy of the interaction.
    auto answer = std::make_shared<discord::interaction>(interaction);
    // An unknown channel only skips the notice. The start goes on, and the forwarder reports the
    // channel itself once it has log text to post.
    if (!bot.get_channel(channel_id)) {
        after_notice(answer);
        return;
    }
    bot.send_message(channel_id, text("bot starting up now"),
                     while_alive(weak_from_this(), "the command /start",
                                 [answer](discord_commands& self, const discord::reply& sent) {
                                     // Thrown inside while_alive, so it becomes a report for
                                     // /start and the chain ends: the log and the running
                                     // forwarder stay as they were, and no scheduler is started.
                                     if (!sent.ok()) throw std::runtime_error(sent.error);
                                     self.after_notice(answer);
                                 }));
}

void discord_commands::after_notice(const std::shared_ptr<discord::interaction>& interaction) {
    // The log is emptied ahead of the new forwarder's first pass, so that pass does not post lines
    // left from an earlier run.
    dudezlogs::empty_log_file();
    send_new_logs();
    interaction->respond(text("starting up bot now you have 5 seconds before start"),
                         while_alive(weak_from_this(), "the command /start",
                                     [](discord_commands& self, const discord::reply& sent) {
                                         if (!sent.ok()) throw std::runtime_error(sent.error);
                                         // A wait that lets the loop answer meanwhile: Discord
                                         // takes no answer later than 3 s.
                                         ++self.starts_in_grace_;
                                         self.bot.call_after(START_GRACE,
                                                             while_alive(self.weak_from_this(), "the command /start",
                                                                         [](discord_commands& me) {
                                                                             // Pairs with the increment made before the timer. It
                                                                             // comes before the scheduler's start, so an
                                                                             // exception there cannot leave the count too high.
                                                                             --me.starts_in_grace_;
                                                                             me.start_scheduler();
                                                                         }));
                                     }));
}

void discord_commands::start_scheduler() {
    // Shared because the bridge's callback and the later polls outlive this method. Each start has
    // a flag of its own, so the end of an earlier bridge cannot end this start's polling. It is a
    // plain bool, so the callback has to run on the client's loop.
    auto bridge_ended = std::make_shared<bool>(false);
    logs::botoptions::task_manager_start(bot, [bridge_ended] { *bridge_ended = true; });
    poll_started(bridge_ended);
}

// Ends when the scheduler runs (the embeds start) or when this start's bridge has ended
// without it: a refused or failed start starts no embeds.
void discord_commands::poll_started(const std::shared_ptr<bool>& bridge_ended) {
    // The scheduler is asked before the flag is read, so a running scheduler gets its embeds even
    // when the bridge has already ended.
    if (seams::scheduler_started()) {
        start_embeds();
        return;
    }
    if (*bridge_ended) return;
    bot.call_after(START_POLL, while_alive(weak_from_this(), "the command /start",
                                           [bridge_ended](discord_commands& self) { self.poll_started(bridge_ended); }));
}

void discord_commands::start_embeds() {
    embed_send("active_queue");
    embed_send("waiting_queue");
}

// --- loops ---

void discord_commands::stop(const std::shared_ptr<loop_state>& state) {
    if (!state) return;
    // Cancelling the timer is not enough: the loop may be waiting for a reply from Discord
    // instead, with no timer set. The callback of that reply sees the flag and ends the loop.
    state->stopped = true;
    if (state->timer != 0) bot.cancel_timer(state->timer);
    state->timer = 0;
}

void discord_commands::loop_failed(loop_state& state, const std::string& what, const std::string& error) {
    // The flag is cleared only where a post succeeds. A forwarder pass that reads the log but
    // finds nothing new leaves it set, so a later failure is still counted as part of the same
    // trouble.
    if (state.failing) return;
    state.failing = true;
    bot.report_error(what, error);
}

bool discord_commands::forwarder_running() const { return forwarder_ && !forwarder_->stopped; }

bool discord_commands::embed_loop_running(const std::string& queue_type) const {
    const auto found = embeds_.find(queue_type);
    // A stopped state stays in the map, so finding the entry does not prove that the loop runs.
    return found != embeds_.end() && found->second && !found->second->stopped;
}

// --- the log forwarder ---

void discord_commands::send_new_logs() {
    // The former loop is stopped first, or two loops would post the same log. Its state lives on
    // until the last callback holding it is gone.
    stop(forwarder_);
    auto state = std::make_shared<forwarder_state>();
    forwarder_ = state;
    try {
        state->channel_id = channel_ids::to_channel_id(settings::current().log_channel_dudez, "log_channel_dudez");
    } catch (const std::exception& failure) {
        // forwarder_ already points to this state, so it must be marked stopped, or
        // forwarder_running() would report a loop that has no pass scheduled.
        stop(state);
        bot.report_error("the log forwarder", failure.what());
        return;
    }
    // Looked up once for each start of the loop: a channel the bot learns of later is noticed only
    // after a restart.
    state->channel_known = bot.get_channel(state->channel_id).has_value();
    bot.schedule(while_alive(weak_from_this(), "the log forwarder",
                             [state](discord_commands& self) { self.forward_pass(state); }));
}

void discord_commands::forward_pass(const std::shared_ptr<forwarder_state>& state) {
    if (state->stopped) return;
    try {
        // Reading goes on from held.end whether or not the earlier text was accepted. If the held
        // text ends at 500 and the log has grown to 620, only the bytes from 500 on are read, and
        // they join what is held.
        log_forwarding::hold(state->held, log_forwarding::read_new_logs(dudezlogs::LOG_FILE, state->held.end));
    } catch (const std::exception& failure) {
        loop_failed(*state, "reading the log for the log channel", platform::exception_text(failure));
        // A failed read ends this pass but not the loop; held.end is unchanged unless the new text
        // was taken in, so the next pass tries the same place again.
        next_forward_pass(state);
        return;
    }
    const log_forwarding::new_logs& logs = state->held;
    // A pass without text posts nothing but must still set the timer, or the loop would end here.
    if (logs.characters == 0) {
        next_forward_pass(state);
        return;
    }
    // Tested only when there is text to post, so a quiet log brings no report about the channel.
    if (!state->channel_known) {
        stop(state);
        bot.report_error("the log forwarder", "the bot knows no channel " + std::to_string(state->channel_id) +
                                                  " (log_channel_dudez): the log is not forwarded");
        return;
    }
    // No timer is set until the reply comes, so `held` does not change while the post is under way
    // and the reply still speaks for its contents.
    bot.send_message(state->channel_id, text(log_forwarding::message_for(logs)),
                     while_alive(weak_from_this(), "the log forwarder",
                                 [state, end = logs.end](discord_commands& self, const discord::reply& sent) {
                                     if (state->stopped) return;
                                     if (sent.ok()) {
                                         state->last_position = end;
                                         // The text is dropped but its end is kept, because the
                                         // next read starts there; a plain reset would lose the
                                         // place in the log.
                                         state->held = {.text = {}, .characters = 0, .end = end};
                                         state->failing = false;
                                     } else {
                                         // The position stays: the held text goes again next
                                         // pass, with what was added meanwhile.
                                         self.loop_failed(*state, "posting new logs", sent.error);
                                     }
                                     self.next_forward_pass(state);
                                 }));
}

void discord_commands::next_forward_pass(const std::shared_ptr<forwarder_state>& state) {
    // A stopped state must not get a new timer: stop() has already run, and nothing would cancel
    // it.
    if (state->stopped) return;
    state->timer = bot.call_after(FORWARD_PERIOD, while_alive(weak_from_this(), "the log forwarder",
                                                              [state](discord_commands& self) {
                                                                  // The timer has fired, so its id is cleared before
                                                                  // the pass; a stop() from here on must not cancel an
                                                                  // id that is no longer pending.
                                                                  state->timer = 0;
                                                                  self.forward_pass(state);
                                                              }));
}

// --- the queue embeds ---

void discord_commands::embed_send(const std::string& queue_type) {
    // Each queue has its own entry, so restarting one embed leaves the other's loop alone.
    if (auto running = embeds_.find(queue_type); running != embeds_.end()) stop(running->second);
    auto state = std::make_shared<embed_state>();
    state->queue_type = queue_type;
    embeds_[queue_type] = state;
    // Any name other than "active_queue" takes the waiting queue's channel here.
    const bool active = queue_type == "active_queue";
    const auto& s = settings::current();
    try {
        state->channel_id = active ? channel_ids::to_channel_id(s.log_active_queue, "log_active_queue")
                                   : channel_ids::to_channel_id(s.log_wait_queue, "log_wait_queue");
    } catch (const std::exception& failure) {
        stop(state);
        bot.report_error("the " + queue_type + " embed", failure.what());
        return;
    }
    state->channel_known = bot.get_channel(state->channel_id).has_value();
    bot.schedule(while_alive(weak_from_this(), "the " + queue_type + " embed",
                             [state](discord_commands& self) { self.refresh_embed(state); }));
}

void discord_commands::refresh_embed(const std::shared_ptr<embed_state>& state) {
    if (state->stopped) return;
    const std::string what = "the " + state->queue_type + " embed";
    discord::outgoing_message message;
    // An exception while building leaves the former embed standing in the channel, as nothing has
    // been deleted yet.
    message.embeds.push_back(logs::discordbot::embed_create(state->queue_type));  // built before the clearing
    if (!state->channel_known) {
        stop(state);
        bot.report_error(what, "the bot knows no channel " + std::to_string(state->channel_id) +
                                   ": the queue is not shown");
        return;
    }
    const auto me = bot.bot_user();
    // The account's id is the filter of the purge below. Without it the pass is put off rather
    // than clearing the channel unfiltered.
    if (!me) {
        loop_failed(*state, what, "the bot's own account is not known yet");
        next_refresh(state);
        return;
    }
    // Only the bot's own messages go: a mistyped channel id must not wipe a chat channel.
    bot.purge_channel(
        state->channel_id,
        while_alive(weak_from_this(), what,
                    [state, message, what](discord_commands& self, const discord::purge_result& cleared) {
                        // A restart may have come while the clearing ran; posting now would put
                        // this loop's embed beside the new loop's.
                        if (state->stopped) return;
                        // Nothing is posted after a failed clearing, or another embed would pile
                        // up at each pass.
                        if (!cleared.ok()) {
                            self.loop_failed(*state, "clearing the channel of " + what, cleared.error);
                            self.next_refresh(state);
                            return;
                        }
                        self.bot.send_message(
                            state->channel_id, message,
                            while_alive(self.weak_from_this(), what,
                                        [state, what](discord_commands& me, const discord::reply& sent) {
                                            if (state->stopped) return;
                                            if (sent.ok()) {
                                                // Cleared only after both the clearing and the post
                                                // went through. A channel that can be cleared but
                                                // not posted to therefore gives one report, not one
                                                // at each pass.
                                                state->failing = false;
                                            } else {
                                                me.loop_failed(*state, "posting " + what, sent.error);
                                            }
                                            // Set after success and failure alike. The period
                                            // counts from the reply, so refreshes lie 30 s apart
                                            // plus the time the requests take.
                                            me.next_refresh(state);
                                        }));
                    }),
        100, me->id);
}

void discord_commands::next_refresh(const std::shared_ptr<embed_state>& state) {
    if (state->stopped) return;
    state->timer = bot.call_after(EMBED_PERIOD, while_alive(weak_from_this(), "the " + state->queue_type + " embed",
                                                            [state](discord_commands& self) {
                                                                state->timer = 0;
                                                                self.refresh_embed(state);
                                                            }));
}

// --- /pause, /info, /colour_checks ---

void discord_commands::reset(discord::interaction& interaction, std::int64_t time) {
    auto* scheduler = seams::scheduler();
    // Checked before the time, so a negative time given while there is no scheduler gets this
    // error and not the answer about seconds.
    if (scheduler == nullptr) throw std::runtime_error("the scheduler has not started yet: /start it first");
    if (time < 0) {
        // A negative wait would leave the character lying in the tek pod.
        interaction.respond(text("pause time must be 0 or more seconds", true));
        return;
    }
    // Zero passes the check and queues a pause of 0 seconds. The task is handed to the scheduler,
    // so the answer does not wait for the pause to end.
    scheduler->add_task(std::make_shared<dudez_bot::stations::pause>(static_cast<double>(time)));
    interaction.respond(
        text("pause task added will now pause for " + std::to_string(time) + " seconds once the next task finishes"));
}

std::string discord_commands::get_time_diffrence(double inital) const {
    const double elapsed = platform::time_now() - inital;
    const double days = elapsed / 86400;
    const double hours = elapsed / 3600;
    // The unit is chosen by the unrounded value. 90000 s are 1.0416 days and show as 1.04 days;
    // 1800 s show as 0.5 hours; 86399 s are just under a day, so they show as hours, rounded up to
    // 24.
    if (days >= 1) return common::float_text(common::round_half_even(days, 2)) + " days";
    return common::float_text(common::round_half_even(hours, 2)) + " hours";
}

void discord_commands::info(discord::interaction& interaction) {
    // start_time is set at the head of /start, so this tells whether the command was given, not
    // whether the scheduler runs.
    if (start_time == 0) {
        interaction.respond(text("bot hasnt started up yet"));
        return;
    }
    const std::string elapsed = get_time_diffrence(start_time);
    const std::int64_t resets = seams::reset_count();
    interaction.respond(text("time since start: " + elapsed + " resets : " + std::to_string(resets)));
}

void discord_commands::colour_checks(discord::interaction& interaction) {
    namespace colour = source::utility::colour_checks;
    // Both readings are taken before the answer is built, so an exception from either one leaves
    // no half-filled answer.
    const double mean = colour::console_output::output_mean_colour();
    const auto pixel = colour::output_oranage_tp_pixel::get_orange_pixel();
    interaction.respond(text("console mean output " + common::float_text(mean) + " orange pixel " +
                             colour::output_oranage_tp_pixel::triple_text(pixel)));
}

// The group must be owned by a shared_ptr: without one weak_from_this() is empty, and the handlers
// and callbacks would return without doing anything.
void setup(discord::client& bot) { bot.add_group(std::make_shared<discord_commands>(bot)); }

}  // namespace source::discord_commands::commands
