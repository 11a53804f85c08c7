// The fake Discord over TLS: the client reaches it through https and wss when it trusts the
// authority that signed the fake's certificate, and refuses it when it does not.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <gtest/gtest.h>

#include "client_fixture.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own authority and server certificate, made by openssl in a fresh temporary
// folder. Qt's default TLS configuration is process-wide, so `saved` copies it when the fixture is
// constructed, before a test body can change it, and TearDown puts it back.
struct tls_fake : ::testing::Test {
    fs::path folder;
    std::string certificate_pem, key_pem;
    QList<QSslCertificate> authority;
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();

    void SetUp() override {
        if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "Qt has no TLS backend here";
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer;
        // afterwards `pattern` holds the real path. `folder` is set only once that has worked, and
        // stays empty otherwise.
        std::string pattern = (fs::temp_directory_path() / "discord_tls_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::ofstream(folder / "server.ext") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                                "extendedKeyUsage=serverAuth\n";
        // Three steps joined by &&, so the first failure ends the chain: a self-signed authority,
        // a key and signing request for the server, then the server certificate signed by that
        // authority. -nodes leaves the keys unencrypted, so they can be read without a passphrase.
        const std::string commands =
            "cd '" + folder.string() +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -keyout ca.key -out ca.pem "
            "-subj '/CN=fake discord authority' -addext 'basicConstraints=critical,CA:TRUE' "
            "-addext 'keyUsage=critical,keyCertSign' && "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=127.0.0.1' && "
            "openssl x509 -req -days 1 -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-extfile server.ext -out server.pem";
        // The braces group the whole chain so that the redirection silences every command in it,
        // not just the last. A machine without a working openssl skips the test instead of failing
        // it.
        if (std::system(("{ " + commands + " ; } >/dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "openssl could not make a test authority";
        certificate_pem = read_text(folder / "server.pem");
        key_pem = read_text(folder / "server.key");
        authority = QSslCertificate::fromPath(QString::fromStdString((folder / "ca.pem").string()));
        ASSERT_EQ(authority.size(), 1);
    }

    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp skipped or failed, so this must work with
        // nothing created. Without the restore, the test authority would stay the default trust
        // for later tests in the process.
        QSslConfiguration::setDefaultConfiguration(saved);
        std::error_code ec;
        // The empty check covers a SetUp that stopped before the folder existed. The error_code
        // overload reports a failed removal through `ec` instead of throwing out of TearDown.
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    // Replaces the default authorities with the test one rather than adding to them. It has to run
    // before the client connects, because only configurations taken from the default afterwards
    // see the change.
    void trust_the_authority() {
        auto tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(authority);
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    fake::server_options secure() const {
        fake::server_options o;
        o.certificate_pem = certificate_pem;
        o.key_pem = key_pem;
        return o;
    }

    discord::client_settings settings_for(const fake::discord_server& server, std::vector<std::string>& lines) {
        discord::client_settings s;
        s.api_base = server.api_base();
        s.gateway_base = "wss://127.0.0.1:9";
        s.random_unit = [] { return 0.5; };
        // The sink keeps a reference to the caller's vector, which therefore has to outlive the
        // client. Both tests declare `lines` before `bot`, so it is destroyed after it.
        s.log = [&lines](discord::log_level, const std::string& line) { lines.push_back(line); };
        return s;
    }
};

TEST_F(tls_fake, a_trusted_fake_is_reached_through_https_and_wss) {
    trust_the_authority();
    fake::discord_server server(secure());
    ASSERT_TRUE(server.listening()) << server.listen_error();
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test; the port after the colon is left open.
    EXPECT_EQ(server.api_base().rfind("https://127.0.0.1:", 0), 0u) << server.api_base();
    EXPECT_EQ(server.gateway_url().rfind("wss://127.0.0.1:", 0), 0u) << server.gateway_url();
    std::vector<std::string> lines;
    discord::client bot(settings_for(server, lines));
    bool ready = false;
    bot.on_ready([&](const discord::ready_info&) { ready = true; });
    bot.start(fake::test_token);
    ASSERT_TRUE(fake::wait_until([&] { return ready; }, 15000)) << (lines.empty() ? "" : lines.back());
    std::optional<discord::reply> sent;
    discord::outgoing_message hello;
    hello.content = "over tls";
    bot.send_message(500, hello, [&](const discord::reply& r) { sent = r; });
    ASSERT_TRUE(fake::wait_until([&] { return sent.has_value(); }, 15000));
    EXPECT_TRUE(sent->ok()) << sent->error;
    // The fatal size check has to come first: the next line indexes element 0, which does not
    // exist if no request arrived.
    ASSERT_EQ(server.requests_to("POST", "/channels/500/messages").size(), 1u);
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages")[0].json().value("content", ""), "over tls");
    bot.close();
}

TEST_F(tls_fake, an_untrusted_certificate_ends_the_attempt) {
    fake::discord_server server(secure());  // the default trust holds no test authority
    ASSERT_TRUE(server.listening()) << server.listen_error();
    std::vector<std::string> lines;
    discord::client bot(settings_for(server, lines));
    bool ready = false;
    bot.on_ready([&](const discord::ready_info&) { ready = true; });
    bot.start(fake::test_token);
    // The result is not used here, because a log that stayed empty is caught by the ASSERT_FALSE
    // below.
    fake::wait_until([&] { return !lines.empty(); }, 15000);
    // The next two checks are about things that must not happen. The extra 300 ms after the first
    // log line give a late ready event or request the chance to show up and fail them.
    fake::spin(300);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(server.requests.empty()) << "a request got through an untrusted certificate";
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("SSL handshake failed"), std::string::npos) << lines.front();
    bot.close();
}

}  // namespace
