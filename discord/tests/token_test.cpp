/*
 * Checks that the bot token is masked wherever the client reports something. One test calls
 * hide_secret directly. The other runs a client against the fake server with standard error and
 * Qt's messages redirected, provokes a refused request, a throwing command and a closed gateway
 * connection, and searches everything captured for the token. The capture lasts as long as its
 * object, and the search starts only after the expected failures have been written.
 */
#include <iostream>
#include <sstream>

#include <QtGlobal>

#include <gtest/gtest.h>

#include "client_fixture.hpp"
#include "discord/errors.hpp"

namespace {

using fake::client_fixture;
using fake::http_request;
using fake::http_response;
using fake::wait_until;

// Qt takes a plain function pointer as its message handler, which cannot carry an object, so the
// target string is reached through this global. It is null outside a capture, and the handler then
// drops the message. Only one capture can be active at a time.
std::string* qt_messages = nullptr;

void capture_qt_message(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (qt_messages) *qt_messages += text.toStdString() + "\n";
}

// Standard error and Qt's own messages, captured for one test.
struct captured_output {
    std::ostringstream error_stream;
    std::string qt_text;
    std::streambuf* previous = nullptr;
    QtMessageHandler previous_handler = nullptr;

    // The target is set before the handler is installed, so the first message already has
    // somewhere to go.
    captured_output() {
        previous = std::cerr.rdbuf(error_stream.rdbuf());
        qt_messages = &qt_text;
        previous_handler = qInstallMessageHandler(capture_qt_message);
    }
    // Runs before the members are destroyed, so std::cerr never points at a dead buffer. The
    // handler is replaced before its target is cleared.
    ~captured_output() {
        std::cerr.rdbuf(previous);
        qInstallMessageHandler(previous_handler);
        qt_messages = nullptr;
    }
    std::string all() const { return error_stream.str() + qt_text; }
};

TEST(hide_secret, masks_every_occurrence) {
    // The adjacent pair TOKTOK must give two masks, and an empty secret must leave the text as it
    // is.
    EXPECT_EQ(discord::hide_secret("a TOK b TOKTOK", "TOK"), "a [token hidden] b [token hidden][token hidden]");
    EXPECT_EQ(discord::hide_secret("nothing here", ""), "nothing here");
}

TEST_F(client_fixture, the_token_appears_in_no_captured_output) {
    captured_output output;
    server.answer = [](const http_request& request) -> std::optional<http_response> {
        if (request.path == "/channels/500/messages") return http_response::json(401, {{"message", "401: Unauthorized"}, {"code", 0}});
        return std::nullopt;
    };
    auto s = settings();
    s.log = {};  // the real sink: standard error
    make_client(s);
    // The exception text carries the token on purpose, so the logged command failure would show it
    // if it were not masked.
    bot->add_command({"info", "", {}, [](discord::interaction&) {
                          throw std::runtime_error("refused while using " + fake::test_token);
                      }});
    bot->start(fake::test_token);
    ASSERT_TRUE(wait_until([&] { return !readies.empty(); }));

    deliver_interaction(fake::command_interaction("info"));
    discord::outgoing_message message;
    message.content = "hello";
    bot->send_message(500, message);
    std::string stop_reason;
    bot->on_stopped([&](const std::string& reason) { stop_reason = reason; });
    server.close(server.last(), 4004);
    // The stop and the two log lines may come in any order, so all three are awaited before the
    // output is searched.
    ASSERT_TRUE(wait_until([&] {
        return !stop_reason.empty() && output.error_stream.str().find("Unauthorized") != std::string::npos &&
               output.error_stream.str().find("/info failed") != std::string::npos;
    })) << output.all();

    // The token did travel where it belongs.
    EXPECT_EQ(server.connections.at(0)->with_op(2).at(0)["d"]["token"], fake::test_token);
    // Shows that the real token was in use during the run; without that, its absence from the
    // output would prove nothing.
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages").at(0).headers.at("authorization"), "Bot " + fake::test_token);
    // And nowhere else.
    EXPECT_NE(output.error_stream.str().find("[token hidden]"), std::string::npos);
    EXPECT_EQ(output.all().find(fake::test_token), std::string::npos) << output.all();
    EXPECT_EQ(stop_reason.find(fake::test_token), std::string::npos);
}

}  // namespace
