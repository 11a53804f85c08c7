// The data files that come with the installation (data/bot) as the launcher reads them: the
// settings carry every default key with Discord off, and no page finds a file it cannot use.
#include "pages_fixture.hpp"

#include <QLabel>

#include "constants/default_tables.hpp"
#include "utilities/json_store.hpp"
#include "common/paths.hpp"

namespace launcher_test {
namespace {

using common::json;

class ShippedData : public main_window {
protected:
    void SetUp() override {
        main_window::SetUp();
        fs::copy(common::path_from_utf8(QV_SHIPPED_DATA_DIR), paths().DUDEZ_DIR, fs::copy_options::recursive | fs::copy_options::skip_existing);
    }
};

TEST_F(ShippedData, TheSettingsAreTheDefaultsWithDiscordOffAndEveryPageReadsEveryFile) {
    const json settings = launcher::load_json(paths().SETTINGS_FILE, json::object());
    json expected = launcher::DEFAULT_SETTINGS();
    expected["discord_enabled"] = false;
    EXPECT_EQ(settings, expected);  // the same keys, in the same order, with the same values and kinds

    for (const auto& entry : fs::directory_iterator(paths().JSON_DIR)) {
        EXPECT_EQ(common::read_json(entry.path()).outcome, common::read_outcome::document) << entry.path();
    }
    for (const bool singleplayer : {false, true}) {
        json world = settings;
        world["singleplayer"] = singleplayer;
        launcher::save_json(paths().SETTINGS_FILE, world);
        auto& b = make();
        b._ensure_all_pages();
        settle();
        std::vector<std::string> keys;
        for (const auto& entry : b.pages) keys.push_back(entry.first);
        for (const auto& key : keys) {
            b.show_page(key);
            settle();
        }
        for (const QString& toast : toasts()) {
            EXPECT_FALSE(toast.startsWith(QStringLiteral("ما قدرت"))) << toast.toStdString();
        }
        for (auto* label : root->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains(QStringLiteral("ما قدرت أقرأ"))) << label->text().toStdString();
        }
        bot.reset();
        root.reset();
    }
}

}  // namespace
}  // namespace launcher_test
