#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/json_store.hpp"
#include "common/testing/read_cases.hpp"
#include "common/unicode.hpp"

namespace fs = std::filesystem;

namespace {

class JsonStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qv_store_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(JsonStore, EveryReadOutcomeOfTheSharedTable) {
    const bool bits_bind = common::testing::permission_bits_bind();
    for (const auto& c : common::testing::read_cases()) {
        if (c.needs_permission_bits && !bits_bind) continue;
        const fs::path file = dir / "case" / "data.json";
        fs::create_directories(file.parent_path());
        c.lay_out(file);
        for (const auto trimmed : {common::white_space::json, common::white_space::unicode}) {
            const bool unicode = trimmed == common::white_space::unicode;
            SCOPED_TRACE(c.name + (unicode ? " (Unicode white space)" : " (JSON white space)"));
            const auto r = common::read_json(file, trimmed);
            EXPECT_EQ(r.outcome, c.outcome(trimmed));
            if (r.outcome == common::read_outcome::unreadable) {
                EXPECT_EQ(r.cause, c.cause);
            } else {
                EXPECT_EQ(r.cause, common::unreadable_cause::none);
            }
            if (r.outcome == common::read_outcome::unreadable || r.outcome == common::read_outcome::malformed) {
                EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
            }
            if (r.ok()) {
                EXPECT_EQ(r.document, c.document);
                EXPECT_EQ(r.document.dump(), c.document.dump());  // file order kept
            }
        }
        common::testing::clear_case(file);
    }
}

TEST_F(JsonStore, TheReasonsOfAnUnusableFile) {
    put("broken.json", "{\"a\": ");
    put("bom.json", "\xEF\xBB\xBF{}");
    put("latin1.json", "{\"name\": \"caf\xE9\"}");
    EXPECT_NE(common::read_json(dir / "broken.json").error.find("parse error"), std::string::npos);
    EXPECT_NE(common::read_json(dir / "bom.json").error.find("byte-order mark"), std::string::npos);
    EXPECT_NE(common::read_json(dir / "latin1.json").error.find("not valid UTF-8 (first bad byte at offset 13)"),
              std::string::npos);
    EXPECT_NE(common::read_json(dir).error.find("folder"), std::string::npos);
}

TEST(Unicode, StrictUtf8) {
    struct row {
        const char* bytes;
        std::optional<std::size_t> first_bad;
    };
    const row rows[] = {
        {"plain", std::nullopt},
        {"\xD9\x8A\xE3\x80\x80\xF0\x9F\x98\x80", std::nullopt},  // 2, 3 and 4 bytes
        {"\xF4\x8F\xBF\xBF", std::nullopt},                        // U+10FFFF
        {"ab\x80", 2},                                              // a lone continuation byte
        {"\xC0\xAF", 0},                                             // overlong '/'
        {"\xE0\x80\xAF", 0},                                         // overlong in three bytes
        {"\xED\xB0\x80", 0},                                         // a surrogate
        {"\xF4\x90\x80\x80", 0},                                     // above U+10FFFF
        {"x\xE3\x80", 1},                                            // cut off at the end
        {"\xFF", 0},
    };
    for (const auto& r : rows) EXPECT_EQ(common::first_invalid_utf8(r.bytes), r.first_bad) << r.bytes;
}

TEST(Unicode, TrimsEveryWhiteSpaceCharacterAndNothingElse) {
    EXPECT_EQ(common::trim_unicode_white_space("\xC2\xA0\f {} \xE2\x80\xAF\xE3\x80\x80\v"), "{}");
    EXPECT_EQ(common::trim_unicode_white_space("\xE2\x80\x8B{}"), "\xE2\x80\x8B{}");  // zero width space is not
    EXPECT_EQ(common::trim_unicode_white_space("\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}");  // nor is the byte-order mark
    EXPECT_EQ(common::trim_unicode_white_space("{\xC2\xA0}"), "{\xC2\xA0}");
    EXPECT_EQ(common::trim_unicode_white_space("\xC2\x85\xE2\x80\xA8\xE2\x80\xA9"), "");
    EXPECT_EQ(common::trim_unicode_white_space("\xD9\x8A "), "\xD9\x8A");
}

TEST_F(JsonStore, WritesTheFixedLayout) {
    common::json doc;
    doc["zeta"] = "غرفة";
    doc["alpha"] = 1.0;
    doc["list"] = common::json::array({1, 1e-05});
    doc["empty"] = common::json::object();
    doc["none"] = common::json::array();
    common::write_json(dir / "s.json", doc);
    EXPECT_EQ(get("s.json"),
              "{\r\n"
              "    \"zeta\": \"\\u063a\\u0631\\u0641\\u0629\",\r\n"
              "    \"alpha\": 1.0,\r\n"
              "    \"list\": [\r\n"
              "        1,\r\n"
              "        1e-05\r\n"
              "    ],\r\n"
              "    \"empty\": {},\r\n"
              "    \"none\": []\r\n"
              "}");
    const auto back = common::read_json(dir / "s.json");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.document["zeta"], "غرفة");
    EXPECT_EQ(back.document, doc);

    common::write_json(dir / "lf.json", common::json{{"a", 1}}, {.line_ending = "\n"});
    EXPECT_EQ(get("lf.json"), "{\n    \"a\": 1\n}");
}

TEST_F(JsonStore, RefusesNaNAndInfinityAndKeepsTheOldFile) {
    put("s.json", "{\"old\": true}");
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        common::json doc{{"nested", common::json::array({1, bad})}};
        EXPECT_THROW(common::write_json(dir / "s.json", doc), common::write_error);
    }
    EXPECT_EQ(get("s.json"), "{\"old\": true}");
}

TEST_F(JsonStore, FailedWriteLeavesTheOldFileAndNoLitter) {
    // A name so long that its temporary sibling cannot be created, whatever the rights.
    const std::string name(240, 'n');
    put(name, "{\"old\": true}");
    EXPECT_THROW(common::write_json(dir / name, common::json{{"new", 1}}), common::write_error);
    EXPECT_EQ(get(name), "{\"old\": true}");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(JsonStore, ReplacesWholeAndCanBeOwnerOnly) {
    common::write_json(dir / "s.json", common::json{{"a", 1}});
    common::write_json(dir / "s.json", common::json{{"b", 2}}, {.owner_only = true});
    EXPECT_EQ(get("s.json"), "{\r\n    \"b\": 2\r\n}");
#ifndef _WIN32  // Windows has access lists instead: platform/win32/tests reads the file's
    const auto perms = fs::status(dir / "s.json").permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
