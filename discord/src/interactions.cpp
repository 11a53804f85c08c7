#include "discord/interactions.hpp"

#include <stdexcept>

#include <QRandomGenerator>
#include <QString>

#include "discord/messages.hpp"

namespace discord {

namespace {

constexpr int channel_message_with_source = 4;
constexpr int deferred_channel_message_with_source = 5;

const nlohmann::json& member(const nlohmann::json& data, const char* key) {
    static const nlohmann::json none;
    if (!data.is_object()) return none;
    auto it = data.find(key);
    return it == data.end() ? none : *it;
}

}  // namespace

interaction::interaction(const nlohmann::json& data, std::weak_ptr<interaction_services> services)
    : services_(std::move(services)) {
    id_ = parse_snowflake(member(data, "id"));
    if (member(data, "type").is_number_integer()) type_ = static_cast<interaction_type>(member(data, "type").get<int>());
    application_id_ = parse_snowflake(member(data, "application_id"));
    channel_id_ = parse_snowflake(member(data, "channel_id"));
    if (channel_id_ == 0) channel_id_ = parse_snowflake(member(member(data, "channel"), "id"));
    guild_id_ = parse_snowflake(member(data, "guild_id"));
    if (member(data, "token").is_string()) token_ = member(data, "token").get<std::string>();
    const auto& member_user = member(member(data, "member"), "user");
    invoker_ = parse_user(member_user.is_object() ? member_user : member(data, "user"));

    const auto& body = member(data, "data");
    if (member(body, "name").is_string()) command_name_ = member(body, "name").get<std::string>();
    if (member(body, "options").is_array()) {
        for (const auto& option : member(body, "options")) {
            if (member(option, "name").is_string() && option.contains("value")) {
                options_[option["name"].get<std::string>()] = option["value"];
            }
        }
    }
    if (member(body, "custom_id").is_string()) custom_id_ = member(body, "custom_id").get<std::string>();
    if (member(body, "values").is_array()) {
        for (const auto& value : member(body, "values")) {
            if (value.is_string()) selected_values_.push_back(value.get<std::string>());
        }
    }
}

bool interaction::has_option(const std::string& name) const {
    return options_.count(name) != 0;
}

namespace {
template <class Test>
const nlohmann::json& typed_option(const std::map<std::string, nlohmann::json>& options, const std::string& name,
                                   const char* kind, Test test) {
    auto it = options.find(name);
    if (it == options.end()) throw std::invalid_argument("the option '" + name + "' was not given");
    if (!test(it->second)) throw std::invalid_argument("the option '" + name + "' is not " + kind);
    return it->second;
}
}  // namespace

std::string interaction::text_option(const std::string& name) const {
    return typed_option(options_, name, "a text", [](const nlohmann::json& v) { return v.is_string(); }).get<std::string>();
}

std::int64_t interaction::integer_option(const std::string& name) const {
    return typed_option(options_, name, "an integer", [](const nlohmann::json& v) { return v.is_number_integer(); })
        .get<std::int64_t>();
}

double interaction::number_option(const std::string& name) const {
    return typed_option(options_, name, "a number", [](const nlohmann::json& v) { return v.is_number(); }).get<double>();
}

bool interaction::boolean_option(const std::string& name) const {
    return typed_option(options_, name, "true or false", [](const nlohmann::json& v) { return v.is_boolean(); })
        .get<bool>();
}

void interaction::respond(const outgoing_message& message, reply_handler done) {
    auto services = services_.lock();
    std::vector<std::string> ids;
    if (services) ids = services->register_menus(message.menus);
    nlohmann::json body = {{"type", channel_message_with_source}, {"data", message_payload(message, ids, true)}};
    send_answer(make_route("POST", "/interactions/{interaction_id}/{interaction_token}/callback",
                           {std::to_string(id_), token_}),
                std::move(body), ids, true, std::move(done));
}

void interaction::defer(bool ephemeral, reply_handler done) {
    nlohmann::json data = nlohmann::json::object();
    if (ephemeral) data["flags"] = ephemeral_flag;
    send_answer(make_route("POST", "/interactions/{interaction_id}/{interaction_token}/callback",
                           {std::to_string(id_), token_}),
                {{"type", deferred_channel_message_with_source}, {"data", data}}, {}, true, std::move(done));
}

void interaction::follow_up(const outgoing_message& message, reply_handler done) {
    auto services = services_.lock();
    std::vector<std::string> ids;
    if (services) ids = services->register_menus(message.menus);
    send_answer(make_route("POST", "/webhooks/{application_id}/{interaction_token}",
                           {std::to_string(application_id_), token_}),
                message_payload(message, ids, true), ids, false, std::move(done));
}

void interaction::send_answer(const route& target, nlohmann::json body, const std::vector<std::string>& menu_ids,
                              bool first_answer, reply_handler done) {
    auto services = services_.lock();
    if (!services) {
        reply gone;
        gone.error = target.key() + ": the client has closed";
        if (done) done(gone);
        return;
    }
    std::weak_ptr<interaction_services> weak = services;
    services->send(target, std::move(body),
                   [answered = answered_, weak, menu_ids, first_answer, done = std::move(done),
                    name = target.key()](const reply& result) {
                       if (result.ok()) {
                           if (first_answer) *answered = true;
                       } else if (auto owner = weak.lock(); owner && !menu_ids.empty()) {
                           owner->forget_menus(menu_ids);
                       }
                       if (done) {
                           done(result);
                       } else if (!result.ok()) {
                           if (auto owner = weak.lock()) owner->report_failure("an interaction answer", result.error);
                       }
                   });
}

select_menu_registry::select_menu_registry(std::shared_ptr<timer_service> timers) : timers_(std::move(timers)) {
    // Ids of menus posted by an earlier run must not reach this run's handlers.
    run_tag_ = QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
}

std::string select_menu_registry::add(interaction_handler handler, double timeout, std::uint64_t view) {
    const std::string id = "menu:" + run_tag_ + ":" + std::to_string(++counter_);
    auto& menu = menus_[id];
    menu.handler = std::move(handler);
    menu.timeout = timeout;
    menu.expiry = 0;
    menu.view = view;
    arm(id, menu);
    return id;
}

void select_menu_registry::remove(const std::string& id) {
    auto it = menus_.find(id);
    if (it == menus_.end()) return;
    timers_.cancel(it->second.expiry);
    menus_.erase(it);
}

void select_menu_registry::arm(const std::string& id, entry& menu) {
    timers_.cancel(menu.expiry);
    menu.expiry = timers_.call_after(menu.timeout, [this, id] { menus_.erase(id); });
}

bool select_menu_registry::dispatch(interaction& event) {
    auto it = menus_.find(event.custom_id());
    if (it == menus_.end()) return false;
    arm(it->first, it->second);
    if (const auto view = it->second.view; view != 0) {
        for (auto& [id, menu] : menus_) {
            if (menu.view == view && id != it->first) arm(id, menu);
        }
    }
    auto handler = it->second.handler;
    if (handler) handler(event);
    return true;
}

}  // namespace discord
