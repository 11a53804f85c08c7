// The remote control, end to end: the unchanged engine in Discord mode plays the practice game,
// driven by slash commands from the Discord library's fake server. The fake stands where Discord
// stands: the road's network and mount namespaces resolve Discord's host names to the loopback
// (a hosts file bound over /etc/hosts) and trust only a test authority made for the road (bound
// over the system's certificate folder), so the engine talks TLS to discord.com and
// gateway.discord.gg as it would on a user's machine.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <functional>
#include <sstream>
#include <thread>

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>

#include "bot_folder.hpp"
#include "fake_discord.hpp"
#include "road.hpp"

namespace practice {
namespace {
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr const char* LOG_CHANNEL = "501";
constexpr const char* ACTIVE_CHANNEL = "502";
constexpr const char* WAITING_CHANNEL = "503";
constexpr const char* COMMAND_CHANNEL = "500";
constexpr int PAUSE_SECONDS = 15;

// Runs a shell command in the road's folder; its output goes to a file there, shown on failure.
std::string run_in(const fs::path& folder, const std::string& command) {
    const fs::path output = folder / "command_output.txt";
    const std::string line = "cd '" + folder.string() + "' && { " + command + " ; } >'" + output.string() + "' 2>&1";
    if (std::system(line.c_str()) == 0) return {};
    return "\"" + command + "\" failed: " + read_text(output);
}

// Empty when this process runs in the roads' own namespaces (road_main.cpp): there it is the one
// child of the namespace's first process, which runs this same program.
std::string why_no_namespace() {
    const char* refused = std::getenv("QV_PRACTICE_NO_NAMESPACE");
    if (refused != nullptr && *refused != '\0') return "QV_PRACTICE_NO_NAMESPACE is set";
    if (std::getenv(namespace_variable) == nullptr || ::getppid() != 1) return "namespaces are refused here";
    std::error_code a, b;
    if (fs::read_symlink("/proc/1/exe", a) != fs::read_symlink("/proc/self/exe", b) || a || b) {
        return "this process is not in the roads' own namespaces";
    }
    return {};
}

// The names Discord is reached by, on loopback addresses of the road's own network.
constexpr const char* REST_HOST = "discord.com";
constexpr const char* REST_ADDRESS = "127.0.0.1";
constexpr const char* GATEWAY_HOST = "gateway.discord.gg";
constexpr const char* GATEWAY_ADDRESS = "127.0.0.2";

struct test_authority {
    std::string certificate_pem;  // the server's, for both names
    std::string key_pem;
};

// A test authority and a server certificate it signed; the trust folder holds the authority
// alone, as the bundle and as a hashed name.
std::string make_authority(const fs::path& folder, test_authority& out) {
    std::ofstream(folder / "server.ext") << "subjectAltName=DNS:" << REST_HOST << ",DNS:" << GATEWAY_HOST << "\n"
                                         << "basicConstraints=CA:FALSE\n"
                                         << "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                         << "extendedKeyUsage=serverAuth\n";
    for (const std::string command :
         {"openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -keyout ca.key -out ca.pem "
          "-subj '/CN=practice road test authority' -addext 'basicConstraints=critical,CA:TRUE' "
          "-addext 'keyUsage=critical,keyCertSign,cRLSign'",
          "openssl req -newkey rsa:2048 -nodes -sha256 -keyout server.key -out server.csr -subj '/CN=discord.com'",
          "openssl x509 -req -sha256 -days 2 -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
          "-extfile server.ext -out server.pem",
          "mkdir -p trust && cp ca.pem trust/ca-certificates.crt && cp ca.pem trust/practice_road_ca.pem && "
          "ln -s practice_road_ca.pem trust/$(openssl x509 -hash -noout -in ca.pem).0"}) {
        if (auto failed = run_in(folder, command); !failed.empty()) return failed;
    }
    out.certificate_pem = read_text(folder / "server.pem");
    out.key_pem = read_text(folder / "server.key");
    return {};
}

std::string bind_over(const fs::path& from, const char* onto) {
    if (::mount(from.c_str(), onto, nullptr, MS_BIND, nullptr) == 0) return {};
    return std::string("binding over ") + onto + " failed: " + std::strerror(errno);
}

std::string bring_loopback_up() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return std::string("no socket for the loopback: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
    if (up && (request.ifr_flags & IFF_UP) == 0) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
    }
    const int error = errno;
    ::close(s);
    return up ? std::string() : std::string("the loopback could not be brought up: ") + std::strerror(error);
}

// Discord's names to the loopback and the test authority as the only one trusted, inside the
// road's namespaces only; empty when done, else why not.
std::string stand_in_for_discord(const fs::path& folder, test_authority& authority) {
    if (auto failed = make_authority(folder, authority); !failed.empty()) return failed;
    std::ofstream(folder / "hosts") << "127.0.0.1 localhost\n"
                                    << REST_ADDRESS << " " << REST_HOST << "\n"
                                    << GATEWAY_ADDRESS << " " << GATEWAY_HOST << "\n";
    if (auto failed = bind_over(folder / "hosts", "/etc/hosts"); !failed.empty()) return failed;
    if (auto failed = bind_over(folder / "trust", "/etc/ssl/certs"); !failed.empty()) return failed;
    return bring_loopback_up();
}

void ensure_qt_application() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "practice_discord_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Discord snowflakes carry their time; the client's purge picks bulk or single deletes by it.
std::string new_snowflake() {
    static std::uint64_t serial = 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const auto discord_ms = static_cast<std::uint64_t>(ms) - 1420070400000ULL;
    return std::to_string((discord_ms << 22) + (++serial % 4096));
}

// The channels' messages as Discord would keep them: posted, listed newest first, deleted.
struct channel_store {
    std::map<std::string, std::vector<nlohmann::json>> messages;  // oldest first

    static std::string channel_of(const std::string& path) {
        const std::string prefix = "/channels/";
        if (path.rfind(prefix, 0) != 0) return {};
        return path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size());
    }

    std::optional<fake::http_response> answer(const fake::http_request& r) {
        const std::string channel = channel_of(r.path);
        if (channel.empty()) return std::nullopt;
        auto& list = messages[channel];
        const std::string base = "/channels/" + channel + "/messages";
        if (r.method == "POST" && r.path == base) {
            auto message = r.json();
            message["id"] = new_snowflake();
            message["channel_id"] = channel;
            message["author"] = {{"id", "111"}, {"username", "dudez-bot"}, {"discriminator", "0"}};
            list.push_back(message);
            return fake::http_response::json(200, message);
        }
        if (r.method == "GET" && r.path == base) {
            nlohmann::json newest_first = nlohmann::json::array();
            for (auto it = list.rbegin(); it != list.rend() && newest_first.size() < 100; ++it) newest_first.push_back(*it);
            return fake::http_response::json(200, newest_first);
        }
        auto remove = [&list](const std::string& id) {
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& m) { return m.value("id", "") == id; }),
                       list.end());
        };
        if (r.method == "POST" && r.path == base + "/bulk-delete") {
            for (const auto& id : r.json().value("messages", nlohmann::json::array())) remove(id.get<std::string>());
            return fake::http_response{204, "", {}};
        }
        if (r.method == "DELETE" && r.path.rfind(base + "/", 0) == 0) {
            remove(r.path.substr(base.size() + 1));
            return fake::http_response{204, "", {}};
        }
        return std::nullopt;
    }
};

// What the engine printed, with the time each line came; shared with the road's thread.
struct engine_lines {
    std::mutex mutex;
    std::vector<std::pair<clock_type::time_point, std::string>> lines;
    std::atomic<bool> stop{false};     // ends the road at the next line
    std::atomic<bool> may_end{false};  // ends it at the first snapshot with pego2 visited and nothing running

    std::vector<std::pair<clock_type::time_point, json>> snapshots() {
        std::lock_guard lock(mutex);
        std::vector<std::pair<clock_type::time_point, json>> out;
        for (const auto& [at, line] : lines) {
            if (line.rfind("STATUS_JSON:", 0) != 0) continue;
            auto snapshot = json::parse(line.substr(12), nullptr, false);
            if (snapshot.is_object()) out.emplace_back(at, std::move(snapshot));
        }
        return out;
    }
    bool printed(const std::string& text) {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.second.find(text) != std::string::npos; });
    }
};

// The slash commands a user gives, as Discord delivers them.
struct user_at_discord {
    fake::discord_server& server;
    int count = 0;

    std::string command(const std::string& name, const nlohmann::json& options = nlohmann::json::array()) {
        const std::string id = std::to_string(4100 + ++count);
        server.dispatch(server.last(), "INTERACTION_CREATE",
                        fake::command_interaction(name, options, id, "token-" + id, COMMAND_CHANNEL));
        return id;
    }

    // The answer's text once it came; empty when none came in time.
    std::string answer(const std::string& id, int timeout_ms = 30000) {
        std::string text;
        fake::wait_until(
            [&] {
                const auto answers = server.requests_to("POST", "/interactions/" + id + "/");
                if (answers.empty()) return false;
                text = answers.front().json().value("data", nlohmann::json::object()).value("content", std::string());
                return true;
            },
            timeout_ms);
        return text;
    }
};

// The messages posted to a channel (its deletes left out), in order.
std::vector<fake::http_request> posts_to(const fake::discord_server& server, const std::string& channel) {
    std::vector<fake::http_request> posts;
    for (auto& r : server.requests_to("POST", "/channels/" + channel + "/messages")) {
        if (r.path.find("bulk-delete") == std::string::npos) posts.push_back(std::move(r));
    }
    return posts;
}

std::vector<std::string> texts_in(const fake::discord_server& server, const std::string& channel) {
    std::vector<std::string> texts;
    for (const auto& r : posts_to(server, channel)) texts.push_back(r.json().value("content", std::string()));
    return texts;
}

// A queue embed's rows: task name and priority, from "Name: x | Priority: p | Execution: ...".
struct embed_row {
    std::string name;
    int priority = 0;
    std::string execution;
};

std::vector<embed_row> rows_of(const nlohmann::json& embed) {
    std::vector<embed_row> rows;
    for (const auto& field : embed.value("fields", nlohmann::json::array())) {
        const std::string value = field.value("value", "");
        const auto name_end = value.find(" | Priority: ");
        const auto priority_end = value.find(" | Execution: ");
        if (value.rfind("Name: ", 0) != 0 || name_end == std::string::npos || priority_end == std::string::npos) continue;
        rows.push_back({value.substr(6, name_end - 6), std::stoi(value.substr(name_end + 13, priority_end - name_end - 13)),
                        value.substr(priority_end + 14)});
    }
    return rows;
}

std::vector<std::string> sorted_names(const json& list) {
    std::vector<std::string> names;
    for (const auto& row : list) names.push_back(row.value("name", ""));
    std::sort(names.begin(), names.end());
    return names;
}

// Seconds since local midnight of a log record ("HH:MM:SS - LEVEL - function - message").
long clock_of(const std::string& record_line) {
    if (record_line.size() < 8 || record_line[2] != ':' || record_line[5] != ':') return -1;
    return std::stol(record_line.substr(0, 2)) * 3600 + std::stol(record_line.substr(3, 2)) * 60 +
           std::stol(record_line.substr(6, 2));
}

long clock_of_record(const std::string& log, const std::string& message) {
    const auto at = log.find(message);
    if (at == std::string::npos) return -1;
    const auto start = log.rfind('\n', at);
    return clock_of(log.substr(start == std::string::npos ? 0 : start + 1));
}

long count_moved(const road_result& r, const std::string& item, const std::string& from, const std::string& to) {
    long total = 0;
    for (const auto& e : events_of(r, "item_moved")) {
        if (e.value("item", "") == item && e.value("from", "") == from && e.value("to", "") == to) total += e.value("count", 0L);
    }
    return total;
}

long index_of(const road_result& r, const std::function<bool(const json&)>& match, long from = 0) {
    for (long i = std::max(0L, from); i < static_cast<long>(r.journal.size()); ++i) {
        if (match(r.journal[static_cast<std::size_t>(i)])) return i;
    }
    return -1;
}

TEST(PracticeRemoteControl, SlashCommandsStartPauseAndExtendTheRunAndTheChannelsFollowIt) {
    if (const auto why = why_no_namespace(); !why.empty()) {
        GTEST_SKIP() << "the remote control road needs network and mount namespaces of its own to stand in for "
                        "Discord without touching this machine's hosts file or trust store: "
                     << why;
    }
    std::string pattern = (fs::temp_directory_path() / "qv_discord_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    test_authority authority;
    if (const auto failed = stand_in_for_discord(folder, authority); !failed.empty()) {
        GTEST_SKIP() << "Discord's names and trust could not be set up in the road's namespaces: " << failed;
    }
    ensure_qt_application();
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "Qt has no TLS backend here, so the engine cannot reach Discord";
    // What the engine's Qt trusts is the test authority alone: the system's store is out of reach.
    const auto trusted = QSslConfiguration::systemCaCertificates();
    ASSERT_FALSE(trusted.isEmpty());
    for (const auto& certificate : trusted) {
        ASSERT_EQ(certificate.subjectInfo(QSslCertificate::CommonName).value(0).toStdString(),
                  "practice road test authority");
    }

    fake::server_options where;
    where.certificate_pem = authority.certificate_pem;
    where.key_pem = authority.key_pem;
    where.http_address = REST_ADDRESS;
    where.http_port = 443;
    where.http_host = REST_HOST;
    where.gateway_address = GATEWAY_ADDRESS;
    where.gateway_port = 443;
    where.gateway_host = GATEWAY_HOST;
    fake::discord_server server(where);
    ASSERT_TRUE(server.listening()) << server.listen_error();
    ASSERT_EQ(server.api_base(), "https://discord.com/api/v10");  // the engine's own address for Discord
    channel_store channels;
    server.answer = [&channels](const fake::http_request& r) { return channels.answer(r); };
    // The guild with the four channels comes after READY, as Discord sends it.
    server.ready_guilds = nlohmann::json::array({{{"id", "300"}, {"unavailable", true}}});
    server.on_payload = [&server](fake::gateway_connection& from, const nlohmann::json& payload) {
        if (payload.value("op", -1) != 2) return;
        nlohmann::json list = nlohmann::json::array();
        for (const char* id : {COMMAND_CHANNEL, LOG_CHANNEL, ACTIVE_CHANNEL, WAITING_CHANNEL}) {
            list.push_back({{"id", id}, {"type", 0}, {"name", std::string("channel-") + id}, {"guild_id", "300"}});
        }
        server.dispatch(from, "GUILD_CREATE", {{"id", "300"}, {"name", "the base"}, {"channels", list}});
    };

    // The road on a thread of its own; this thread runs the fake and plays the user.
    engine_lines printed;
    road_options o{std::string(PRACTICE_SCENARIOS) + "/discord_2560.json", "", 1, std::chrono::seconds(400)};
    o.watch = [&printed](const std::string& line) {
        if (!line.empty()) {
            std::lock_guard lock(printed.mutex);
            printed.lines.emplace_back(clock_type::now(), line);
        }
        if (printed.stop.load()) return true;
        // Held still on the road's own thread as the snapshot comes, before a next task starts.
        if (!printed.may_end.load() || line.rfind("STATUS_JSON:", 0) != 0) return false;
        const auto snapshot = json::parse(line.substr(12), nullptr, false);
        return snapshot.is_object() && snapshot.value("running", json()).is_null() &&
               snapshot.value("counts", json::object()).value("pego2", 0) >= 1;
    };
    road_result r;
    std::exception_ptr road_failure;
    std::atomic<bool> road_over{false};
    std::thread road([&] {
        try {
            r = run_road(o);
        } catch (...) {
            road_failure = std::current_exception();
        }
        road_over = true;
    });
    struct joiner {
        std::thread& t;
        engine_lines& p;
        ~joiner() {
            p.stop = true;
            if (t.joinable()) t.join();
        }
    } join_road{road, printed};
    auto wait_for = [&](const std::function<bool()>& condition, int seconds) {
        return fake::wait_until([&] { return condition() || road_over.load(); }, seconds * 1000) && condition();
    };

    user_at_discord user{server};
    const bool ready = wait_for([&] {
        const auto texts = texts_in(server, LOG_CHANNEL);
        return std::find(texts.begin(), texts.end(), "bot ready to start") != texts.end();
    }, 120);
    EXPECT_TRUE(ready) << "the engine did not come up on the fake Discord";
    std::string added, started, paused, start_id;
    clock_type::time_point pause_sent{};
    if (ready) {
        // Before /start: the station that the start's task list is to hold.
        added = user.answer(user.command("add_pego", {{{"name", "name"}, {"type", 3}, {"value", "pego2"}},
                                                      {{"name", "teleporter"}, {"type", 3}, {"value", "pego2"}},
                                                      {{"name", "delay"}, {"type", 4}, {"value", 1800}}}));
        start_id = user.command("start");
        started = user.answer(start_id);
        // Paused while the first visit runs: the pause goes first once it ends.
        if (wait_for([&] {
                const auto s = printed.snapshots();
                return !s.empty() && s.back().second.value("running", json()) == json("pego1");
            }, 120)) {
            pause_sent = clock_type::now();
            paused = user.answer(user.command("pause", {{{"name", "time"}, {"type", 4}, {"value", PAUSE_SECONDS}}}));
        }
        // On until each queue channel was refreshed twice and the added station was visited.
        printed.may_end = wait_for([&] {
            return posts_to(server, ACTIVE_CHANNEL).size() >= 2 && posts_to(server, WAITING_CHANNEL).size() >= 2;
        }, 330);
        wait_for([&] { return road_over.load(); }, 330);
    }
    printed.stop = true;
    wait_for([&] { return road_over.load(); }, 60);
    road.join();
    if (road_failure) std::rethrow_exception(road_failure);
    const finisher keep{r, folder};
    ASSERT_TRUE(r.finished) << "the road did not play to its end";
    EXPECT_FALSE(r.keys_held) << "a key is still held on the X server";

    // The commands were published and answered.
    const auto published = server.requests_to("PUT", "/applications/999/commands");
    ASSERT_FALSE(published.empty());
    std::vector<std::string> names;
    for (const auto& c : published.back().json()) names.push_back(c.value("name", ""));
    for (const char* name : {"start", "pause", "info", "add_pego", "list_pego", "add_dudez", "list_dedi"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(added, "added new pego station: pego2");
    EXPECT_EQ(started, "starting up bot now you have 5 seconds before start");
    EXPECT_EQ(paused, "pause task added will now pause for " + std::to_string(PAUSE_SECONDS) +
                          " seconds once the next task finishes");

    // /add_pego: the file holds the station after the others, and the start's task list held it.
    const auto pego_file = json::parse(read_text(r.folder / "bot" / "json_files" / "pego.json"), nullptr, false);
    ASSERT_TRUE(pego_file.is_array());
    ASSERT_EQ(pego_file.size(), 2u);
    EXPECT_EQ(pego_file[1], json({{"name", "pego2"}, {"teleporter", "pego2"}, {"delay", 1800}}));
    const auto snapshots = printed.snapshots();
    ASSERT_FALSE(snapshots.empty()) << "the scheduler never ran";
    {
        const json& first = snapshots.front().second;
        std::vector<std::string> listed = sorted_names(first.value("waiting", json::array()));
        for (const auto& n : sorted_names(first.value("active", json::array()))) listed.push_back(n);
        listed.push_back(first.value("running", json("")).is_string() ? first["running"].get<std::string>() : "");
        EXPECT_NE(std::find(listed.begin(), listed.end(), "pego2"), listed.end()) << first.dump();
    }
    // ... and the engine went there and emptied it.
    EXPECT_EQ(r.state.at("structures").at("pego2").value("crystal", 0L), 0);
    EXPECT_EQ(r.state.at("structures").at("pego1").value("crystal", 0L), 0);
    EXPECT_EQ(count_moved(r, "crystal", "pego2", "character"), 6);
    EXPECT_EQ(count_moved(r, "crystal", "pego1", "character"), 12);

    // /start: the notice in the log channel before the answer, then the scheduler's start.
    const auto log_texts = texts_in(server, LOG_CHANNEL);
    const auto notice = std::find(log_texts.begin(), log_texts.end(), "bot starting up now");
    EXPECT_NE(notice, log_texts.end());
    std::size_t notice_at = server.requests.size(), answer_at = server.requests.size();
    for (std::size_t i = 0; i < server.requests.size(); ++i) {
        const auto& q = server.requests[i];
        if (q.path == std::string("/channels/") + LOG_CHANNEL + "/messages" && q.json().value("content", "") == "bot starting up now") {
            notice_at = std::min(notice_at, i);
        }
        if (q.path.rfind("/interactions/" + start_id + "/", 0) == 0) answer_at = std::min(answer_at, i);
    }
    EXPECT_LT(notice_at, answer_at) << "/start answered before its notice";
    EXPECT_NE(r.log.find("task_manager_start initiated"), std::string::npos);
    EXPECT_NE(r.log.find("scheduler now running"), std::string::npos);

    // The log channel carried the run's records: every forwarded piece, in order, is the log
    // file's text (emptied by /start) from its beginning on.
    // The forwarder reads each line end as one line feed; the logger writes CR LF.
    std::string log_text;
    for (std::size_t i = 0; i < r.log.size(); ++i) {
        if (!(r.log[i] == '\r' && i + 1 < r.log.size() && r.log[i + 1] == '\n')) log_text += r.log[i];
    }
    const std::string head = "New logs:\n```";
    std::string forwarded;
    std::size_t at = 0;
    bool first_piece = true;
    for (auto it = notice == log_texts.end() ? log_texts.end() : notice + 1; it != log_texts.end(); ++it) {
        if (it->rfind(head, 0) != 0 || it->size() < head.size() + 3) continue;
        const std::string piece = it->substr(head.size(), it->size() - head.size() - 3);
        if (piece == "log limit reached 2000 skipping") continue;
        const auto found = log_text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "forwarded text that is not in the log: " << piece;
        if (first_piece) {
            EXPECT_EQ(found, 0u) << "the first forwarded text is not the log's beginning";
        }
        first_piece = false;
        at = found + piece.size();
        forwarded += piece;
    }
    for (const char* record : {"task_manager_start initiated", "scheduler now running", "تنفيذ المهمة: pego1",
                               "تنفيذ المهمة: pause", "تنفيذ المهمة: pego2"}) {
        EXPECT_NE(forwarded.find(record), std::string::npos) << "not forwarded: " << record;
    }

    // /pause: after the running visit, ahead of the due pego2, the character lay in the render
    // bed's pod for the pause and nothing ran meanwhile.
    EXPECT_TRUE(printed.printed("pause task skipping adding back "));
    const long pego1_taken = index_of(r, [](const json& e) {
        return e.value("event", "") == "item_moved" && e.value("from", "") == "pego1";
    });
    const long in_pod = index_of(r, [](const json& e) { return e.value("event", "") == "entered_pod"; }, pego1_taken);
    const long out_of_pod = index_of(r, [](const json& e) { return e.value("event", "") == "left_pod"; }, in_pod);
    const long to_pego2 = index_of(r, [](const json& e) {
        return e.value("event", "") == "teleported" && e.value("to", "") == "pego2";
    });
    ASSERT_GE(pego1_taken, 0);
    ASSERT_GT(in_pod, pego1_taken) << "the pause did not lie in the pod after the first visit";
    EXPECT_GT(out_of_pod, in_pod);
    EXPECT_GT(to_pego2, out_of_pod) << "the added station was visited before the pause ended";
    EXPECT_EQ(index_of(r, [](const json& e) { return e.value("event", "") == "teleported"; }, in_pod + 1),
              index_of(r, [](const json& e) { return e.value("event", "") == "teleported"; }, out_of_pod))
        << "the character travelled during the pause";
    const long pause_began = clock_of_record(r.log, "تنفيذ المهمة: pause");
    const long pego2_began = clock_of_record(r.log, "تنفيذ المهمة: pego2");
    ASSERT_GE(pause_began, 0);
    ASSERT_GE(pego2_began, 0);
    EXPECT_GE((pego2_began - pause_began + 86400) % 86400, PAUSE_SECONDS - 1);
    const bool paused_then = std::any_of(snapshots.begin(), snapshots.end(), [&](const auto& s) {
        return s.first >= pause_sent && s.second.value("running", json()) == json("pause");
    });
    EXPECT_TRUE(paused_then);

    // The queue embeds follow the snapshots in order: each shows the queue of a snapshot printed
    // before it came and no older than the one the embed before it showed (on a loaded machine
    // several snapshots can be printed while one refresh is on its way), with the pause that
    // /pause queued between two snapshots; the waiting rows' times are the snapshots' due times.
    const std::map<std::string, int> priorities{{"pego1", 2}, {"pego2", 2}, {"render", 8}, {"pause", 1}};
    for (const auto& [channel, queue] : {std::pair{ACTIVE_CHANNEL, "active_queue"}, std::pair{WAITING_CHANNEL, "waiting_queue"}}) {
        std::vector<std::string> seen;
        std::size_t oldest = 0;  // the snapshot the embed before it showed
        const auto posts = posts_to(server, channel);
        EXPECT_GE(posts.size(), 2u) << queue;
        for (const auto& post : posts) {
            const auto body = post.json();
            ASSERT_TRUE(body.contains("embeds")) << body.dump();
            const auto& embed = body["embeds"][0];
            EXPECT_EQ(embed.value("title", ""), queue);
            const auto rows = rows_of(embed);
            std::vector<std::string> shown;
            for (const auto& row : rows) {
                shown.push_back(row.name);
                EXPECT_EQ(row.priority, priorities.count(row.name) ? priorities.at(row.name) : -1) << row.name;
                if (std::string(queue) == "active_queue") {
                    EXPECT_EQ(row.execution, "READY");
                }
            }
            if (rows.empty()) {
                EXPECT_EQ(embed, json({{"title", queue}, {"fields", {{{"name", queue}, {"value", "empty"}, {"inline", true}}}}}))
                    << "an embed without rows is the empty queue's";
            }
            std::sort(shown.begin(), shown.end());
            seen.push_back(json(shown).dump());
            const auto shows = [&](const std::pair<clock_type::time_point, json>& taken) {
                const auto& [when, snapshot] = taken;
                auto expected = sorted_names(snapshot.value(std::string(queue) == "active_queue" ? "active" : "waiting", json::array()));
                auto with_pause = expected;
                with_pause.push_back("pause");
                std::sort(with_pause.begin(), with_pause.end());
                if (shown != expected && !(post.received_at > pause_sent && pause_sent != clock_type::time_point{} &&
                                           std::string(queue) == "waiting_queue" && shown == with_pause)) {
                    return false;
                }
                if (std::string(queue) != "waiting_queue") return true;
                // <t:due:R> against the snapshot's whole seconds left, as wall-clock times.
                const double snapshot_epoch = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
                                              std::chrono::duration<double>(clock_type::now() - when).count();
                for (const auto& row : rows) {
                    for (const auto& w : snapshot.value("waiting", json::array())) {
                        if (w.value("name", "") != row.name) continue;
                        const double due = std::stod(row.execution.substr(3, row.execution.size() - 6));
                        if (std::abs(due - (snapshot_epoch + w.value("remaining", 0.0))) > 3.0) return false;
                    }
                }
                return true;
            };
            ASSERT_LE(snapshots.front().first, post.received_at) << queue << " was posted before the first snapshot";
            bool matched = false;
            for (std::size_t i = oldest; i < snapshots.size() && snapshots[i].first <= post.received_at && !matched; ++i) {
                matched = shows(snapshots[i]);
                if (matched) oldest = i;
            }
            std::string times;
            for (const auto& row : rows) times += " " + row.name + " " + row.execution;
            EXPECT_TRUE(matched) << queue << " embed " << json(shown).dump() << times
                                 << " matches no snapshot before it, from the one the embed before it showed";
        }
        std::sort(seen.begin(), seen.end());
        if (std::string(queue) == "waiting_queue") {
            // The waiting queue changes in every run (empty at the start, the visited stations later).
            EXPECT_GE(std::unique(seen.begin(), seen.end()) - seen.begin(), 2) << "the waiting queue's embed never changed";
        }
        // Cleared before each refresh: the channel holds the last embed alone.
        EXPECT_EQ(channels.messages[channel].size(), 1u) << queue;
    }
    EXPECT_EQ(r.log.find(" - ERROR - "), std::string::npos) << "the road logged an error";
}

}  // namespace
}  // namespace practice
