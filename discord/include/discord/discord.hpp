#pragma once
// The Discord bot client library, table of contents.
#include "discord/client.hpp"          // the client: connection, commands, messages, loop services
#include "discord/gateway.hpp"         // gateway connection, intents, close codes, backoff
#include "discord/rest.hpp"            // REST routes, answers, the rate-limited REST client
#include "discord/rate_limits.hpp"     // buckets, 429 waits, the global limit
#include "discord/commands.hpp"        // slash commands, the command tree, command groups
#include "discord/interactions.hpp"    // interactions and their answers, select menus
#include "discord/messages.hpp"        // outgoing messages, purge plans
#include "discord/embeds.hpp"          // embeds
#include "discord/channel_cache.hpp"   // channels known from guild events
#include "discord/event_loop.hpp"      // timers, run_blocking outcomes
#include "discord/errors.hpp"          // log sink, token hiding, fatal errors
#include "discord/types.hpp"           // ids, users, channels
