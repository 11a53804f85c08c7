// The pego stations page: its switches and delay row, the shared yaw, and the table's add,
// edit and delete through scripted forms, compared with the file's bytes.
#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <cmath>

#include "render_shots.hpp"
#include "settings_fixture.hpp"
#include "constants/palette.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/toggle_switch.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;

class PegoPage : public launcher_test::settings_window {
protected:
    void settle() {
        for (int i = 0; i < 2000 && timers->fire_next(); ++i) desk->advance(0.5);
        QApplication::processEvents();
    }
    launcher::TorvanekBot& open(const json& stations) {
        write_json(paths().PEGO_FILE, stations);
        auto& b = make();
        b.ask_station_edit = [this](const QString& title, const std::vector<launcher::dialogs::edit_field>& fields) {
            forms.push_back(title);
            shown_fields = fields;
            return form_answer;
        };
        b._ensure_page("pego");
        return b;
    }
    std::vector<QString> row_names() const {
        std::vector<QString> out;
        for (int i = 0; i < bot->pego_tree->topLevelItemCount(); ++i) out.push_back(bot->pego_tree->topLevelItem(i)->text(0));
        return out;
    }
    void select(int row) {
        bot->pego_tree->clearSelection();
        bot->pego_tree->topLevelItem(row)->setSelected(true);
    }
    json file() const { return read_json(paths().PEGO_FILE); }
    bool delay_row_enabled() const {
        auto* row = bot->pego_delay_row_holder->at("row");
        for (auto* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isEnabled()) return false;
        }
        return true;
    }

    std::optional<launcher::dialogs::edit_answer> form_answer;
    std::vector<QString> forms;
    std::vector<launcher::dialogs::edit_field> shown_fields;
};

const json TWO = json::parse(R"([{"name": "pego3", "teleporter": "X", "delay": 1800},
                                 {"name": "pego3", "teleporter": "Y", "delay": 1800, "note": "kept"}])");

TEST_F(PegoPage, TheTableShowsTheFileAndFollowsTheSearch) {
    auto& b = open(json::parse(R"([{"name": "pego3", "teleporter": "T", "delay": 1800}, {"name": "b", "delay": 600}])"));
    EXPECT_EQ(row_names(), (std::vector<QString>{"pego3", "b"}));
    EXPECT_EQ(b.pego_tree->topLevelItem(1)->text(1), "");
    b.pego_search_var->set("PEGO");
    EXPECT_EQ(row_names(), std::vector<QString>{"pego3"});
    b.pego_search_var->set("180");
    EXPECT_EQ(row_names(), std::vector<QString>{"pego3"});
    b.pego_search_var->set("   ");
    EXPECT_EQ(row_names().size(), 2u);
}

TEST_F(PegoPage, AddAppendsWithTheDefaultsAndRefusesBadDelays) {
    auto& b = open(json::array());
    form_answer = launcher::dialogs::edit_answer{{"name", "pego3"}, {"delay", "1800"}};
    b.add_pego();
    EXPECT_EQ(forms.back(), QStringLiteral("إضافة بيغو جديد"));
    EXPECT_EQ(shown_fields.at(0).value, "pego3");
    EXPECT_EQ(read(paths().PEGO_FILE), "[\r\n    {\r\n        \"name\": \"pego3\",\r\n        \"teleporter\": \"pego3\",\r\n"
                                       "        \"delay\": 1800\r\n    }\r\n]");
    const std::string before = read(paths().PEGO_FILE);
    struct row {
        const char* name;
        const char* delay;
        const char* toast;
    };
    for (const row& r : std::vector<row>{{"p", "900.5", "التوقيت لازم يكون رقم"},
                                         {"p", "", "التوقيت لازم يكون رقم"},
                                         {"p", "-60", "التوقيت لازم يكون ثانية وحدة أو أكثر"},
                                         {"p", "0", "التوقيت لازم يكون ثانية وحدة أو أكثر"},
                                         {"", "900", nullptr},
                                         {"   ", "900", nullptr}}) {
        clear_toasts();
        form_answer = launcher::dialogs::edit_answer{{"name", r.name}, {"delay", r.delay}};
        b.add_pego();
        EXPECT_EQ(read(paths().PEGO_FILE), before) << r.delay;
        if (r.toast) {
            ASSERT_TRUE(last_toast()) << r.delay;
            EXPECT_EQ(last_toast()->message, QString::fromUtf8(r.toast));
            EXPECT_EQ(last_toast()->kind, "error");
        } else {
            EXPECT_FALSE(last_toast());
        }
    }
    form_answer = launcher::dialogs::edit_answer{{"name", "pego3"}, {"delay", " 900 "}};
    b.add_pego();
    EXPECT_EQ(file()[1]["delay"], 900);
    form_answer.reset();
    b.add_pego();  // cancelled
    EXPECT_EQ(file().size(), 2u);
}

TEST_F(PegoPage, EachOfTwoSameNamedRowsActsOnItsOwnRecord) {
    auto& b = open(TWO);
    select(1);
    form_answer = launcher::dialogs::edit_answer{{"teleporter", "Z"}, {"delay", "900"}};
    b.edit_pego();
    EXPECT_EQ(forms.back(), QStringLiteral("تعديل pego3"));
    EXPECT_EQ(shown_fields.at(0).value, "Y");
    EXPECT_EQ(file()[0], TWO[0]);
    EXPECT_EQ(file()[1].dump(), R"({"name":"pego3","teleporter":"Z","delay":900,"note":"kept"})");
    select(0);
    b.delete_pego();
    EXPECT_EQ(questions.back(), QStringLiteral("تأكيد الحذف|تحذف pego3؟"));
    ASSERT_EQ(file().size(), 1u);
    EXPECT_EQ(file()[0]["teleporter"], "Z");
    answer = false;
    select(0);
    b.delete_pego();
    EXPECT_EQ(file().size(), 1u);
}

TEST_F(PegoPage, NoSelectionWarnsAndAnUnreadableFileWritesNothing) {
    auto& b = open(TWO);
    b.pego_tree->clearSelection();
    b.edit_pego();
    EXPECT_EQ(last_toast()->message, QStringLiteral("اختر صف عشان تعدله"));
    EXPECT_EQ(last_toast()->kind, "warning");
    b.delete_pego();
    EXPECT_EQ(last_toast()->message, QStringLiteral("اختر صف عشان تحذفه"));
    EXPECT_TRUE(forms.empty());

    select(0);
    write(paths().PEGO_FILE, R"({"not": "a list"})");
    form_answer = launcher::dialogs::edit_answer{{"teleporter", "Z"}, {"delay", "900"}};
    b.edit_pego();
    EXPECT_TRUE(last_toast()->message.startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_EQ(read(paths().PEGO_FILE), R"({"not": "a list"})");
}

TEST_F(PegoPage, AnUnreadableFileShowsItsReasonInPlaceOfTheEmptyTableUntilItReadsAgain) {
    write(paths().PEGO_FILE, R"({"not": "a list"})");
    auto& b = make();
    b._ensure_page("pego");
    EXPECT_EQ(b.pego_tree->topLevelItemCount(), 0);
    EXPECT_TRUE(b.pego_tree->isHidden());
    ASSERT_TRUE(b.pego_read_error);
    EXPECT_FALSE(b.pego_read_error->isHidden());
    EXPECT_TRUE(b.pego_read_error->text().startsWith(QStringLiteral("ما قدرت أقرأ الملف: ")));
    EXPECT_EQ(b.pego_read_error->text(), last_toast()->message);
    EXPECT_EQ(read(paths().PEGO_FILE), R"({"not": "a list"})");
    b.show_page("pego");
    settle();
    launcher_test::save_shot(window->grab().toImage(), "station_pages_pego_unreadable");

    write_json(paths().PEGO_FILE, TWO);
    b.refresh_pego_tree();
    EXPECT_EQ(row_names(), (std::vector<QString>{"pego3", "pego3"}));
    EXPECT_FALSE(b.pego_tree->isHidden());
    EXPECT_TRUE(b.pego_read_error->isHidden());
}

TEST_F(PegoPage, TheDelayRowFollowsTheCombinedSwitchEvenWhenTheSaveFails) {
    auto& b = open(json::array());
    EXPECT_FALSE(delay_row_enabled());  // pego_combined is off by default
    EXPECT_EQ(text_field("pego_visit_delay")->get(), "1800");
    b.pego_combined_toggle->toggle();
    EXPECT_TRUE(delay_row_enabled());
    EXPECT_EQ(stored()["pego_combined"], true);
    text_field("pego_visit_delay")->set("1800.0");
    clear_toasts();
    b.pego_combined_toggle->toggle();
    EXPECT_FALSE(delay_row_enabled());
    EXPECT_EQ(last_toast()->message, QStringLiteral("قيمة رقمية غير صحيحة بأحد الحقول"));
    EXPECT_EQ(stored()["pego_combined"], true);  // nothing written
}

TEST_F(PegoPage, TheCombinedRowIsLiveWhenSavedOnAndTheYawFieldShowsTheSharedYaw) {
    write_settings({{"pego_combined", true}, {"singleplayer", false}});
    write_json(json_file("stations_official.json"),
               json::parse(R"([{"name": "pego1", "yaw": 93.5, "pitch": 0}, {"name": "pego2", "yaw": 93.5, "pitch": 0}])"));
    auto& b = open(json::parse(R"([{"name": "pego1", "teleporter": "pego1", "delay": 5},
                                   {"name": "pego2", "teleporter": "pego2", "delay": 5}])"));
    EXPECT_TRUE(delay_row_enabled());
    EXPECT_EQ(b.pego_angle_var->get(), "93.50");
    write_json(json_file("stations_official.json"),
               json::parse(R"([{"name": "pego1", "yaw": 93.5, "pitch": 0}, {"name": "pego2", "yaw": 12, "pitch": 0}])"));
    b._reload_pego_angle();
    EXPECT_EQ(b.pego_angle_var->get(), "");
}

TEST_F(PegoPage, ASharedYawReadForTheOtherWorldIsNotSavedIntoThisOne) {
    // The settings file names another world by the time the angle pages are first built.
    write_settings({{"singleplayer", false}});
    const json pego = json::parse(R"([{"name": "pego1", "teleporter": "pego1", "delay": 5}])");
    write_json(json_file("stations_official.json"), json::parse(R"([{"name": "pego1", "yaw": 10, "pitch": 0}])"));
    const json single = json::parse(R"([{"name": "pego1", "yaw": 20, "pitch": 0}])");
    write_json(json_file("stations_singleplayer.json"), single);
    auto& b = open(pego);
    ASSERT_EQ(b.pego_angle_var->get(), "10.00");
    write_settings({{"singleplayer", true}});
    b.settings["singleplayer"] = true;
    b.pego_angle_var->set("30");
    clear_toasts();
    b.save_all_angles();
    EXPECT_EQ(read_json(json_file("stations_singleplayer.json")), single);
    EXPECT_EQ(b.pego_angle_var->get(), "20.00");
    ASSERT_TRUE(last_toast());
    EXPECT_EQ(last_toast()->kind, "warning");
    // Read for this world, the same yaw is saved.
    b.pego_angle_var->set("30");
    b.save_all_angles();
    EXPECT_EQ(read_json(json_file("stations_singleplayer.json"))[0]["yaw"], 30.0);
}

TEST_F(PegoPage, AShortWindowTakesItsHeightFromTheTableNotTheCardsAbove) {
    auto& b = open(json::parse(R"([{"name": "pego1", "teleporter": "T", "delay": 1800}])"));
    window->resize(1360, 720);
    b.show_page("pego");
    settle();
    auto* timing = b.pages.at("pego")->findChild<QWidget*>(QStringLiteral("pego_timing_card"));
    ASSERT_NE(timing, nullptr);
    QApplication::processEvents();
    for (auto* label : timing->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needed) << label->text().toStdString();
    }
    auto* angle = b.pages.at("pego")->findChild<QWidget*>(QStringLiteral("pego_angle"));
    ASSERT_NE(angle, nullptr);
    EXPECT_LE(angle->mapTo(timing, QPoint(0, angle->height())).y(), timing->height()) << "the yaw field is inside its card";
}

// The table's bar stands at the table's right and shows a thumb only while some row is out
// of sight; the search box has a 1 px outline in the border colour.
TEST_F(PegoPage, TheTableBarShowsOnlyWhenRowsAreHiddenAndTheSearchBoxIsOutlined) {
    json many = json::array();
    for (int i = 0; i < 30; ++i) many.push_back({{"name", "pego" + std::to_string(i)}, {"teleporter", "T"}, {"delay", 1800}});
    for (const bool crowded : {false, true}) {
        auto& b = open(crowded ? many : json::parse(R"([{"name": "pego1", "teleporter": "T", "delay": 1800}])"));
        b.show_page("pego");
        settle();
        auto* bar = b.pages.at("pego")->findChild<launcher::widgets::DiscordScrollbar*>(QStringLiteral("pego_tree_bar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->thumb.has_value(), crowded);
        EXPECT_GE(bar->mapTo(window.get(), QPoint(0, 0)).x(),
                  b.pego_tree->mapTo(window.get(), QPoint(b.pego_tree->width(), 0)).x());
        bot.reset();
    }
    auto& b = open(json::array());
    b.show_page("pego");
    settle();
    auto* search = b.pages.at("pego")->findChild<QFrame*>(QStringLiteral("pego_search"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->frameWidth(), 1);
    const QImage image = search->grab().toImage();
    const QColor border(QString::fromStdString(launcher::palette().BORDER));
    const QColor field(QString::fromStdString(launcher::palette().BG_FIELD));
    const int mid_x = image.width() / 2, mid_y = image.height() / 2;
    EXPECT_EQ(image.pixelColor(mid_x, 0), border);
    EXPECT_EQ(image.pixelColor(mid_x, image.height() - 1), border);
    EXPECT_EQ(image.pixelColor(image.width() - 1, mid_y), border);
    EXPECT_EQ(image.pixelColor(mid_x, 1), field) << "one pixel wide";
}

// A name wider than its column ends in an ellipsis at its reading end: at the right of a
// Latin name, at the left of an Arabic one. Read from the painted cell: the dots of the
// ellipsis stand low, the letters stand tall.
TEST_F(PegoPage, ALongNameEndsInItsEllipsisAtItsReadingEnd) {
    auto& b = open(json::parse(R"([{"name": "LONG_PEGO_STATION_NEAR_THE_BASE_GATE", "teleporter": "T", "delay": 1800},
                                   {"name": "بيغو البوابة الشمالية البعيدة عن القاعدة", "teleporter": "T", "delay": 1800}])"));
    b.show_page("pego");
    settle();
    QTreeWidget* tree = b.pego_tree;
    const QImage image = tree->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QRect cell = tree->visualRect(tree->model()->index(row, 0)).intersected(image.rect());
        const QImage part = image.copy(cell);
        const QRgb background = part.pixel(1, 1);
        const auto ink = [&](int x, int y) {
            const QColor a(part.pixel(x, y)), b(background);
            return std::abs(a.lightness() - b.lightness()) > 60;
        };
        int first = -1, last = -1;
        for (int x = 0; x < part.width(); ++x)
            for (int y = 0; y < part.height(); ++y)
                if (ink(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << row;
        // How tall the ink stands in a few columns at one end.
        const auto ink_height = [&](int from, int to) {
            int top = part.height(), bottom = -1;
            for (int x = from; x <= to; ++x)
                for (int y = 0; y < part.height(); ++y)
                    if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
            return bottom < 0 ? 0 : bottom - top + 1;
        };
        const int span = 4;
        const int left = ink_height(first, first + span), right = ink_height(last - span, last);
        if (row == 0) {
            EXPECT_LT(right, left) << "the Latin name's ellipsis at its right end";
        } else {
            EXPECT_LT(left, right) << "the Arabic name's ellipsis at its left end";
        }
    }
    launcher_test::save_shot(image, "pego_table_ellipsis");
}

TEST_F(PegoPage, Screenshot) {
    write_settings({{"pego_combined", true}});
    auto& b = open(json::parse(R"([{"name": "pego1", "teleporter": "PEGO TP 1", "delay": 1800},
        {"name": "pego2", "teleporter": "بيغو الشمال", "delay": 900}, {"name": "pego3", "teleporter": "pego3", "delay": 3600}])"));
    ASSERT_EQ(window->size(), QSize(1360, 870));
    b.show_page("pego");
    settle();
    const QImage image = window->grab().toImage();
    EXPECT_EQ(image.size(), QSize(1360, 870));
    launcher_test::save_shot(image, "station_pages_pego");
}

}  // namespace
