#pragma once
// A one-answer HTTP server on 127.0.0.1 for the update tests: every request gets the same
// scripted reply, sent from its own thread, so a blocking client on the test's thread works.
// It records each request's head; a reply may stop sending and hold the connection open.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace launcher_test {

struct http_reply {
    std::string head;  // status line and headers, without the blank line
    std::string body;
    bool stall = false;  // after the body, hold the connection open instead of closing it
};

// 200 with the body; its length declared or left out (the body then ends with the connection).
inline http_reply ok_reply(std::string body, bool declare_length = true) {
    http_reply r;
    r.head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close";
    if (declare_length) r.head += "\r\nContent-Length: " + std::to_string(body.size());
    r.body = std::move(body);
    return r;
}

class loopback_http {
public:
    explicit loopback_http(http_reply reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listener_, 8);
        socklen_t size = sizeof at;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~loopback_http() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    loopback_http(const loopback_http&) = delete;
    loopback_http& operator=(const loopback_http&) = delete;

    std::string url(const std::string& path = "/update.zip") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }
    // Called on the server's thread as each request arrives.
    void on_request(std::function<void()> hook) {
        std::lock_guard<std::mutex> hold(lock_);
        hook_ = std::move(hook);
    }

private:
    bool wait_readable(int fd) const {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }
    void serve() {
        while (wait_readable(listener_)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos && wait_readable(client)) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            std::function<void()> hook;
            {
                std::lock_guard<std::mutex> hold(lock_);
                requests_.push_back(head);
                hook = hook_;
            }
            if (hook) hook();
            const std::string out = reply_.head + "\r\n\r\n" + reply_.body;
            std::size_t sent = 0;
            while (sent < out.size()) {
                const ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            if (reply_.stall) {
                while (!stop_) {
                    pollfd p{client, POLLIN, 0};
                    if (::poll(&p, 1, 20) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) break;
                }
            }
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    http_reply reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::function<void()> hook_;
    std::thread thread_;
};

}  // namespace launcher_test
