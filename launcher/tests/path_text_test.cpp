// An installation whose folder holds Arabic letters and a space, and a TEMP like it: the launcher's
// paths come from the toolkit's text as the start-up makes them, and name the files that are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QTextBlock>

#include "common/paths.hpp"
#include "constants/folder_layout.hpp"
#include "pages/control_page.hpp"
#include "pages/page_parts.hpp"
#include "pages_fixture.hpp"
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

// A path through Arabic folders, wherever the launcher shows it, reads as written: its folders
// drawn left to right in their order, on every line it wraps to, nothing cut.
class ArabicFolderPaths : public launcher_test::main_window {
protected:
    struct path_case {
        const char* name;
        QString root, separator;
        QStringList folders;
        QString text() const { return root + folders.join(separator); }
        QStringList pieces() const { return root.isEmpty() ? folders : QStringList{root.left(2)} + folders; }
    };
    static std::vector<path_case> cases() {
        const QStringList desktop{QStringLiteral("users"), QStringLiteral("someone"), QStringLiteral("Desktop"),
                                  arabic_folder, QStringLiteral("TORVANEKBOT"), QStringLiteral("bot")};
        return {
            {"a Windows path", QStringLiteral("C:\\"), QStringLiteral("\\"),
             {QStringLiteral("Users"), QStringLiteral("محمد"), QStringLiteral("bot"), QStringLiteral("settings.json")}},
            {"a POSIX path", QStringLiteral("/"), QStringLiteral("/"),
             {QStringLiteral("srv"), QStringLiteral("محمد"), QStringLiteral("bot"), QStringLiteral("settings.json")}},
            {"a long Windows path", QStringLiteral("C:\\"), QStringLiteral("\\"),
             desktop + QStringList{QStringLiteral("json_files"), QStringLiteral("settings.json")}},
            {"a long POSIX path", QStringLiteral("/"), QStringLiteral("/"),
             desktop + QStringList{QStringLiteral("تجربة"), QStringLiteral("vaults.json")}},
        };
    }
};

TEST_F(ArabicFolderPaths, ReadAsWrittenInTheToastTheAlertAndTheLog) {
    auto& b = make();
    // The technical log open in the shown window, as the user reads it: only then does it have a
    // width to lay its lines out at.
    root->show();
    b._toggle_technical_log();
    QApplication::processEvents();
    const auto all = cases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const path_case& c = all[i];
        const QString path = c.text();
        SCOPED_TRACE(c.name);

        const launcher::json_store_error error(launcher::path_from_qt(path), path.toStdString() + ": not a list",
                                               launcher::store_problem::shape);
        b.show_toast(launcher::page_parts::read_failure(error), "error");
        QApplication::processEvents();
        auto* toast = qobject_cast<launcher::dialogs::Toast*>(b._toasts.back().data());
        ASSERT_NE(toast, nullptr);
        const QLabel* message = toast->findChildren<QLabel*>()[1];
        const int width = message->wordWrap() ? message->contentsRect().width() : 100000;
        const launcher_test::wrapped_layout in_toast(message->text(), message->font(), width);
        EXPECT_EQ(launcher_test::first_out_of_order(in_toast.layout, c.pieces()), QString()) << "toast";
        EXPECT_LE(in_toast.widest(), message->width()) << "toast line cut";
        EXPECT_LE(in_toast.layout.boundingRect().height(), message->height() + 1) << "toast lines cut";
        EXPECT_TRUE(toast->rect().contains(QRect(message->mapTo(toast, QPoint()), message->size()))) << "toast";
        launcher_test::save_shot(toast->grab().toImage(), "toast_arabic_folder_path_" + std::to_string(i));

        b.append_log(QStringLiteral("ERROR ما انفتح الملف ") + path + QStringLiteral(" - جرّب مرة ثانية\n"));
        const QLabel* alert = b.alerts_body->findChildren<QLabel*>("alert_text").front();
        // The whole path, its Arabic folders included, is one left-to-right stretch of the row.
        EXPECT_TRUE(alert->text().contains(QStringLiteral("\u2066\u200E") + path + QStringLiteral("\u2069")))
            << "alert: " << alert->text().toStdString();

        b.append_log(QStringLiteral("12:00:01 - ERROR - open_settings - cannot open ") + path +
                     QStringLiteral(": Permission denied\n"));
        QTextDocument* log = b.log_text->document();
        const QTextBlock block = log->lastBlock().previous();
        ASSERT_TRUE(block.text().contains(QStringLiteral("Permission denied")));
        log->documentLayout()->blockBoundingRect(block);  // lays the block out
        ASSERT_GT(block.layout()->lineCount(), 0);
        EXPECT_EQ(launcher_test::first_out_of_order(*block.layout(), QStringList{QStringLiteral("cannot")} + c.pieces() +
                                                                           QStringList{QStringLiteral("Permission")},
                                                   block.text()),
                  QString())
            << "log line";
        b.clear_alerts();
    }
}

}  // namespace
