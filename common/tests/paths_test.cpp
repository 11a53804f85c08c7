#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/json_store.hpp"
#include "common/paths.hpp"

namespace fs = std::filesystem;

namespace {

// "محمد تجربة": Arabic letters and a space, the folder a downloaded zip lands in for a user with
// an Arabic name.
const std::string arabic = "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xaa\xd8\xac\xd8\xb1\xd8\xa8\xd8\xa9";

// The folder's name in the system's own form: UTF-16 on Windows, the UTF-8 bytes on POSIX.
fs::path system_name() {
#ifdef _WIN32
    return fs::path(std::wstring(L"\u0645\u062d\u0645\u062f \u062a\u062c\u0631\u0628\u0629"));
#else
    return fs::path(arabic);
#endif
}

TEST(Paths, TextAndPathRoundTrip) {
    for (const std::string& text : {std::string("C:/ascii/bot"), "/home/" + arabic + "/bot/json_files/settings.json",
                                    arabic, std::string("\xf0\x9f\x99\x82 smile"), std::string()}) {
        const fs::path path = common::path_from_utf8(text);
        EXPECT_EQ(common::path_to_utf8(path), text);
#ifndef _WIN32
        // POSIX: the very bytes a std::string made the path from.
        EXPECT_EQ(path.native(), text);
#endif
    }
}

TEST(Paths, ArabicTextNamesTheSameFolderAsTheSystemsOwnName) {
    EXPECT_EQ(common::path_from_utf8(arabic), system_name());
    const fs::path folder = fs::temp_directory_path() / ("qv_paths_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder);
    const fs::path made = folder / common::path_from_utf8(arabic) / "json_files";
    fs::create_directories(made);
    common::write_json(made / "settings.json", common::json{{"bed_spawn", "a"}});

    // Listed by the system under the Arabic name, and found again from the text.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(common::path_to_utf8(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{arabic});
    EXPECT_TRUE(fs::is_regular_file(folder / system_name() / "json_files" / "settings.json"));
    const std::string text = common::path_to_utf8(made / "settings.json");
    const auto read = common::read_json(common::path_from_utf8(text));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.document.at("bed_spawn"), "a");

    // The store's messages name the path as UTF-8 text.
    const auto folder_read = common::read_json(made);
    EXPECT_EQ(folder_read.error, common::path_to_utf8(made) + ": this is a folder, not a file");
    fs::remove_all(folder);
}

}  // namespace
