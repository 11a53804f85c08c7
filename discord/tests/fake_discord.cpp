#include "fake_discord.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>
#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#endif

namespace fake {

namespace {

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string reason_of(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        default: return "Status";
    }
}

// Parses one whole request from the front of the buffer; false while it is incomplete.
bool take_request(QByteArray& buffer, http_request& out) {
    const int head_end = buffer.indexOf("\r\n\r\n");
    if (head_end < 0) return false;
    const auto head = QString::fromUtf8(buffer.left(head_end)).split("\r\n");
    const auto first = head.value(0).split(' ');
    http_request request;
    request.method = first.value(0).toStdString();
    const std::string target = first.value(1).toStdString();
    for (int i = 1; i < head.size(); ++i) {
        const int colon = head[i].indexOf(':');
        if (colon < 0) continue;
        request.headers[lower(head[i].left(colon).trimmed().toStdString())] = head[i].mid(colon + 1).trimmed().toStdString();
    }
    const auto length_it = request.headers.find("content-length");
    const int length = length_it == request.headers.end() ? 0 : std::stoi(length_it->second);
    if (buffer.size() < head_end + 4 + length) return false;
    request.body = buffer.mid(head_end + 4, length).toStdString();
    buffer.remove(0, head_end + 4 + length);
    const auto question = target.find('?');
    std::string path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    const std::string api = "/api/v10";
    if (path.rfind(api, 0) == 0) path = path.substr(api.size());
    request.path = path;
    out = std::move(request);
    return true;
}

}  // namespace

std::vector<nlohmann::json> gateway_connection::with_op(int op) const {
    std::vector<nlohmann::json> found;
    for (const auto& payload : received) {
        if (payload.value("op", -1) == op) found.push_back(payload);
    }
    return found;
}

namespace {

bool secure(const server_options& o) { return !o.certificate_pem.empty(); }

#if QT_CONFIG(ssl)
QSslConfiguration server_tls(const server_options& o) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const auto chain = QSslCertificate::fromData(QByteArray::fromStdString(o.certificate_pem), QSsl::Pem);
    if (!chain.isEmpty()) {
        tls.setLocalCertificate(chain.front());
        tls.setLocalCertificateChain(chain);
    }
    tls.setPrivateKey(QSslKey(QByteArray::fromStdString(o.key_pem), QSsl::Rsa, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});  // no HTTP/2 here
    return tls;
}
#endif

std::unique_ptr<QTcpServer> make_http_server(const server_options& o) {
#if QT_CONFIG(ssl)
    if (secure(o)) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(server_tls(o));
        return server;
    }
#endif
    return std::make_unique<QTcpServer>();
}

}  // namespace

discord_server::discord_server(server_options options)
    : options_(std::move(options)),
      http_(make_http_server(options_)),
      gateway_("fake discord", secure(options_) ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode) {
#if QT_CONFIG(ssl)
    if (secure(options_)) gateway_.setSslConfiguration(server_tls(options_));
#endif
    // A TLS connection is pending only once its handshake is done.
    QObject::connect(http_.get(), &QTcpServer::newConnection, http_.get(), [this] { on_http_connection(); });
    QObject::connect(http_.get(), &QTcpServer::pendingConnectionAvailable, http_.get(), [this] { on_http_connection(); });
    QObject::connect(&gateway_, &QWebSocketServer::newConnection, &gateway_, [this] { on_gateway_connection(); });
    http_->listen(QHostAddress(QString::fromStdString(options_.http_address)), options_.http_port);
    gateway_.listen(QHostAddress(QString::fromStdString(options_.gateway_address)), options_.gateway_port);
}

bool discord_server::listening() const { return http_->isListening() && gateway_.isListening(); }

std::string discord_server::listen_error() const {
    if (!http_->isListening()) return "the HTTP side: " + http_->errorString().toStdString();
    if (!gateway_.isListening()) return "the gateway: " + gateway_.errorString().toStdString();
    return {};
}

discord_server::~discord_server() {
    for (auto& connection : connections) {
        if (connection->socket) {
            QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
            connection->socket->abort();
            delete connection->socket;
        }
    }
}

namespace {
// scheme://host, with the port unless it is the scheme's own.
std::string address_of(bool tls, const std::string& host, quint16 port) {
    const std::string scheme = tls ? "s" : "";
    const bool usual = port == (tls ? 443 : 80);
    return scheme + "://" + host + (usual ? "" : ":" + std::to_string(port));
}
}  // namespace

std::string discord_server::api_base() const {
    const std::string host = options_.http_host.empty() ? options_.http_address : options_.http_host;
    return "http" + address_of(secure(options_), host, http_->serverPort()) + "/api/v10";
}

std::string discord_server::gateway_url() const {
    const std::string host = options_.gateway_host.empty() ? options_.gateway_address : options_.gateway_host;
    return "ws" + address_of(secure(options_), host, gateway_.serverPort());
}

std::vector<http_request> discord_server::requests_to(const std::string& method, const std::string& path_start) const {
    std::vector<http_request> found;
    for (const auto& request : requests) {
        if (request.method == method && request.path.rfind(path_start, 0) == 0) found.push_back(request);
    }
    return found;
}

http_response discord_server::default_answer(const http_request& request) const {
    if (request.method == "GET" && request.path == "/gateway/bot") {
        return http_response::json(200, {{"url", gateway_url()}, {"shards", 1}});
    }
    if (request.method == "DELETE" || request.path.find("/callback") != std::string::npos ||
        request.path.find("/bulk-delete") != std::string::npos) {
        return {204, "", {}};
    }
    if (request.method == "POST" && request.path.find("/messages") != std::string::npos) {
        auto sent = request.json();
        if (!sent.is_object()) sent = nlohmann::json::object();
        sent["id"] = "700000000000000001";
        return http_response::json(200, sent);
    }
    if (request.method == "GET" && request.path.find("/messages") != std::string::npos) {
        return http_response::json(200, nlohmann::json::array());
    }
    return http_response::json(200, nlohmann::json::object());
}

void discord_server::on_http_connection() {
    while (QTcpSocket* socket = http_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            http_request request;
            while (take_request(*buffer, request)) {
                request.received_at = std::chrono::steady_clock::now();
                requests.push_back(request);
                std::optional<http_response> chosen;
                if (answer) chosen = answer(request);
                const http_response response = chosen ? *chosen : default_answer(request);
                std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + reason_of(response.status) + "\r\n";
                text += "Content-Type: application/json\r\n";
                text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
                text += "Connection: close\r\n";
                for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
                text += "\r\n" + response.body;
                socket->write(text.data(), static_cast<qint64>(text.size()));
                socket->disconnectFromHost();
            }
        });
    }
}

void discord_server::on_gateway_connection() {
    while (QWebSocket* socket = gateway_.nextPendingConnection()) {
        auto connection = std::make_unique<gateway_connection>();
        connection->socket = socket;
        connection->path = socket->requestUrl().path().toStdString();
        if (connection->path.empty()) connection->path = "/";
        gateway_connection* raw = connection.get();
        connections.push_back(std::move(connection));
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [this, raw](const QString& text) { on_gateway_text(*raw, text.toStdString()); });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [raw] { raw->open = false; });
        if (close_new_connections_with) {
            close(*raw, *close_new_connections_with);
            continue;
        }
        if (send_hello) send(*raw, {{"op", 10}, {"d", {{"heartbeat_interval", hello_interval_ms}}}});
    }
}

nlohmann::json discord_server::ready_payload() const {
    return {{"v", 10},
            {"user", {{"id", "111"}, {"username", "dudez-bot"}, {"discriminator", "0"}}},
            {"session_id", session_id},
            {"resume_gateway_url", resume_url()},
            {"application", {{"id", "999"}}},
            {"guilds", ready_guilds}};
}

void discord_server::on_gateway_text(gateway_connection& from, const std::string& text) {
    const auto payload = nlohmann::json::parse(text, nullptr, false);
    from.received.push_back(payload);
    const int op = payload.value("op", -1);
    if (op == 1 && acknowledge_heartbeats) send(from, {{"op", 11}});
    if (op == 2 && answer_identify) dispatch(from, "READY", ready_payload());
    if (op == 6 && answer_resume) dispatch(from, "RESUMED", nlohmann::json::object());
    if (on_payload) on_payload(from, payload);
}

void discord_server::send(gateway_connection& to, const nlohmann::json& payload) {
    if (to.socket && to.open) to.socket->sendTextMessage(QString::fromStdString(payload.dump()));
}

void discord_server::dispatch(gateway_connection& to, const std::string& event, const nlohmann::json& data) {
    send(to, {{"op", 0}, {"t", event}, {"s", ++sequence_}, {"d", data}});
}

void discord_server::close(gateway_connection& which, int code) {
    if (which.socket) which.socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), "closed by the test");
}

namespace {
// Lets the loop wait for events for a few milliseconds instead of spinning.
void run_loop_briefly() {
    QEventLoop loop;
    QTimer::singleShot(3, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        run_loop_briefly();
    }
    return true;
}

void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) run_loop_briefly();
}

}  // namespace fake
