#include "utilities/update_probe.hpp"

#include <limits>

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include "constants/folder_layout.hpp"

namespace launcher {

std::optional<std::string> fetch_latest_version() {
    const std::string_view url = UPDATE_PAGE_URL();
    if (url.empty()) return std::nullopt;  // no update address in this build: the "no answer" case
    return fetch_latest_version_from(std::string(url));
}

std::optional<std::string> fetch_latest_version_from(const std::string& page_url, int timeout_ms) {
    QNetworkRequest request(QUrl(QString::fromStdString(page_url)));
    request.setRawHeader("User-Agent", QByteArray("TORVANEKBOT/") + QByteArray(APP_VERSION.data(), APP_VERSION.size()));
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeout_ms);

    QNetworkAccessManager network;
    QEventLoop loop;
    QByteArray body;
    bool capped = false;
    QNetworkReply* reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (capped) return;
        body += reply->read(UPDATE_PAGE_LIMIT - body.size());
        if (body.size() >= UPDATE_PAGE_LIMIT) {
            capped = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (!capped && body.size() < UPDATE_PAGE_LIMIT) body += reply->read(UPDATE_PAGE_LIMIT - body.size());

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool failed = (reply->error() != QNetworkReply::NoError && !capped) || status < 200 || status > 299;
    reply->deleteLater();
    if (failed) return std::nullopt;
    // Invalid or cut sequences become U+FFFD; a declared character set is ignored.
    return find_version_marker(QString::fromUtf8(body).toStdString());
}

std::optional<std::string> find_version_marker(std::string_view page) {
    static const QRegularExpression marker(QStringLiteral("<span class=\"ver\">v?([0-9][0-9.]*)</span>"));
    const auto match = marker.match(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size())));
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toStdString();
}

version_numbers version_tuple(std::string_view version) {
    version_numbers out;
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    std::size_t i = 0;
    while (i < version.size() && out.size() < 4) {
        if (version[i] < '0' || version[i] > '9') {
            ++i;
            continue;
        }
        std::uint64_t n = 0;
        for (; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i) {
            const auto digit = static_cast<std::uint64_t>(version[i] - '0');
            n = (n > (largest - digit) / 10) ? largest : n * 10 + digit;
        }
        out.push_back(n);
    }
    return out;
}

}  // namespace launcher
