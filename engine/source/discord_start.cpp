#include "source/discord_start.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include <QCoreApplication>

#include "platform/error_text.hpp"
#include "source/console_output.hpp"
#include "source/discord_commands/channel_ids.hpp"
#include "source/discord_commands/commands.hpp"
#include "source/discord_commands/dedi_commands.hpp"
#include "source/discord_commands/dudez_commands.hpp"
#include "source/discord_commands/pego_commands.hpp"
#include "source/settings.hpp"
#include "source/start_up.hpp"

namespace source::discord_start {
namespace {

std::optional<discord::client_settings> chosen_settings;

void load_group(discord::client& bot, const std::string& name) {
    if (name == "commands") {
        // The first group's load brings the whole automation layer with it.
        start_up::load_automation_layer();
        discord_commands::commands::setup(bot);
    } else if (name == "dedi_commands") {
        discord_commands::dedi_commands::setup(bot);
    } else if (name == "dudez_commands") {
        discord_commands::dudez_commands::setup(bot);
    } else if (name == "pego_commands") {
        discord_commands::pego_commands::setup(bot);
    } else {
        throw std::invalid_argument("no command group named " + name);
    }
}

void announce_ready(discord::client& bot, const discord::ready_info& info) {
    const auto channel_id =
        discord_commands::channel_ids::to_channel_id(settings::current().log_channel_dudez, "log_channel_dudez");
    const std::string logged_in = "logged in as " + info.bot_user.rendered_name();
    if (!bot.get_channel(channel_id)) {
        console_output::print_line(logged_in, true);
        return;
    }
    discord::outgoing_message notice;
    notice.content = "bot ready to start";
    bot.send_message(channel_id, notice, [&bot, logged_in](const discord::reply& sent) {
        if (!sent.ok()) {
            bot.report_error("the ready handler", sent.error);
            return;
        }
        console_output::print_line(logged_in, true);
    });
}

}  // namespace

void load_cogs(discord::client& bot) {
    for (const char* name : DISCORD_COGS) {
        console_output::print_line(name, true);
        load_group(bot, name);
    }
}

void register_on_ready(discord::client& bot) {
    bot.on_ready([&bot](const discord::ready_info& info) {
        bot.publish_commands([&bot, info](const discord::reply& published) {
            if (!published.ok()) {
                bot.report_error("the ready handler", published.error);
                return;
            }
            try {
                announce_ready(bot, info);
            } catch (const std::exception& failure) {
                bot.report_error("the ready handler", platform::exception_text(failure));
            }
        });
    });
}

discord::client_settings client_settings() {
    if (chosen_settings) return *chosen_settings;
    return {};
}

void set_client_settings(std::optional<discord::client_settings> settings) { chosen_settings = std::move(settings); }

void run_with_discord() {
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "quorvel";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    discord::client bot(client_settings());
    load_cogs(bot);
    register_on_ready(bot);
    bot.run(settings::current().discord_api_key);
}

}  // namespace source::discord_start
