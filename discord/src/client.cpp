/*
 * Joins the REST client, the gateway, the command tree, the menus and the channel cache on one
 * event loop. The public methods forward to a shared impl: start builds the REST client and then
 * the gateway, whose events come back through on_dispatch to the cache, the ready handler, the
 * command handlers and the menus. Work from other threads enters through post, which queues it on
 * the loop. Queued calls hold the impl weakly, so they lapse when the client goes. User handlers
 * run inside guarded, which turns an exception into a log line.
 */
#include "discord/client.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include "platform/clock.hpp"

namespace discord {

namespace {

// Hands calls to the loop's thread from any thread, until the client goes.
struct loop_anchor {
    std::mutex lock;
    QObject* context = nullptr;

    // The lock is held across invokeMethod, so the context cannot be destroyed between the null
    // check and the queueing. The queued connection means the call runs later on the loop and not
    // under this lock. After close, calls are dropped silently.
    void post(std::function<void()> call) {
        std::lock_guard guard(lock);
        if (context) QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    }
    void close() {
        std::lock_guard guard(lock);
        context = nullptr;
    }
};

// Progress of one purge, shared by the callbacks of its successive requests. The two indexes point
// at the next batch and the next single id to send.
struct purge_state {
    snowflake channel_id = 0;
    purge_plan plan;
    std::size_t next_batch = 0;
    std::size_t next_single = 0;
    purge_result result;
    std::function<void(const purge_result&)> done;
};

// A single delete answered with this code counts neither as deleted nor as a failure.
constexpr int unknown_message_code = 10008;

}  // namespace

struct client::impl : interaction_services, std::enable_shared_from_this<impl> {
    client_settings settings;
    std::shared_ptr<timer_service> clock;
    // Queued calls run on the thread this object belongs to, which is the one that constructs the
    // client, so that thread has to run the Qt event loop.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    // Shared, because a background thread may still hold it after the client is gone.
    std::shared_ptr<loop_anchor> anchor = std::make_shared<loop_anchor>();
    timer_set timers;
    select_menu_registry menus;
    std::string token;
    std::unique_ptr<rest_client> rest;
    // Declared after rest, so it is destroyed first, while the REST client it was given by
    // reference still exists.
    std::unique_ptr<gateway> connection;

    command_tree tree;
    std::vector<std::shared_ptr<command_group>> groups;
    channel_cache channels;
    std::function<void(const ready_info&)> ready_handler;
    std::function<void(const std::string&)> stopped_handler;

    std::optional<user> me;
    snowflake application_id = 0;
    std::string session_id;
    // Guilds named by the last READY whose GUILD_CREATE has not come yet.
    std::set<snowflake> awaited_guilds;
    // Starts true so that a GUILD_CREATE before the first READY cannot set off the ready handler.
    bool ready_sent = true;
    timer_id guild_timer = 0;

    bool started = false;
    bool stopped = false;
    // Empty after a plain close; run throws only when there is a text here.
    std::string stop_reason;
    // Points at the local loop of run and is null whenever run is not waiting in it.
    QEventLoop* run_loop = nullptr;

    // The initialisers depend on the order of declaration: settings comes first because clock
    // reads it, and timers and menus then share that clock.
    explicit impl(client_settings s)
        : settings(std::move(s)),
          clock(settings.timers ? settings.timers : make_event_loop_timers()),
          timers(clock),
          menus(clock) {
        if (!settings.log) settings.log = standard_error_sink();
        anchor->context = context.get();
    }

    // The anchor has to close before the context goes, or another thread could post to a destroyed
    // object.
    ~impl() override {
        anchor->close();
        context.reset();  // drops calls still queued for it
    }

    void log(log_level level, const std::string& line) const {
        if (settings.log) settings.log(level, hide_secret(line, token));
    }

    log_sink sink() {
        return [this](log_level level, const std::string& line) { log(level, line); };
    }

    void report(const std::string& what, const std::string& message) { log(log_level::error, what + " failed: " + message); }

    // Handlers are called from the event loop, and Qt does not support exceptions passing through
    // it, so whatever a handler throws ends here as an error line.
    void guarded(const std::string& what, const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& failure) {
            report(what, failure.what());
        } catch (...) {
            report(what, "an unknown error");
        }
    }

    // The weak pointer keeps a waiting call from prolonging the client's life. Once the call runs,
    // the locked pointer keeps the impl alive until it returns, even if the handler drops the
    // client.
    void post(std::function<void()> call, std::string what) {
        std::weak_ptr<impl> weak = weak_from_this();
        anchor->post([weak, call = std::move(call), what = std::move(what)] {
            if (auto self = weak.lock()) self->guarded(what, call);
        });
    }

    // Delivers a failure in a later turn of the loop, so done does not run inside the caller's own
    // call, just as with a real request. The reply has status 0 and an error such as "POST
    // /channels/{channel_id}/messages: the client has not started". Capturing this is enough,
    // since post locks the impl before it runs the call.
    void fail_later(const std::string& what, const std::string& error, reply_handler done) {
        reply result;
        result.error = what + ": " + error;
        post(
            [this, result, done, what] {
                if (done) {
                    done(result);
                } else {
                    report(what, error_text(result));
                }
            },
            what);
    }

    static std::string error_text(const reply& result) { return result.error; }

    // interaction_services
    void send(const route& target, nlohmann::json body, reply_handler done) override {
        if (!rest) {
            fail_later(target.key(), "the client has not started", std::move(done));
            return;
        }
        rest->request(target, std::move(body), std::move(done));
    }

    std::vector<std::string> register_menus(const std::vector<select_menu>& list) override {
        std::vector<std::string> ids;
        // Two or more menus share a view, so using one restarts the timeout of the others; a
        // single menu gets view 0. The ids keep the order of the list, which message_payload
        // relies on to match them to their menus.
        const auto view = list.size() > 1 ? menus.new_view() : 0;
        for (const auto& menu : list) ids.push_back(menus.add(menu.on_select, menu.timeout, view));
        return ids;
    }

    void forget_menus(const std::vector<std::string>& ids) override {
        for (const auto& id : ids) menus.remove(id);
    }

    void report_failure(const std::string& what, const std::string& error) override { report(what, error); }

    // Connection
    void start(const std::string& secret) {
        if (started) throw std::logic_error("the client has already been started");
        started = true;
        token = secret;
        rest = std::make_unique<rest_client>(
            rest_settings{settings.api_base, settings.max_rate_limit_retries, 30.0}, token, clock, sink());
        gateway_settings options;
        options.gateway_base = settings.gateway_base;
        options.intents = settings.intents;
        options.reconnect_base_delay = settings.reconnect_base_delay;
        options.reconnect_max_delay = settings.reconnect_max_delay;
        options.random_unit = settings.random_unit;
        gateway_events events;
        events.dispatch = [this](const std::string& name, const nlohmann::json& data) { on_dispatch(name, data); };
        events.fatal = [this](const std::string& reason) { finish(reason); };
        connection = std::make_unique<gateway>(options, token, *rest, clock, sink(), events);
        connection->start();
    }

    // The first call wins. A fatal reason is not overwritten by the empty one of a later close,
    // and a stop handler that calls close returns here at once instead of recursing. The handler
    // runs before the loop is told to quit, so it is finished by the time run returns.
    void finish(const std::string& reason) {
        if (stopped) return;
        stopped = true;
        stop_reason = reason;
        timers.cancel(guild_timer);
        if (stopped_handler) guarded("the stop handler", [&] { stopped_handler(reason); });
        if (run_loop) run_loop->quit();
    }

    void close() {
        // The gateway closes first, so no event follows once the stop handler has run.
        if (connection) connection->close();
        finish("");
    }

    void on_dispatch(const std::string& name, const nlohmann::json& data) {
        // The cache is updated before any handler runs, so a ready handler can already look up the
        // channels of the guild that completed the wait.
        channels.apply(name, data);
        if (name == "READY") {
            on_ready_event(data);
        } else if (name == "GUILD_CREATE") {
            // If READY named guilds 5 and 7, the GUILD_CREATE for 5 leaves one waiting and the one
            // for 7 sends the ready. A guild joined later erases nothing, and ready_sent blocks a
            // second call.
            awaited_guilds.erase(parse_snowflake(data.value("id", nlohmann::json())));
            if (!ready_sent && awaited_guilds.empty()) send_ready();
        } else if (name == "RESUMED") {
            log(log_level::info, "gateway session resumed");
        } else if (name == "INTERACTION_CREATE") {
            on_interaction(data);
        }
    }

    // Runs for each READY, so a new session after a lost one calls the ready handler again, while
    // a RESUMED session does not. The identity is stored first because send_ready and
    // publish_commands read it.
    void on_ready_event(const nlohmann::json& data) {
        me = parse_user(data.value("user", nlohmann::json::object()));
        const auto application = data.value("application", nlohmann::json::object());
        application_id = parse_snowflake(application.value("id", nlohmann::json()));
        session_id = data.value("session_id", std::string());
        awaited_guilds.clear();
        if (auto list = data.find("guilds"); list != data.end() && list->is_array()) {
            for (const auto& guild : *list) {
                if (guild.is_object()) awaited_guilds.insert(parse_snowflake(guild.value("id", nlohmann::json())));
            }
        }
        ready_sent = false;
        // A timer left from an earlier READY would otherwise end the new wait too soon.
        timers.cancel(guild_timer);
        if (awaited_guilds.empty()) {
            send_ready();
        } else {
            // A guild that stays unavailable must not hold the ready back for good.
            guild_timer = timers.call_after(settings.guild_wait, [this] {
                guild_timer = 0;
                send_ready();
            });
        }
    }

    // Reached from the last awaited guild, from the timer or straight from a READY without guilds;
    // the flag lets only the first of them through. It is set even when no handler is registered,
    // so a handler added afterwards waits for the next READY.
    void send_ready() {
        if (ready_sent) return;
        ready_sent = true;
        timers.cancel(guild_timer);
        guild_timer = 0;
        if (!ready_handler || !me) return;
        const ready_info info{*me, application_id, session_id};
        // The copy keeps the function alive if the handler replaces itself through on_ready while
        // it runs.
        auto handler = ready_handler;
        guarded("the ready handler", [&] { handler(info); });
    }

    void on_interaction(const nlohmann::json& data) {
        // The event lives only for this call. A handler that answers later needs its own copy, not
        // the reference. The weak pointer makes an answer fail, not crash, once the client is
        // gone.
        interaction event(data, std::weak_ptr<interaction_services>(shared_from_this()));
        switch (event.type()) {
            case interaction_type::application_command: {
                const auto* command = tree.find(event.command_name());
                if (!command || !command->handler) {
                    log(log_level::warning, "no handler for the command /" + event.command_name());
                    return;
                }
                // Copied so that the running handler does not depend on its entry in the tree,
                // which it may change by adding commands.
                auto handler = command->handler;
                guarded("the command /" + event.command_name(), [&] { handler(event); });
                break;
            }
            case interaction_type::message_component:
                guarded("a menu selection", [&] {
                    if (!menus.dispatch(event)) log(log_level::info, "a selection on a menu that has timed out");
                });
                break;
            default:
                break;
        }
    }

    // Messages
    void purge_step(const std::shared_ptr<purge_state>& state) {
        auto& plan = state->plan;
        if (state->next_batch < plan.bulk_batches.size()) {
            const auto& batch = plan.bulk_batches[state->next_batch++];
            const auto count = static_cast<int>(batch.size());
            bulk_delete(state->channel_id, batch, [this, state, count](const reply& result) {
                // The first refusal ends the purge. The result then carries both the error and the
                // number deleted so far.
                if (!result.ok()) return purge_done(state, result.error);
                state->result.deleted += count;
                purge_step(state);
            });
        } else if (state->next_single < plan.single_deletes.size()) {
            const auto id = plan.single_deletes[state->next_single++];
            delete_one(state->channel_id, id, [this, state](const reply& result) {
                if (result.ok()) {
                    ++state->result.deleted;
                } else if (result.discord_code != unknown_message_code) {  // already gone is fine
                    return purge_done(state, result.error);
                }
                purge_step(state);
            });
        } else {
            purge_done(state, "");
        }
    }

    // The end of each purge, good or bad. Without a handler only a failure leaves a trace, as a
    // log line.
    void purge_done(const std::shared_ptr<purge_state>& state, const std::string& error) {
        state->result.error = error;
        if (state->done) {
            guarded("the purge's handler", [&] { state->done(state->result); });
        } else if (!error.empty()) {
            report("purging a channel", error);
        }
    }

    void bulk_delete(snowflake channel_id, const std::vector<snowflake>& ids, reply_handler done) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto id : ids) list.push_back(std::to_string(id));
        send(make_route("POST", "/channels/{channel_id}/messages/bulk-delete", {std::to_string(channel_id)}),
             {{"messages", list}}, std::move(done));
    }

    // Goes to the REST client directly because send attaches a body to each request, and this one
    // has none. That is why the check for a client not yet started is repeated here.
    void delete_one(snowflake channel_id, snowflake message_id, reply_handler done) {
        const route target = make_route("DELETE", "/channels/{channel_id}/messages/{message_id}",
                                        {std::to_string(channel_id), std::to_string(message_id)});
        if (!rest) {
            fail_later(target.key(), "the client has not started", std::move(done));
            return;
        }
        rest->request(target, std::nullopt, std::move(done));
    }
};

client::client(client_settings settings) : impl_(std::make_shared<impl>(std::move(settings))) {}

// Closes the connection here because a posted call in progress may keep the impl alive a little
// longer. Unlike close, this does not run the stop handler.
client::~client() {
    if (impl_->connection) impl_->connection->close();
}

// Checks all names before adding any, so a refused group leaves the tree unchanged. The local set
// catches a name used twice within the group, which the tree cannot know yet. The client then
// shares ownership of the group for as long as it lives.
void client::add_group(std::shared_ptr<command_group> group) {
    if (!group) throw std::invalid_argument("no command group given");
    auto list = group->slash_commands();
    std::set<std::string> names;
    for (const auto& command : list) {
        if (impl_->tree.find(command.name) || !names.insert(command.name).second) {
            throw std::invalid_argument("the command /" + command.name + " is already declared");
        }
    }
    for (auto& command : list) impl_->tree.add(std::move(command));
    impl_->groups.push_back(std::move(group));
}

void client::add_command(slash_command command) {
    impl_->tree.add(std::move(command));
}

const command_tree& client::commands() const {
    return impl_->tree;
}

// Sends the whole tree in one PUT, with which Discord replaces the application's global commands,
// so a command absent from the tree disappears there. The application id comes with READY, which
// makes the ready handler the earliest useful place to call this.
void client::publish_commands(reply_handler done) {
    if (impl_->application_id == 0) {
        impl_->fail_later("publishing the commands", "the bot's application is known only after the ready event",
                          std::move(done));
        return;
    }
    impl_->send(make_route("PUT", "/applications/{application_id}/commands", {std::to_string(impl_->application_id)}),
                impl_->tree.publication(), std::move(done));
}

void client::on_ready(std::function<void(const ready_info&)> handler) {
    impl_->ready_handler = std::move(handler);
}

void client::on_stopped(std::function<void(const std::string& error)> handler) {
    impl_->stopped_handler = std::move(handler);
}

void client::start(const std::string& token) {
    impl_->start(token);
}

// Blocks until finish quits the loop. A stop reported during start itself is caught by the check
// on stopped; entering the loop then would wait for a quit that has already been and gone. A plain
// close returns normally, a fatal reason is thrown.
void client::run(const std::string& token) {
    impl_->start(token);
    if (!impl_->stopped) {
        QEventLoop loop;
        impl_->run_loop = &loop;
        loop.exec();
        impl_->run_loop = nullptr;
    }
    if (!impl_->stop_reason.empty()) throw fatal_error(impl_->stop_reason);
}

void client::close() {
    impl_->close();
}

bool client::session_live() const {
    return impl_->connection && impl_->connection->session_live();
}

std::optional<user> client::bot_user() const {
    return impl_->me;
}

std::optional<channel> client::get_channel(snowflake id) const {
    return impl_->channels.find(id);
}

// The menus are registered before the request because the payload must contain their ids. If the
// send fails, they are forgotten again, since no message exists on which they could be used. The
// caller's done runs even when the client is gone; only the clean-up and the log line need it.
void client::send_message(snowflake channel_id, const outgoing_message& message, reply_handler done) {
    const auto ids = impl_->register_menus(message.menus);
    impl_->send(make_route("POST", "/channels/{channel_id}/messages", {std::to_string(channel_id)}),
                message_payload(message, ids, false),
                [weak = std::weak_ptr<impl>(impl_), ids, done = std::move(done)](const reply& result) {
                    auto self = weak.lock();
                    if (!result.ok() && self) self->forget_menus(ids);
                    if (done) {
                        done(result);
                    } else if (!result.ok() && self) {
                        self->report("sending a message", result.error);
                    }
                });
}

void client::channel_messages(snowflake channel_id, int limit,
                              std::function<void(const reply&, const std::vector<message_info>&)> done) {
    // Brings the limit into the range Discord accepts for one request: 0 becomes 1 and 500 becomes
    // 100.
    const int count = std::clamp(limit, 1, 100);
    const route target = make_route("GET", "/channels/{channel_id}/messages", {std::to_string(channel_id)},
                                    "limit=" + std::to_string(count));
    // A refused request gives an empty list, so the caller has to look at the reply to tell it
    // from an empty channel.
    auto handler = [done = std::move(done)](const reply& result) {
        std::vector<message_info> messages;
        if (result.ok() && result.body.is_array()) {
            for (const auto& item : result.body) messages.push_back(parse_message(item));
        }
        if (done) done(result, messages);
    };
    if (!impl_->rest) {
        impl_->fail_later(target.key(), "the client has not started", handler);
        return;
    }
    impl_->rest->request(target, std::nullopt, handler);
}

void client::delete_message(snowflake channel_id, snowflake message_id, reply_handler done) {
    impl_->delete_one(channel_id, message_id, std::move(done));
}

// The ids go out as given. Only plan_purge sorts by age and size, so a direct caller has to keep
// to Discord's bounds for bulk deletes.
void client::bulk_delete_messages(snowflake channel_id, const std::vector<snowflake>& ids, reply_handler done) {
    impl_->bulk_delete(channel_id, ids, std::move(done));
}

// Lists the latest messages, plans the deletes and works through them step by step. The limit
// counts messages listed, not deleted: with 100 listed and 12 of them by the given author, 12 ids
// are planned. More than 100 are not looked at in one call.
void client::purge_channel(snowflake channel_id, std::function<void(const purge_result&)> done, int limit,
                           std::optional<snowflake> author) {
    auto state = std::make_shared<purge_state>();
    state->channel_id = channel_id;
    state->done = std::move(done);
    channel_messages(channel_id, std::min(limit, 100),
                     [weak = std::weak_ptr<impl>(impl_), state, author](const reply& result,
                                                                        const std::vector<message_info>& list) {
                         auto self = weak.lock();
                         // With the client gone the purge ends silently and done is not called.
                         if (!self) return;
                         if (!result.ok()) return self->purge_done(state, result.error);
                         std::vector<snowflake> ids;
                         for (const auto& item : list) {
                             if (!author || item.author_id == *author) ids.push_back(item.id);
                         }
                         // Needs wall-clock time, because a message's age comes from its id, which
                         // counts from the epoch; the client's own clock is monotonic and gives
                         // only differences.
                         state->plan = plan_purge(ids, platform::time_now());
                         self->purge_step(state);
                     });
}

void client::schedule(std::function<void()> call) {
    impl_->post(std::move(call), "a scheduled call");
}

// The raw pointer suffices because the timer set is a member of the impl and cancels what is
// pending when it is destroyed.
timer_id client::call_after(double seconds, std::function<void()> callback) {
    return impl_->timers.call_after(seconds, [raw = impl_.get(), callback = std::move(callback)] {
        raw->guarded("a timed callback", callback);
    });
}

void client::cancel_timer(timer_id id) {
    impl_->timers.cancel(id);
}

double client::now() const {
    return impl_->clock->now();
}

void client::report_error(const std::string& what, const std::string& message) {
    impl_->report(what, message);
}

// Runs work on a detached thread and then deliver on the loop. The thread holds the anchor and a
// weak pointer, not the client, so a long call does not delay its destruction; if the client goes
// first, work still finishes but deliver is dropped. Whatever the two share must therefore be
// owned by the callables themselves.
void client::start_blocking(std::function<void()> work, std::function<void()> deliver) {
    std::weak_ptr<impl> weak = impl_;
    auto anchor = impl_->anchor;
    std::thread([work = std::move(work), deliver = std::move(deliver), weak, anchor]() mutable {
        try {
            work();  // catches what the call raises
            anchor->post([weak, deliver = std::move(deliver)] {
                if (auto self = weak.lock()) self->guarded("a background task", deliver);
            });
        } catch (...) {
            // Only allocation can fail here; the thread must not take the process down.
        }
    }).detach();
}

}  // namespace discord
