#include "discord/gateway.hpp"

#include <algorithm>

#include <QObject>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QUrl>
#include <QWebSocket>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslSocket>
#endif

#include "common/json_store.hpp"

namespace discord {

namespace {
constexpr double fallback_heartbeat_interval = 41.25;
constexpr int reconnecting_close_code = 4000;  // anything but 1000/1001 keeps the session resumable
}  // namespace

struct gateway::impl {
    gateway_settings settings;
    std::string token;
    rest_client& rest;
    timer_set timers;
    log_sink log;
    gateway_events events;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    QObject context;

    QWebSocket* socket = nullptr;
    std::uint64_t serial = 0;  // tells the current socket's signals from a dropped one's
    bool running = false;
    bool live = false;
    bool connected = false;  // the current socket got through its handshake
    std::string error_reason;  // the current socket's last error, in the library's words
    bool resuming = false;
    bool ack_pending = false;
    double heartbeat_interval = fallback_heartbeat_interval;
    timer_id heartbeat_timer = 0;
    timer_id reconnect_timer = 0;
    int failures = 0;

    std::string main_url;
    std::string session_id;
    std::string resume_url;
    std::optional<std::int64_t> sequence;

    impl(gateway_settings s, std::string t, rest_client& r, std::shared_ptr<timer_service> service, log_sink l,
         gateway_events e)
        : settings(std::move(s)), token(std::move(t)), rest(r), timers(std::move(service)), log(std::move(l)),
          events(std::move(e)) {}

    ~impl() { end_socket(0); }

    double random_unit() const {
        const double value = settings.random_unit ? settings.random_unit() : QRandomGenerator::global()->generateDouble();
        return std::clamp(value, 0.0, 1.0);
    }

    bool can_resume() const { return !session_id.empty() && !resume_url.empty(); }

    void clear_session() {
        session_id.clear();
        resume_url.clear();
        sequence.reset();
    }

    void start() {
        if (running) return;
        running = true;
        failures = 0;
        fetch_address();
    }

    void fetch_address() {
        std::weak_ptr<int> guard = alive;
        rest.request(make_route("GET", "/gateway/bot"), std::nullopt, [this, guard](const reply& answer) {
            if (guard.expired() || !running) return;
            if (answer.ok()) {
                const auto url = answer.body.is_object() ? answer.body.find("url") : answer.body.end();
                main_url = (url != answer.body.end() && url->is_string()) ? url->get<std::string>() : settings.gateway_base;
                open(false);
            } else if (answer.status == 401) {
                fail("authentication failed: Discord refused the token (HTTP 401)");
            } else {
                log(log_level::warning, "could not ask Discord for the gateway address (" + answer.error + "); using " +
                                            settings.gateway_base);
                main_url = settings.gateway_base;
                open(false);
            }
        });
    }

    static QUrl connection_url(const std::string& base) {
        QUrl url(QString::fromStdString(base));
        if (url.path().isEmpty()) url.setPath("/");
        url.setQuery("v=10&encoding=json");
        return url;
    }

    void open(bool resume) {
        end_socket(0);
        resuming = resume && can_resume();
        const auto id = ++serial;
        socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, &context);
#if QT_CONFIG(ssl)
        if (QSslSocket::supportsSsl()) {
            auto tls = QSslConfiguration::defaultConfiguration();
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);  // certificate errors end the attempt
            socket->setSslConfiguration(tls);
        }
#endif
        connected = false;
        error_reason.clear();
        QObject::connect(socket, &QWebSocket::connected, &context, [this, id] {
            if (id == serial) connected = true;
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, &context, [this, id](const QString& text) {
            if (id == serial) on_text(text.toStdString());
        });
        QObject::connect(socket, &QWebSocket::disconnected, &context, [this, id] {
            if (id != serial) return;
            if (connected) {
                on_lost();
                return;
            }
            // A connection that never opened is reported with its error, and a TLS socket
            // signals that error only after this: the report waits for it.
            QMetaObject::invokeMethod(&context, [this, id] {
                if (id == serial) on_lost();
            }, Qt::QueuedConnection);
        });
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        QObject::connect(socket, &QWebSocket::errorOccurred, &context,
#else
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &context,
#endif
                         [this, id](QAbstractSocket::SocketError) {
                             if (id != serial || !socket) return;
                             error_reason = socket->errorString().toStdString();
                             if (socket->state() == QAbstractSocket::UnconnectedState) on_lost();
                         });
        socket->open(connection_url(resuming ? resume_url : main_url));
    }

    // Lets go of the socket: its late signals are ignored from here on. A close code of 0
    // drops the connection without a close frame (a dead connection gets no handshake).
    void end_socket(int close_code) {
        timers.cancel(heartbeat_timer);
        heartbeat_timer = 0;
        if (!socket) return;
        ++serial;
        QObject::disconnect(socket, nullptr, &context, nullptr);
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            if (close_code != 0) {
                socket->close(static_cast<QWebSocketProtocol::CloseCode>(close_code));
            } else {
                socket->abort();
            }
        }
        socket->deleteLater();
        socket = nullptr;
    }

    void send(const nlohmann::json& payload) {
        if (socket) socket->sendTextMessage(QString::fromStdString(payload.dump()));
    }

    void send_heartbeat() {
        send({{"op", static_cast<int>(opcode::heartbeat)}, {"d", sequence ? nlohmann::json(*sequence) : nlohmann::json()}});
    }

    void send_identify() {
        const std::string system = QSysInfo::kernelType().toStdString();
        send({{"op", static_cast<int>(opcode::identify)},
              {"d",
               {{"token", token},
                {"intents", settings.intents},
                {"properties", {{"os", system}, {"browser", "quorvel"}, {"device", "quorvel"}}}}}});
    }

    void send_resume() {
        send({{"op", static_cast<int>(opcode::resume)},
              {"d", {{"token", token}, {"session_id", session_id}, {"seq", sequence ? nlohmann::json(*sequence) : nlohmann::json()}}}});
    }

    void beat() {
        heartbeat_timer = 0;
        if (!socket) return;
        if (ack_pending) {
            log(log_level::warning, "Discord did not acknowledge the last heartbeat: the connection is dead, reconnecting");
            live = false;
            end_socket(0);
            schedule_reconnect();
            return;
        }
        send_heartbeat();
        ack_pending = true;
        heartbeat_timer = timers.call_after(heartbeat_interval, [this] { beat(); });
    }

    void schedule_reconnect(std::optional<double> delay = std::nullopt) {
        const double wait =
            delay ? *delay : reconnect_delay(failures++, settings.reconnect_base_delay, settings.reconnect_max_delay);
        timers.cancel(reconnect_timer);
        reconnect_timer = timers.call_after(wait, [this] {
            reconnect_timer = 0;
            if (!running) return;
            if (main_url.empty()) {
                fetch_address();
            } else {
                open(can_resume());
            }
        });
    }

    void on_lost() {
        const int code = socket ? static_cast<int>(socket->closeCode()) : 0;
        // A socket that never connected has no close code of its own (it reads as a normal
        // closure); what failed is the connection, in the library's words.
        const bool never_connected = socket && !connected;
        const std::string reason = !error_reason.empty() ? error_reason
                                   : socket             ? socket->errorString().toStdString()
                                                        : std::string();
        end_socket(0);
        live = false;
        if (!running) return;
        if (never_connected) {
            log(log_level::warning, "the connection to the Discord gateway could not be made (" +
                                        (reason.empty() ? std::string("no reason given") : reason) + "), reconnecting");
            schedule_reconnect();
            return;
        }
        if (is_fatal_close_code(code)) {
            fail("Discord ended the connection: " + close_code_meaning(code) + " (close code " + std::to_string(code) + ")");
            return;
        }
        if (ends_session(code)) clear_session();
        log(log_level::warning, "gateway connection lost (" + close_code_meaning(code) + "), reconnecting");
        schedule_reconnect();
    }

    void on_text(const std::string& text) {
        const auto payload =
            common::nested_deeper_than(text) ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
        if (!payload.is_object() || !payload.contains("op") || !payload["op"].is_number_integer()) {
            log(log_level::warning, "gateway sent a payload that is not a gateway message; ignored");
            return;
        }
        const auto data = payload.value("d", nlohmann::json());
        switch (static_cast<opcode>(payload["op"].get<int>())) {
            case opcode::hello: {
                const double interval_ms =
                    data.is_object() && data.contains("heartbeat_interval") && data["heartbeat_interval"].is_number()
                        ? data["heartbeat_interval"].get<double>()
                        : fallback_heartbeat_interval * 1000.0;
                heartbeat_interval = interval_ms > 0 ? interval_ms / 1000.0 : fallback_heartbeat_interval;
                ack_pending = false;
                timers.cancel(heartbeat_timer);
                heartbeat_timer = timers.call_after(heartbeat_interval * random_unit(), [this] { beat(); });
                if (resuming) {
                    send_resume();
                } else {
                    send_identify();
                }
                break;
            }
            case opcode::heartbeat_ack:
                ack_pending = false;
                break;
            case opcode::heartbeat:
                send_heartbeat();
                break;
            case opcode::reconnect:
                log(log_level::info, "Discord asked to reconnect");
                live = false;
                end_socket(reconnecting_close_code);
                schedule_reconnect(0.0);
                break;
            case opcode::invalid_session: {
                const bool resumable = data.is_boolean() && data.get<bool>();
                live = false;
                end_socket(reconnecting_close_code);
                if (resumable) {
                    log(log_level::info, "Discord invalidated the session; resuming");
                    schedule_reconnect();
                } else {
                    log(log_level::info, "Discord invalidated the session; identifying again");
                    clear_session();
                    schedule_reconnect(1.0 + 4.0 * random_unit());
                }
                break;
            }
            case opcode::dispatch:
                on_dispatch(payload, data);
                break;
            default:
                break;
        }
    }

    void on_dispatch(const nlohmann::json& payload, const nlohmann::json& data) {
        if (payload.contains("s") && payload["s"].is_number_integer()) sequence = payload["s"].get<std::int64_t>();
        const std::string name = payload.contains("t") && payload["t"].is_string() ? payload["t"].get<std::string>() : "";
        if (name == "READY" && data.is_object()) {
            session_id = data.value("session_id", std::string());
            resume_url = data.value("resume_gateway_url", std::string());
            live = true;
            failures = 0;
        } else if (name == "RESUMED") {
            live = true;
            failures = 0;
        }
        if (!events.dispatch) return;
        try {
            events.dispatch(name, data);
        } catch (const std::exception& failure) {
            log(log_level::error, "handling the gateway event " + name + " failed: " + failure.what());
        } catch (...) {
            log(log_level::error, "handling the gateway event " + name + " failed");
        }
    }

    void stop_everything() {
        running = false;
        live = false;
        timers.cancel_all();
        heartbeat_timer = 0;
        reconnect_timer = 0;
    }

    void fail(const std::string& reason) {
        end_socket(0);
        stop_everything();
        log(log_level::error, reason);
        if (events.fatal) events.fatal(reason);
    }

    void close() {
        end_socket(QWebSocketProtocol::CloseCodeNormal);
        stop_everything();
        clear_session();
    }
};

gateway::gateway(gateway_settings settings, std::string token, rest_client& rest, std::shared_ptr<timer_service> timers,
                 log_sink log, gateway_events events)
    : impl_(std::make_unique<impl>(std::move(settings), std::move(token), rest, std::move(timers), std::move(log),
                                   std::move(events))) {}

gateway::~gateway() = default;

void gateway::start() { impl_->start(); }
void gateway::close() { impl_->close(); }
bool gateway::running() const { return impl_->running; }
bool gateway::session_live() const { return impl_->live; }
std::string gateway::session_id() const { return impl_->session_id; }
std::optional<std::int64_t> gateway::sequence() const { return impl_->sequence; }

}  // namespace discord
