#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/json_store.hpp"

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

TEST_F(JsonStore, TellsTheFourReadOutcomesApart) {
    put("empty.json", "");
    put("spaces.json", " \r\n\t ");
    put("broken.json", "{\"a\": ");
    put("bom.json", "\xEF\xBB\xBF{}");
    put("good.json", "{\"b\": 1, \"a\": [true]}");

    EXPECT_EQ(common::read_json(dir / "none.json").outcome, common::read_outcome::missing);
    EXPECT_EQ(common::read_json(dir / "empty.json").outcome, common::read_outcome::blank);
    EXPECT_EQ(common::read_json(dir / "spaces.json").outcome, common::read_outcome::blank);

    for (const char* name : {"broken.json", "bom.json"}) {
        const auto r = common::read_json(dir / name);
        EXPECT_EQ(r.outcome, common::read_outcome::malformed) << name;
        EXPECT_NE(r.error.find((dir / name).string()), std::string::npos) << r.error;
    }
    EXPECT_NE(common::read_json(dir / "broken.json").error.find("parse error"), std::string::npos);

    const auto good = common::read_json(dir / "good.json");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.document.begin().key(), "b");  // file order kept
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
