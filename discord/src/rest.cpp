#include "discord/rest.hpp"

#include <deque>
#include <map>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslSocket>
#endif

#include "common/json_store.hpp"

namespace discord {

namespace {

constexpr const char* user_agent = "DiscordBot (quorvel, 1.0)";

void collect_field_errors(const nlohmann::json& node, const std::string& path, std::vector<std::string>& out) {
    if (!node.is_object()) return;
    for (const auto& [key, value] : node.items()) {
        if (key == "_errors" && value.is_array()) {
            for (const auto& item : value) {
                const std::string message = item.is_object() ? item.value("message", std::string()) : std::string();
                out.push_back(path.empty() ? message : path + ": " + message);
            }
        } else {
            collect_field_errors(value, path.empty() ? key : path + "." + key, out);
        }
    }
}

}  // namespace

route make_route(std::string method, std::string pattern, const std::vector<std::string>& values, std::string query) {
    route result;
    result.method = std::move(method);
    result.pattern = std::move(pattern);
    result.query = std::move(query);
    result.path = result.pattern;
    std::size_t next = 0;
    for (const auto& value : values) {
        const auto open = result.path.find('{', next);
        const auto close = result.path.find('}', open);
        if (open == std::string::npos || close == std::string::npos) break;
        result.path.replace(open, close - open + 1, value);
        next = open + value.size();
        if (result.major.empty()) result.major = value;
    }
    return result;
}

std::string describe_refusal(const std::string& route_name, int status, const nlohmann::json& body) {
    std::string text = route_name + ": Discord refused the request (HTTP " + std::to_string(status);
    if (body.is_object() && body.contains("code") && body["code"].is_number_integer()) {
        text += ", code " + std::to_string(body["code"].get<int>());
    }
    text += ")";
    if (body.is_object() && body.contains("message") && body["message"].is_string()) {
        text += ": " + body["message"].get<std::string>();
    }
    std::vector<std::string> fields;
    if (body.is_object() && body.contains("errors")) collect_field_errors(body["errors"], "", fields);
    for (const auto& field : fields) text += "; " + field;
    return text;
}

struct rest_client::impl {
    struct pending {
        route target;
        QByteArray body;
        bool has_body = false;
        reply_handler done;
        int attempts = 0;
    };
    struct queue {
        std::deque<pending> waiting;
        bool busy = false;
    };

    rest_settings settings;
    std::string token;
    timer_set timers;
    log_sink log;
    rate_limits limits;
    std::map<std::string, queue> queues;
    QObject context;
    QNetworkAccessManager network;

    impl(rest_settings s, std::string t, std::shared_ptr<timer_service> service, log_sink l)
        : settings(std::move(s)), token(std::move(t)), timers(std::move(service)), log(std::move(l)) {}

    static std::string queue_key(const route& target) { return target.key() + "|" + target.major; }

    void submit(pending item) {
        const auto key = queue_key(item.target);
        queues[key].waiting.push_back(std::move(item));
        pump(key);
    }

    void pump(const std::string& key) {
        auto found = queues.find(key);
        if (found == queues.end()) return;
        auto& q = found->second;
        if (q.busy) return;
        if (q.waiting.empty()) {
            queues.erase(found);
            return;
        }
        const auto& next = q.waiting.front().target;
        const double wait = limits.wait_before(next.key(), next.major, timers.now());
        q.busy = true;
        if (wait > 0.0) {
            log(log_level::info, next.key() + ": rate limited, waiting " + std::to_string(wait) + " s");
            timers.call_after(wait, [this, key] {
                if (auto it = queues.find(key); it != queues.end()) it->second.busy = false;
                pump(key);
            });
            return;
        }
        limits.on_sent(next.key(), next.major, timers.now());
        send(key);
    }

    QNetworkRequest make_request(const route& target) const {
        std::string address = settings.api_base + target.path;
        if (!target.query.empty()) address += "?" + target.query;
        QNetworkRequest request(QUrl(QString::fromStdString(address)));
        request.setRawHeader("Authorization", QByteArray::fromStdString("Bot " + token));
        request.setRawHeader("User-Agent", user_agent);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setTransferTimeout(static_cast<int>(settings.request_timeout * 1000.0));
#if QT_CONFIG(ssl)
        if (QSslSocket::supportsSsl()) {
            auto tls = QSslConfiguration::defaultConfiguration();
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            request.setSslConfiguration(tls);
        }
#endif
        return request;
    }

    void send(const std::string& key) {
        auto& item = queues[key].waiting.front();
        const auto request = make_request(item.target);
        const QByteArray verb = QByteArray::fromStdString(item.target.method);
        QNetworkReply* answer = item.has_body ? network.sendCustomRequest(request, verb, item.body)
                                              : network.sendCustomRequest(request, verb);
        QObject::connect(answer, &QNetworkReply::finished, &context, [this, key, answer] { on_finished(key, answer); });
    }

    std::string hide_address(std::string text, const route& target) const {
        for (const std::string& secret : {settings.api_base + target.path, target.path}) {
            if (secret == target.pattern) continue;
            for (auto at = text.find(secret); at != std::string::npos;
                 at = text.find(secret, at + target.pattern.size())) {
                text.replace(at, secret.size(), target.pattern);
            }
        }
        return text;
    }

    void on_finished(const std::string& key, QNetworkReply* answer) {
        answer->deleteLater();
        auto found = queues.find(key);
        if (found == queues.end() || found->second.waiting.empty()) return;
        auto& q = found->second;
        auto& item = q.waiting.front();
        const auto& target = item.target;
        const double now = timers.now();

        reply result;
        const QVariant status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        result.status = status.isValid() ? status.toInt() : 0;
        const QByteArray raw = answer->readAll();
        const std::string_view text(raw.constData(), static_cast<std::size_t>(raw.size()));
        if (!raw.isEmpty() && !common::nested_deeper_than(text)) {  // a deeper body reads as none
            result.body = nlohmann::json::parse(raw.constData(), raw.constData() + raw.size(), nullptr, false);
            if (result.body.is_discarded()) result.body = nullptr;
        }
        const auto headers = read_rate_limit_headers([answer](const std::string& name) {
            return answer->rawHeader(QByteArray::fromStdString(name)).toStdString();
        });

        if (result.status == 429) {
            double retry_after = headers.retry_after.value_or(1.0);
            bool global = headers.global;
            if (result.body.is_object()) {
                if (auto it = result.body.find("retry_after"); it != result.body.end() && it->is_number()) {
                    retry_after = std::max(0.0, it->get<double>());
                }
                if (auto it = result.body.find("global"); it != result.body.end() && it->is_boolean()) {
                    global = global || it->get<bool>();
                }
            }
            limits.on_too_many_requests(target.key(), target.major, retry_after, global, now);
            if (++item.attempts <= settings.max_rate_limit_retries) {
                log(log_level::warning, target.key() + ": Discord asked to wait " + std::to_string(retry_after) +
                                            " s (429" + (global ? ", global" : "") + "), retrying");
                q.busy = false;
                pump(key);
                return;
            }
            result.error = target.key() + ": still rate limited after " +
                           std::to_string(settings.max_rate_limit_retries) + " retries";
        } else {
            limits.on_answer(target.key(), target.major, headers, now);
            if (result.status == 0) {
                result.error =
                    target.key() + ": no answer from Discord (" + hide_address(answer->errorString().toStdString(), target) + ")";
            } else if (result.status < 200 || result.status >= 300) {
                result.error = describe_refusal(target.key(), result.status, result.body);
                if (result.body.is_object() && result.body.contains("code") && result.body["code"].is_number_integer()) {
                    result.discord_code = result.body["code"].get<int>();
                }
            }
        }

        auto done = std::move(item.done);
        q.waiting.pop_front();
        q.busy = false;
        deliver(done, result);
        pump(key);
    }

    void deliver(const reply_handler& done, const reply& result) {
        if (!done) {
            if (!result.ok()) log(log_level::error, result.error);
            return;
        }
        try {
            done(result);
        } catch (const std::exception& failure) {
            log(log_level::error, std::string("a request's handler failed: ") + failure.what());
        } catch (...) {
            log(log_level::error, "a request's handler failed");
        }
    }
};

rest_client::rest_client(rest_settings settings, std::string token, std::shared_ptr<timer_service> timers,
                         log_sink log)
    : impl_(std::make_unique<impl>(std::move(settings), std::move(token), std::move(timers), std::move(log))) {}

rest_client::~rest_client() = default;

void rest_client::request(const route& target, std::optional<nlohmann::json> body, reply_handler done) {
    impl::pending item;
    item.target = target;
    if (body) {
        item.has_body = true;
        item.body = QByteArray::fromStdString(body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    item.done = std::move(done);
    impl_->submit(std::move(item));
}

const rate_limits& rest_client::limits() const {
    return impl_->limits;
}

}  // namespace discord
