#include <map>

#include "common/testing/read_cases.hpp"
#include "engine_test_support.hpp"

namespace engine_test {
namespace {

using source::settings::settings_error;

class settings_test : public engine_test {
protected:
    // The error from_document throws for the document, as "kind: message".
    static std::string load_error(const common::json& document) {
        try {
            source::settings::from_document(document);
        } catch (const settings_error& e) {
            return e.kind() + ": " + e.what();
        }
        return "loaded";
    }
};

TEST_F(settings_test, only_the_required_keys_give_the_defaults) {
    const auto s = settings_with();
    EXPECT_EQ(s.replicator, "replicator");
    EXPECT_EQ(s.shard, "shard");
    EXPECT_EQ(s.lab, "lab");
    EXPECT_EQ(s.dudez_visit_delay, 7200);
    EXPECT_EQ(s.industry_visit_delay, 2700);
    EXPECT_EQ(s.pego_visit_delay, 1800);
    EXPECT_TRUE(s.discord_enabled);
    EXPECT_TRUE(s.pego_enabled);
    EXPECT_FALSE(s.pego_combined);
    EXPECT_FALSE(s.y_trap_enabled);
    EXPECT_FALSE(s.polymer_enabled);
    EXPECT_FALSE(s.industry_cement_enabled);
    EXPECT_FALSE(s.industry_element_enabled);
    EXPECT_FALSE(s.industry_element_shard_enabled);
    EXPECT_FALSE(s.industry_electronics_enabled);
    EXPECT_FALSE(s.industry_tek_ceiling_enabled);
    EXPECT_EQ(s.bed_spawn, "render bed");
    EXPECT_DOUBLE_EQ(s.render_pushout, 90.0);
    EXPECT_EQ(s.height_grind, 2);
}

TEST_F(settings_test, each_required_key_missing_is_named) {
    const common::json all = required_settings();
    for (const auto& [key, value] : all.items()) {
        common::json document = required_settings();
        document.erase(key);
        const std::string error = load_error(document);
        EXPECT_EQ(error.rfind("missing key: ", 0), 0u) << key << ": " << error;
        EXPECT_NE(error.find("\"" + key + "\""), std::string::npos) << error;
    }
}

TEST_F(settings_test, the_first_absent_key_in_table_order_is_named) {
    common::json document = required_settings();
    for (const char* key : {"singleplayer", "station_yaw", "render_pushout", "lag_offset"}) document.erase(key);
    EXPECT_NE(load_error(document).find("\"lag_offset\""), std::string::npos);
    document["lag_offset"] = 1;
    // singleplayer is needed to choose the yaw, before station_yaw and render_pushout
    EXPECT_NE(load_error(document).find("\"singleplayer\""), std::string::npos);
}

TEST_F(settings_test, station_yaw_follows_the_active_world) {
    struct yaw_case {
        bool singleplayer;
        common::json extra;
        double expected;
    };
    const std::vector<yaw_case> cases{
        {true, {{"station_yaw_singleplayer", 12.5}}, 12.5},
        {false, {{"station_yaw_singleplayer", 12.5}}, 0.0},
        {false, {{"station_yaw_official", -40}}, -40.0},
        {true, {{"station_yaw_official", -40}}, 0.0},
    };
    for (const auto& c : cases) {
        common::json changes = c.extra;
        changes["singleplayer"] = c.singleplayer;
        EXPECT_DOUBLE_EQ(settings_with(changes).station_yaw, c.expected) << changes.dump();
    }
    common::json document = required_settings();
    document.erase("station_yaw");
    document["station_yaw_singleplayer"] = 1;
    document["station_yaw_official"] = 2;
    EXPECT_NE(load_error(document).find("\"station_yaw\""), std::string::npos);
}

TEST_F(settings_test, cement_follows_polymer_unless_set) {
    EXPECT_TRUE(settings_with({{"polymer_enabled", true}}).industry_cement_enabled);
    EXPECT_FALSE(settings_with({{"polymer_enabled", true}, {"industry_cement_enabled", false}}).industry_cement_enabled);
    EXPECT_TRUE(settings_with({{"industry_cement_enabled", true}}).industry_cement_enabled);
}

TEST_F(settings_test, whole_numbers_and_reals_are_taken_as_numbers) {
    const auto s = settings_with({{"station_yaw", 0}, {"lag_offset", 2}, {"dudez_visit_delay", 3600.0}});
    EXPECT_DOUBLE_EQ(s.station_yaw, 0.0);
    EXPECT_DOUBLE_EQ(s.lag_offset, 2.0);
    EXPECT_EQ(s.dudez_visit_delay, 3600);
}

TEST_F(settings_test, channel_ids_are_digits_numbers_or_empty) {
    const auto s = settings_with({{"log_channel_dudez", "1234567890123456789"},
                                  {"log_active_queue", 987654321012345678ULL},
                                  {"log_wait_queue", ""}});
    EXPECT_EQ(s.log_channel_dudez, "1234567890123456789");
    EXPECT_EQ(s.log_active_queue, "987654321012345678");
    EXPECT_EQ(s.log_wait_queue, "");
}

TEST_F(settings_test, a_value_of_the_wrong_type_is_refused_naming_the_key) {
    const std::vector<std::pair<std::string, common::json>> cases{
        {"lag_offset", "1.0"},         {"bed_spawn", 5},
        {"external_berry", "false"},   {"height_ele", 2.5},
        {"singleplayer", 0},           {"discord_enabled", "no"},
        {"pego_visit_delay", "1800"},  {"log_channel_dudez", "general"},
        {"log_wait_queue", -4},        {"log_active_queue", true},
        {"replicator", nullptr},       {"station_yaw_official", "north"},
        {"discord_api_key", 12345},    {"server_number", 2154},
    };
    for (const auto& [key, value] : cases) {
        common::json document = required_settings();
        document[key] = value;
        const std::string error = load_error(document);
        EXPECT_EQ(error.rfind("wrong type: ", 0), 0u) << key << ": " << error;
        EXPECT_NE(error.find("\"" + key + "\""), std::string::npos) << error;
    }
}

TEST_F(settings_test, with_discord_off_the_discord_keys_must_still_be_present) {
    common::json document = required_settings();
    document["discord_enabled"] = false;
    document.erase("discord_api_key");
    EXPECT_NE(load_error(document).find("\"discord_api_key\""), std::string::npos);
}

TEST_F(settings_test, delays_and_lag_offset_out_of_range_stop_the_start_naming_the_key) {
    struct range_case {
        const char* key;
        common::json value;
        const char* refusal;  // nullptr: loaded unchanged
    };
    const std::vector<range_case> cases{
        {"pego_visit_delay", 0, "must be 1 second or more, not 0"},
        {"pego_visit_delay", -5, "must be 1 second or more, not -5"},
        {"dudez_visit_delay", 0, "must be 1 second or more, not 0"},
        {"dudez_visit_delay", -7200.0, "must be 1 second or more, not -7200"},
        {"industry_visit_delay", -1, "must be 1 second or more, not -1"},
        {"pego_visit_delay", 1, nullptr},
        {"dudez_visit_delay", 7200, nullptr},
        {"industry_visit_delay", 86400.0, nullptr},
        {"lag_offset", 0, "must be above 0 and at most 100, not 0"},
        {"lag_offset", -1, "must be above 0 and at most 100, not -1"},
        {"lag_offset", 100.5, "must be above 0 and at most 100, not 100.5"},
        {"lag_offset", 1e10, "must be above 0 and at most 100, not 10000000000.0"},
        {"lag_offset", 1e307, "must be above 0 and at most 100"},
        {"lag_offset", 0.01, nullptr},
        {"lag_offset", 1, nullptr},
        {"lag_offset", 100, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
        common::json document = required_settings();
        document[c.key] = c.value;
        const std::string error = load_error(document);
        if (!c.refusal) {
            EXPECT_EQ(error, "loaded");
            const auto s = source::settings::from_document(document);
            const std::map<std::string, double> loaded{
                {"lag_offset", s.lag_offset},
                {"pego_visit_delay", static_cast<double>(s.pego_visit_delay)},
                {"dudez_visit_delay", static_cast<double>(s.dudez_visit_delay)},
                {"industry_visit_delay", static_cast<double>(s.industry_visit_delay)},
            };
            EXPECT_DOUBLE_EQ(loaded.at(c.key), c.value.get<double>());
            continue;
        }
        EXPECT_EQ(error.rfind("out of range: the key \"" + std::string(c.key) + "\" of json_files/settings.json ", 0),
                  0u)
            << error;
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

TEST_F(settings_test, channel_ids_need_digits_only_with_discord_on) {
    struct channel_case {
        common::json value;
        std::string kept;  // with Discord off
    };
    const std::vector<channel_case> cases{
        {"\u0669\u0668\u0667", "\u0669\u0668\u0667"},  // Arabic-Indic digits, as typed on the page
        {"general", "general"},
        {" 123 ", " 123 "},
        {-4, "-4"},
        {true, "true"},
    };
    for (const char* key : {"log_channel_dudez", "log_active_queue", "log_wait_queue"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + " " + c.value.dump());
            common::json document = required_settings();
            document[key] = c.value;
            document["discord_enabled"] = true;
            const std::string on = load_error(document);
            EXPECT_EQ(on.rfind("wrong type: the key \"" + std::string(key) + "\"", 0), 0u) << on;
            document["discord_enabled"] = false;
            EXPECT_EQ(load_error(document), "loaded");
            const auto s = source::settings::from_document(document);
            const std::string& kept = std::string(key) == "log_channel_dudez"  ? s.log_channel_dudez
                                      : std::string(key) == "log_active_queue" ? s.log_active_queue
                                                                               : s.log_wait_queue;
            EXPECT_EQ(kept, c.kept);
        }
        common::json document = required_settings();
        document["discord_enabled"] = false;
        document.erase(key);
        EXPECT_EQ(load_error(document).rfind("missing key: ", 0), 0u);
    }
}

TEST_F(settings_test, file_failures_are_told_apart) {
    const fs::path file = "json_files/settings.json";
    struct file_case {
        const char* content;  // null: no file
        const char* kind;
        const char* words;
    };
    const std::vector<file_case> cases{
        {nullptr, "missing file", "json_files/settings.json"},
        {"", "malformed file", "empty"},
        {"{\"lag_offset\": ", "malformed file", "not a valid JSON document"},
        {"\xEF\xBB\xBF{}", "malformed file", "byte-order mark"},
        {"[1, 2]", "malformed file", "one JSON object"},
        {"{\"screen_resolution\": \"1440\"}", "missing key", "\"base_path\""},
        {"folder", "unreadable file", "folder"},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove_all(file, ec);
        if (c.content != nullptr && std::string(c.content) == "folder") {
            fs::create_directories(file);
        } else if (c.content != nullptr) {
            write_file(file, c.content);
        }
        try {
            source::settings::read_file(file);
            ADD_FAILURE() << "loaded: " << (c.content ? c.content : "(no file)");
        } catch (const settings_error& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

TEST_F(settings_test, every_read_outcome_with_json_white_space_only) {
    // One JSON document: only JSON's own white space surrounds it, so a form feed or a no-break
    // space makes the file malformed rather than blank or good.
    const fs::path file = "json_files/settings.json";
    const bool bits_bind = common::testing::permission_bits_bind();
    for (const auto& c : common::testing::read_cases()) {
        if (c.needs_permission_bits && !bits_bind) continue;
        SCOPED_TRACE(c.name);
        c.lay_out(file);
        std::string kind = "loaded";
        std::string message;
        try {
            source::settings::read_file(file);
        } catch (const settings_error& e) {
            kind = e.kind();
            message = e.what();
        }
        switch (c.outcome(common::white_space::json)) {
            case common::read_outcome::missing: EXPECT_EQ(kind, "missing file"); break;
            case common::read_outcome::unreadable: EXPECT_EQ(kind, "unreadable file"); break;
            case common::read_outcome::blank:
            case common::read_outcome::malformed: EXPECT_EQ(kind, "malformed file"); break;
            case common::read_outcome::document: EXPECT_TRUE(kind == "missing key" || kind == "malformed file") << kind;
        }
        EXPECT_NE(message.find("settings.json"), std::string::npos) << message;
        common::testing::clear_case(file);
    }
}

TEST_F(settings_test, no_error_text_holds_the_token) {
    const std::string token = "MTA5ODc2NTQzMjEw.secret.token-value";
    const fs::path file = "json_files/settings.json";
    std::string good = required_settings().dump();
    const std::vector<std::string> broken{
        // the parser stops inside the token
        "{\"discord_api_key\": \"" + token + "\n\"}",
        "{\"discord_api_key\": \"" + token + "\\q\"}",
        "{\"discord_api_key\": " + token + "}",
    };
    for (const auto& text : broken) {
        write_file(file, text);
        try {
            source::settings::read_file(file);
            ADD_FAILURE() << "loaded";
        } catch (const settings_error& e) {
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
    common::json document = required_settings();
    document["discord_api_key"] = common::json::array({token});
    EXPECT_EQ(load_error(document).find("secret"), std::string::npos);
}

TEST_F(settings_test, profile_path_follows_singleplayer) {
    source::settings::install(settings_with({{"singleplayer", true}}));
    EXPECT_EQ(source::settings::profile_path("stations"), "json_files/stations_singleplayer.json");
    source::settings::install(settings_with({{"singleplayer", false}}));
    EXPECT_EQ(source::settings::profile_path("dedis"), "json_files/dedis_official.json");
}

TEST_F(settings_test, load_puts_the_file_in_place) {
    common::json document = required_settings();
    document["bed_spawn"] = "pod";
    document["unknown_key"] = "ignored";
    write_file("json_files/settings.json", document.dump());
    source::settings::load();
    EXPECT_EQ(source::settings::current().bed_spawn, "pod");
}

}  // namespace
}  // namespace engine_test
