#include "utilities/update_download.hpp"

#include <fstream>
#include <limits>
#include <optional>

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include "common/paths.hpp"
#include "constants/folder_layout.hpp"

namespace launcher {

long long declared_length(const std::string& header) {
    std::size_t begin = header.find_first_not_of(" \t");
    if (begin == std::string::npos) return 0;
    const std::size_t end = header.find_last_not_of(" \t") + 1;
    long long n = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = header[i];
        if (c < '0' || c > '9') throw update_download_error("invalid Content-Length: " + header);
        if (n > (std::numeric_limits<long long>::max() - (c - '0')) / 10)
            throw update_download_error("invalid Content-Length: " + header);
        n = n * 10 + (c - '0');
    }
    return n;
}

download_outcome download_update_archive(const std::string& url, const std::filesystem::path& file,
                                         const std::function<void(int percent)>& progress, int timeout_ms) {
    if (url.empty()) throw update_download_error("no download address is set in this build");
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setRawHeader("User-Agent", QByteArray("TORVANEKBOT/") + QByteArray(APP_VERSION.data(), APP_VERSION.size()));
    // Qt otherwise asks for gzip and inflates, and the count would not be the server's bytes.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeout_ms);

    QNetworkAccessManager network;
    QEventLoop loop;
    QNetworkReply* reply = network.get(request);
    reply->setReadBufferSize(UPDATE_READ_SIZE);

    download_outcome out;
    int last_pct = -1;
    std::ofstream sink;
    bool answered = false;
    bool opened = false;
    std::optional<std::string> failure;

    const auto status_ok = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status <= 299;
    };
    // The server's answer: an error status ends it, a good one opens the file.
    const auto answer = [&] {
        if (answered || failure) return;
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return;
        answered = true;
        if (!status_ok()) return;  // the reply's own error says which
        try {
            out.total = declared_length(reply->rawHeader("Content-Length").toStdString());
        } catch (const update_download_error& e) {
            failure = e.what();
            reply->abort();
            return;
        }
        sink.open(file, std::ios::binary | std::ios::trunc);
        opened = sink.is_open();
        if (!sink) {
            failure = "cannot write " + common::path_to_utf8(file);
            reply->abort();
        }
    };
    const auto drain = [&] {
        answer();
        if (failure || !sink.is_open()) return;
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(UPDATE_READ_SIZE);
            if (chunk.isEmpty()) break;
            sink.write(chunk.constData(), chunk.size());
            if (!sink) {
                failure = "cannot write " + common::path_to_utf8(file);
                reply->abort();
                return;
            }
            out.done += chunk.size();
            const int pct = out.total != 0 ? static_cast<int>(out.done * 100 / out.total) : 0;
            if (pct != last_pct) {
                last_pct = pct;
                progress(pct);
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, answer);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    drain();
    const QNetworkReply::NetworkError error = reply->error();
    const QString error_text = reply->errorString();
    reply->deleteLater();
    sink.close();
    if (failure) throw update_download_error(*failure);
    // A connection closed before the declared length is the end of the data, not a failure.
    const bool ended_early = error == QNetworkReply::RemoteHostClosedError && opened && out.total != 0;
    if (error != QNetworkReply::NoError && !ended_early) throw update_download_error(error_text.toStdString());
    if (!status_ok()) throw update_download_error(error_text.toStdString());
    return out;
}

}  // namespace launcher
