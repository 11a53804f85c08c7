// The file steps of whole-file writes as the fake desktop and POSIX give them: real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake.hpp"
#include "platform/files.hpp"

namespace {

namespace fs = std::filesystem;

class FileSteps : public ::testing::Test {
protected:
    void SetUp() override {
        platform::fake::install();
        dir = fs::temp_directory_path() /
              ("qv_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(FileSteps, ReplaceMovesTheNewFileOverTheOld) {
    put(dir / "new.tmp", "new");
    put(dir / "a.json", "old");
    EXPECT_FALSE(platform::replace_file(dir / "new.tmp", dir / "a.json"));
    EXPECT_EQ(get(dir / "a.json"), "new");
    EXPECT_FALSE(fs::exists(dir / "new.tmp"));
    EXPECT_TRUE(platform::replace_file(dir / "missing.tmp", dir / "a.json"));  // an error, the old file kept
    EXPECT_EQ(get(dir / "a.json"), "new");
}

TEST_F(FileSteps, AWriteStampTellsARewriteOfTheSameSizeApart) {
    // Rewritten until the file system's clock moves on, a few milliseconds: well inside a second.
    put(dir / "a.png", "aaaa");
    std::error_code ec;
    const auto first = platform::write_stamp(dir / "a.png", ec);
    ASSERT_FALSE(ec);
    auto later = first;
    for (int i = 0; i < 100000 && later == first; ++i) {
        put(dir / "a.png", "bbbb");
        later = platform::write_stamp(dir / "a.png", ec);
    }
    EXPECT_NE(later, first);
    // Whole seconds would tell the two apart only once the second turns.
    constexpr std::int64_t second = 10'000'000;
    EXPECT_TRUE(first % second != 0 || later % second != 0) << first << " " << later;
    platform::write_stamp(dir / "missing.png", ec);
    EXPECT_TRUE(ec);
}

TEST_F(FileSteps, MakingFoldersMakesTheMissingOnesAndSaysWhyItCannot) {
    const fs::path deep = dir / u8"قوالب" / "a" / "b";
    EXPECT_FALSE(platform::make_folders(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(platform::make_folders(deep));  // there already
    EXPECT_FALSE(platform::make_folders(dir / u8"قوالب" / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(deep / "c"));
    put(dir / "plain", "x");
    for (const fs::path& refused : {dir / "plain", dir / "plain" / "templates", dir / "plain" / "a" / "b"}) {
        const std::error_code ec = platform::make_folders(refused);
        EXPECT_TRUE(ec) << refused;
#ifdef _WIN32
        // Windows' own code, which its own words describe.
        EXPECT_EQ(ec.category(), std::system_category()) << refused << ": " << ec.message();
#endif
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "plain"));
}

#ifndef _WIN32
TEST_F(FileSteps, OwnerOnlyLeavesReadAndWriteForTheOwnerAlone) {
    put(dir / "token.json", "{}");
    fs::permissions(dir / "token.json", fs::perms::all, fs::perm_options::replace);
    EXPECT_FALSE(platform::restrict_to_owner(dir / "token.json"));
    EXPECT_EQ(fs::status(dir / "token.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(platform::restrict_to_owner(dir / "missing.json"));
}
#endif

}  // namespace
