// An installation whose folder holds Arabic letters and a space, and a TEMP like it: the launcher's
// paths come from the toolkit's text as the start-up makes them, and name the files that are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QString>

#include "common/paths.hpp"
#include "constants/folder_layout.hpp"
#include "pages/settings_store.hpp"
#include "utilities/json_store.hpp"
#include "utilities/path_text.hpp"

namespace {

namespace fs = std::filesystem;

const QString arabic_folder = QStringLiteral("محمد تجربة");

class ArabicInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("qv_arabic_" + std::to_string(std::random_device{}()));
        const QString base_text = launcher::qt_text(base);
        install_text = base_text + QStringLiteral("/") + arabic_folder;
        temp_text = base_text + QStringLiteral("/محمد/Temp");
        const fs::path install = launcher::path_from_qt(install_text);
        fs::create_directories(install / "bot" / "json_files");
        fs::create_directories(launcher::path_from_qt(temp_text));
        launcher::set_layout(launcher::make_folder_layout(install, launcher::path_from_qt(temp_text)));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    fs::path base;
    QString install_text;
    QString temp_text;
};

TEST_F(ArabicInstallation, TheFilesAreFoundUnderTheirNames) {
    const auto& l = launcher::layout();
    // The names the system lists are the folder's own.
    std::vector<QString> names;
    for (const auto& entry : fs::directory_iterator(base)) names.push_back(launcher::qt_text(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("محمد"), arabic_folder}));
    // Compared as normal paths: Windows' separators differ from the "/" of Qt's text.
    EXPECT_EQ(l.ENGINE_EXE.parent_path().lexically_normal(),
              launcher::path_from_qt(install_text + "/bot/engine").lexically_normal());
    EXPECT_TRUE(launcher::qt_text(l.CARD_MIRROR_FILE.lexically_normal())
                    .startsWith(launcher::qt_text(launcher::path_from_qt(temp_text).lexically_normal())));

    // A setting in the file is read, a saved one lands in it, and the profile files sit beside it.
    {
        std::ofstream out(l.SETTINGS_FILE, std::ios::binary);
        out << R"({"bed_spawn": "BED07", "singleplayer": true})";
    }
    common::json record = launcher::settings_rules::load_settings_record(l.SETTINGS_FILE);
    EXPECT_EQ(record.at("bed_spawn"), "BED07");
    record["bed_spawn"] = "BED08";
    launcher::save_json(l.SETTINGS_FILE, record);
    EXPECT_EQ(launcher::settings_rules::load_settings_record(l.SETTINGS_FILE).at("bed_spawn"), "BED08");
    EXPECT_EQ(launcher::profile_path("vaults"), l.JSON_DIR / "vaults_singleplayer.json");
    launcher::save_json(launcher::profile_path("vaults"), common::json::array());
    EXPECT_TRUE(fs::is_regular_file(launcher::path_from_qt(install_text + "/bot/json_files/vaults_singleplayer.json")));

    // Text and path agree both ways, so a message names the file the user sees.
    EXPECT_EQ(launcher::path_from_qt(launcher::qt_text(l.SETTINGS_FILE)), l.SETTINGS_FILE);
    EXPECT_TRUE(QString::fromStdString(common::path_to_utf8(l.SETTINGS_FILE)).contains(arabic_folder));
}

}  // namespace
