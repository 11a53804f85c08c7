/*
 * Sorts gateway close codes by what the connection can still do, and works out how long to wait
 * before reconnecting. On a lost connection the gateway asks first whether the code is fatal and
 * gives up if so. Otherwise it drops the session when the code ends it, then reconnects after the
 * delay.
 */
#include <algorithm>
#include <cmath>

#include "discord/gateway.hpp"

namespace discord {

bool is_fatal_close_code(int code) {
    switch (code) {
        case 4004:  // authentication failed
        case 4010:  // invalid shard
        case 4011:  // sharding required
        case 4012:  // invalid API version
        case 4013:  // invalid intents
        case 4014:  // disallowed intents
            return true;
        default:
            return false;
    }
}

// These codes still allow a reconnect, but the gateway must identify afresh instead of resuming.
bool ends_session(int code) {
    return code == 4007 || code == 4009;
}

std::string close_code_meaning(int code) {
    switch (code) {
        case 1000: return "normal closure";
        case 1001: return "going away";
        case 1006: return "connection lost without a close frame";
        case 4000: return "unknown error";
        case 4001: return "unknown opcode";
        case 4002: return "decode error";
        case 4003: return "not authenticated";
        case 4004: return "authentication failed: Discord refused the token";
        case 4005: return "already authenticated";
        case 4007: return "invalid sequence number on resume";
        case 4008: return "rate limited";
        case 4009: return "session timed out";
        case 4010: return "invalid shard";
        case 4011: return "sharding required";
        case 4012: return "invalid API version";
        case 4013: return "invalid intents";
        case 4014:
            return "disallowed intents: a privileged intent (such as Message Content) is not enabled for this bot "
                   "in the developer portal";
        default: return "close code " + std::to_string(code);
    }
}

double reconnect_delay(int failures, double base, double cap) {
    // With base 1 and cap 60, failures 0, 3 and 6 give 1, 8 and 60 (64 capped). Negative counts
    // act as 0.
    const double grown = base * std::pow(2.0, std::clamp(failures, 0, 62));
    // A negative cap counts as 0, because std::clamp needs its lower bound not to exceed the
    // upper.
    return std::clamp(grown, 0.0, std::max(0.0, cap));
}

}  // namespace discord
