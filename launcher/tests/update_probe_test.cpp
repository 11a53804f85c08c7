// The probe against an HTTP server on 127.0.0.1 that this test runs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "constants/folder_layout.hpp"
#include "utilities/update_probe.hpp"

namespace {

using launcher::version_tuple;

struct loopback_page {
    explicit loopback_page(QByteArray answer, bool stalls = false) : response(std::move(answer)), stall(stalls) {}
    QByteArray response;  // written whole once the request is read
    bool stall = false;   // send the status line, then nothing
    QByteArray request;   // what the probe sent
};

// Runs the probe on a worker thread while the test's thread serves the page.
std::optional<std::string> probe(loopback_page& page, int timeout_ms = launcher::UPDATE_PROBE_TIMEOUT_MS,
                                 const QString& path = "/") {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return std::string("server failed");
    QList<QTcpSocket*> open;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        open.push_back(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, [&page, socket] {
            page.request += socket->readAll();
            if (!page.request.contains("\r\n\r\n")) return;
            if (page.stall) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<html>");
            } else {
                socket->write(page.response);
                socket->disconnectFromHost();
            }
        });
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.serverPort()) + path.toStdString();
    std::atomic<bool> done{false};
    std::optional<std::string> result;
    std::thread worker([&] {
        result = launcher::fetch_latest_version_from(url, timeout_ms);
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done) loop.quit();
    });
    poll.start(5);
    loop.exec();
    worker.join();
    return result;
}

QByteArray ok_page(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

TEST(UpdateProbe, ReadsTheFirstMarkerAndSendsItsHeaders) {
    loopback_page page{ok_page("<p>x</p><span class=\"ver\">v1.0.8</span> <span class=\"ver\">2.0</span>")};
    EXPECT_EQ(probe(page), "1.0.8");
    EXPECT_TRUE(page.request.startsWith("GET / HTTP/1.1\r\n"));
    EXPECT_TRUE(page.request.contains("User-Agent: TORVANEKBOT/1.0.7\r\n")) << page.request.toStdString();
    EXPECT_TRUE(page.request.contains("Cache-Control: no-cache\r\n"));
}

TEST(UpdateProbe, FailuresGiveNothing) {
    loopback_page missing{"HTTP/1.1 404 Not Found\r\nContent-Length: 36\r\nConnection: close\r\n\r\n<span class=\"ver\">1.0.9</span>     "};
    EXPECT_EQ(probe(missing), std::nullopt);
    loopback_page broken{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
    EXPECT_EQ(probe(broken), std::nullopt);
    loopback_page stalled{"", true};
    EXPECT_EQ(probe(stalled, 200), std::nullopt);
    loopback_page none{ok_page("<span class=\"ver\">V1.0.8</span><span class='ver'>1.0.8</span>")};
    EXPECT_EQ(probe(none), std::nullopt);
    // Nothing listens on the port any more.
    quint16 port = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        port = s.serverPort();
    }
    EXPECT_EQ(launcher::fetch_latest_version_from("http://127.0.0.1:" + std::to_string(port) + "/"), std::nullopt);
}

TEST(UpdateProbe, OnlyTheFirst200000BytesAreRead) {
    QByteArray early(199980, ' ');
    loopback_page inside{ok_page(early + "<span class=\"ver\">1.2</span>" + QByteArray(50000, ' '))};
    EXPECT_EQ(probe(inside), std::nullopt);  // the marker is cut by the limit
    loopback_page fits{ok_page(QByteArray(199000, ' ') + "<span class=\"ver\">1.2</span>" + QByteArray(300000, ' '))};
    EXPECT_EQ(probe(fits), "1.2");
}

TEST(UpdateProbe, WithoutAnUpdateAddressThereIsNoAnswer) {
    ASSERT_TRUE(launcher::UPDATE_PAGE_URL().empty());
    EXPECT_EQ(launcher::fetch_latest_version(), std::nullopt);
}

TEST(UpdateProbe, TheMarker) {
    struct row {
        const char* page;
        std::optional<std::string> version;
    };
    const row rows[] = {
        {"<span class=\"ver\">v1.0.8</span>", "1.0.8"},
        {"<span class=\"ver\">1.0.8</span>", "1.0.8"},
        {"<span class=\"ver\">1.0.8.</span>", "1.0.8."},
        {"<span class=\"ver\">1..8</span>", "1..8"},
        {"<span class=\"ver\">V1.0.8</span>", std::nullopt},
        {"<span class=\"ver\"> 1.0.8</span>", std::nullopt},
        {"<span class=\"ver\">1.0.8 </span>", std::nullopt},
        {"<span class='ver'>1.0.8</span>", std::nullopt},
        {"<span class=\"ver\" id=\"a\">1.0.8</span>", std::nullopt},
        {"<span class=\"ver\">v.1</span>", std::nullopt},
        {"<span class=\"ver\">vv1</span>", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(launcher::find_version_marker(r.page), r.version) << r.page;
}

TEST(UpdateProbe, VersionComparison) {
    using v = launcher::version_numbers;
    EXPECT_EQ(version_tuple(""), v{});
    EXPECT_EQ(version_tuple("abc"), v{});
    EXPECT_EQ(version_tuple("1.0.7"), (v{1, 0, 7}));
    EXPECT_EQ(version_tuple("2.10.3-beta4"), (v{2, 10, 3, 4}));
    EXPECT_EQ(version_tuple("1.2.3.4.5"), (v{1, 2, 3, 4}));
    EXPECT_EQ(version_tuple("007.1"), (v{7, 1}));
    EXPECT_EQ(version_tuple("1.0.8."), (v{1, 0, 8}));
    EXPECT_EQ(version_tuple("99999999999999999999999"), (v{UINT64_MAX}));
    const auto newer = [](const char* page) { return version_tuple(page) > version_tuple(launcher::APP_VERSION); };
    EXPECT_FALSE(newer("1.0.7"));
    EXPECT_FALSE(newer("v1.0.7"));
    EXPECT_TRUE(newer("1.0.8"));
    EXPECT_TRUE(newer("1.0.10"));
    EXPECT_TRUE(newer("1.0.7.0"));
    EXPECT_FALSE(newer("1.0.6"));
    EXPECT_EQ(version_tuple("1.0.7.1.5"), version_tuple("1.0.7.1"));
}

}  // namespace
