// Every page of the main window at the two sizes the window is made for, in both themes,
// saved for a look by eye, and the pixel checks of the page-wide layout faults: card corners
// and borders, wrapped labels that clip their widest line, and the control page's cards that
// must stay readable in a short window.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "dialogs/ark_dialog.hpp"
#include "dialogs/guide_dialog.hpp"
#include "dialogs/toast.hpp"
#include "launcher_fixture.hpp"
#include "render_shots.hpp"
#include "rendering/corners_and_pills.hpp"
#include "pages/control_page.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/seams.hpp"
#include "widgets/wrapped_label.hpp"
#include "window/torvanekbot.hpp"

namespace {

using launcher::TorvanekBot;

struct window_size {
    int w, h;
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
const std::vector<window_size> SIZES{{1360, 870}, {1280, 750}};
const std::vector<std::string> THEMES{"dark", "ark"};
const std::vector<std::string> PAGES{"control", "settings", "dudez", "pego", "deposit", "industry",
                                     "discord", "templates", "capture", "about"};

class Layout : public launcher_test::installation {
protected:
    void TearDown() override {
        close();
        launcher::testing::forget_card_corners();
        installation::TearDown();
    }
    // The window at a size, in a theme, on a monitor large enough for it.
    TorvanekBot& open(const std::string& theme, window_size size) {
        close();
        launcher::testing::unsettle_theme();
        launcher::settle_theme(theme);
        launcher::testing::forget_card_corners();
        desk->set_monitors({{0, 0, 1920, 1080}});
        desk->set_work_areas({{0, 0, size.w + 20, size.h + 20}});
        timers = std::make_unique<launcher::widgets::testing::manual_timers>();
        root = std::make_unique<QWidget>();
        bot = std::make_unique<TorvanekBot>(root.get());
        for (auto* job : {bot->_stats_job, bot->_pulse_job, bot->_resolution_job}) job->cancel();
        bot->confirm = [](const QString&, const QString&, const QString&, bool) { return true; };
        settle();
        root->setMinimumSize(size.w, size.h);
        root->resize(size.w, size.h);
        settle();
        return *bot;
    }
    void close() {
        bot.reset();
        root.reset();
        timers.reset();
    }
    // Every timer, then every event that the events post in turn (a layout's requests climb
    // one parent per round).
    void settle() {
        for (int i = 0; i < 1000 && timers->fire_next(); ++i) desk->advance(0.5);
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    QWidget* show(const std::string& page) {
        bot->show_page(page);
        settle();
        return bot->pages.at(page);
    }
    QImage grab_window() const { return root->grab().toImage(); }

    std::unique_ptr<launcher::widgets::testing::manual_timers> timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<TorvanekBot> bot;
};

QString colour_at(const QImage& image, QPoint at) { return image.pixelColor(at).name(); }

// The page-level cards that are on screen, whole, in the page colour's surroundings.
std::vector<launcher::widgets::Card*> shown_cards(QWidget* page, QWidget* window) {
    std::vector<launcher::widgets::Card*> out;
    for (auto* card : page->findChildren<launcher::widgets::Card*>()) {
        if (!card->isVisibleTo(window) || !card->rounded() || card->width() < 40 || card->height() < 40) continue;
        // A card inside another card sits on the card colour, not the page's.
        bool nested = false;
        for (QWidget* up = card->parentWidget(); up && up != page; up = up->parentWidget())
            nested = nested || qobject_cast<launcher::widgets::Card*>(up) != nullptr;
        if (nested) continue;
        // Scrolled partly out of sight: its corners are not on screen.
        if (card->visibleRegion().boundingRect().size() != card->size()) continue;
        out.push_back(card);
    }
    return out;
}

TEST_F(Layout, ShotsOfEveryPageAtBothSizesInBothThemes) {
    for (const auto& theme : THEMES) {
        for (const auto& size : SIZES) {
            auto& b = open(theme, size);
            for (const auto& key : PAGES) {
                show(key);
                launcher_test::save_shot(grab_window(), "layout_" + theme + "_" + size.name() + "_" + key);
            }
            show("control");
            b._toggle_technical_log();
            settle();
            launcher_test::save_shot(grab_window(), "layout_" + theme + "_" + size.name() + "_control_log");
        }
    }
}

// Content that reaches a card's edge never paints over its corners or border.
TEST_F(Layout, EveryShownCardKeepsItsCornersAndBorder) {
    for (const auto& theme : THEMES) {
        for (const auto& size : SIZES) {
            open(theme, size);
            const QString page_colour = QString::fromStdString(launcher::palette().BG_MAIN).toLower();
            const QString border = QString::fromStdString(launcher::palette().BORDER).toLower();
            for (const auto& key : PAGES) {
                QWidget* page = show(key);
                const QImage image = grab_window();
                for (auto* card : shown_cards(page, root.get())) {
                    const QRect at(card->mapTo(root.get(), QPoint(0, 0)), card->size());
                    const std::string where = theme + " " + size.name() + " " + key + " card at " +
                                              std::to_string(at.x()) + "," + std::to_string(at.y());
                    for (const QPoint corner : {at.topLeft(), at.topRight(), at.bottomLeft(), at.bottomRight()})
                        EXPECT_EQ(colour_at(image, corner), page_colour) << where;
                    for (const QPoint edge : {QPoint(at.center().x(), at.top()), QPoint(at.center().x(), at.bottom()),
                                              QPoint(at.left(), at.center().y()), QPoint(at.right(), at.center().y())})
                        EXPECT_EQ(colour_at(image, edge), border) << where;
                }
            }
        }
    }
}

// A column of a label's picture with anything but the label's background (its commonest
// colour) in it.
bool ink_in_column(const QImage& image, int x) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int i = 0; i < image.width(); ++i) ++counts[image.pixel(i, y)];
    QRgb background = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, background = colour;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != background) return true;
    return false;
}

// A word-wrapped label at a fixed width never clips its widest line: its first column stays
// background, on every page, in the guide, the toast and the dialog.
TEST_F(Layout, NoWrappedLabelHasInkInItsFirstColumn) {
    auto& b = open("dark", SIZES[0]);
    struct labelled {
        std::string where;
        launcher::widgets::WrappedLabel* label;
    };
    std::vector<labelled> labels;
    for (const auto& key : PAGES) {
        QWidget* page = show(key);
        for (auto* label : page->findChildren<launcher::widgets::WrappedLabel*>())
            if (label->wordWrap() && label->isVisibleTo(root.get())) labels.push_back({key, label});
    }
    auto* guide = new launcher::dialogs::GuideDialog(root.get(), QStringLiteral("دليل"), QStringLiteral("🔗 دليل"),
                                                     launcher::discord_guide_steps());
    QApplication::processEvents();
    for (auto* label : guide->wrap->findChildren<launcher::widgets::WrappedLabel*>())
        if (label->wordWrap()) labels.push_back({"guide", label});
    auto* toast = new launcher::dialogs::Toast(
        root.get(), QStringLiteral("زاوية الفولت لازم تكون صحيحة (yaw pitch) أو فاضية، اكتبها زي ما تطلع بالكونسول بالضبط"));
    for (auto* label : toast->findChildren<launcher::widgets::WrappedLabel*>())
        if (label->wordWrap()) labels.push_back({"toast", label});
    auto* dialog = new launcher::dialogs::ArkDialog(root.get(), QStringLiteral("تأكيد"),
                                                    QString(QStringLiteral("كلمة طويلة شوي ")).repeated(30), {}, [] {});
    for (auto* label : dialog->findChildren<launcher::widgets::WrappedLabel*>())
        if (label->wordWrap()) labels.push_back({"dialog", label});
    for (const std::string kind : {"guide", "toast", "dialog"}) {
        bool found = false;
        for (const auto& l : labels) found = found || l.where == kind;
        EXPECT_TRUE(found) << kind;
    }
    ASSERT_GT(labels.size(), 10u);
    for (const auto& [where, label] : labels) {
        const QImage image = label->grab().toImage();
        EXPECT_FALSE(ink_in_column(image, 0)) << where << ": " << label->text().left(40).toStdString();
    }
    launcher_test::save_shot(guide->grab().toImage(), "layout_guide_dialog");
    launcher_test::save_shot(toast->grab().toImage(), "layout_toast_brackets");
    delete dialog;
    delete toast;
    delete guide;
    (void)b;
}

// Each step's description stands under its title, its lines broken at 410 px: the right end
// of its widest line lies within the title's span.
TEST_F(Layout, TheGuideDescriptionsStandUnderTheirTitles) {
    open("dark", SIZES[0]);
    auto* guide = new launcher::dialogs::GuideDialog(root.get(), QStringLiteral("دليل"), QStringLiteral("🔗 دليل"),
                                                     launcher::discord_guide_steps());
    QApplication::processEvents();
    int rows = 0;
    for (auto* row : guide->wrap->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        launcher::widgets::WrappedLabel* description = nullptr;
        launcher::widgets::WrappedLabel* title = nullptr;
        for (auto* label : row->findChildren<launcher::widgets::WrappedLabel*>())
            (label->parentWidget() == row ? description : title) = label;
        if (!description || !title) continue;
        ++rows;
        const int title_left = title->mapTo(guide->wrap, QPoint(0, 0)).x();
        const int title_right = title_left + title->width();
        const QImage ink = description->grab().toImage();
        int rightmost = -1;
        for (int x = ink.width() - 1; x >= 0 && rightmost < 0; --x)
            if (ink_in_column(ink, x)) rightmost = x;
        ASSERT_GE(rightmost, 0) << rows;
        const int ink_right = description->mapTo(guide->wrap, QPoint(rightmost, 0)).x();
        EXPECT_GE(ink_right, title_left) << "step " << rows;
        EXPECT_LE(ink_right, title_right) << "step " << rows;
        EXPECT_EQ(guide->wrap->width() - (description->mapTo(guide->wrap, QPoint(0, 0)).x() + description->width()), 30)
            << "30 px from the right, step " << rows;
        if (description->wordWrap()) {
            EXPECT_EQ(description->width(), 410 + launcher::widgets::WrappedLabel::SLACK) << "step " << rows;
        }
    }
    EXPECT_EQ(rows, 10);
    delete guide;
}

// The vault section after a rebuild that adds cards: the whole section is laid out at once,
// its last card and its own bottom border inside the page, without a page switch.
TEST_F(Layout, TheVaultSectionGrowsWithARebuild) {
    auto& b = open("dark", SIZES[1]);
    QWidget* page = show("deposit");
    auto* section = page->findChild<launcher::widgets::Card*>(QStringLiteral("vaults_card"));
    ASSERT_NE(section, nullptr);
    const std::string vaults = R"([{"name": "one", "side": "left", "items": ["pump"]},
                                   {"name": "two", "side": "right", "items": ["metal", "stone"]},
                                   {"name": "three", "side": "left", "items": []}])";
    for (const char* file : {"vaults_official.json", "vaults_singleplayer.json"}) write(paths().JSON_DIR / file, vaults);
    b.refresh_vaults_section();
    settle();
    EXPECT_EQ(page->findChildren<launcher::widgets::Card*>(QStringLiteral("vault_card")).size(), 3u);
    EXPECT_GE(section->height(), section->sizeHint().height()) << "the section is not cut short";
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    const QRect in_view(section->mapTo(area->viewport(), QPoint(0, 0)), section->size());
    EXPECT_LE(in_view.bottom(), area->viewport()->height()) << "its bottom can be scrolled to";
    launcher_test::save_shot(grab_window(), "layout_vaults_after_rebuild");
}

// In a short window the control page's shown cards keep a readable height and the page
// scrolls to reach them; in a tall one nothing scrolls.
TEST_F(Layout, TheControlPageKeepsItsShownCardsReadable) {
    for (const auto& size : SIZES) {
        for (const bool log : {false, true}) {
            auto& b = open("dark", size);
            show("control");
            if (log) b._toggle_technical_log();
            settle();
            const std::string where = size.name() + (log ? " with the log" : "");
            ASSERT_NE(b.control_scroll, nullptr);
            const int line = QFontMetrics(launcher::to_qfont(launcher::FONT_LABEL)).lineSpacing();
            QWidget* alerts_card = b.alerts_body->parentWidget();
            while (alerts_card && !qobject_cast<launcher::widgets::Card*>(alerts_card)) alerts_card = alerts_card->parentWidget();
            ASSERT_NE(alerts_card, nullptr);
            // The header and at least the first alert line.
            EXPECT_GE(alerts_card->height(), b.alerts_body->mapTo(alerts_card, QPoint(0, 0)).y() + line) << where;
            if (log) {
                // The log just shown is in view, and six Arabic lines fit in it unscrolled.
                const QRect card(b._log_card->mapTo(b.control_scroll->viewport(), QPoint(0, 0)), b._log_card->size());
                EXPECT_TRUE(b.control_scroll->viewport()->rect().contains(card)) << where;
                for (int i = 0; i < 6; ++i) b.append_log(QStringLiteral("بانتظار ظهور نافذة لعبة ARK: Survival Ascended...\n"));
                settle();
                // The sixth line's bottom (the empty block after the last line break aside).
                QTextDocument* document = b.log_text->document();
                const QTextBlock sixth = document->findBlockByNumber(document->blockCount() - 2);
                const double bottom = document->documentLayout()->blockBoundingRect(sixth).bottom();
                EXPECT_LE(bottom, b.log_text->viewport()->height()) << where;
            }
            // Everything can be reached: the bottom row is inside the scrolled column.
            QScrollBar* bar = b.control_scroll->verticalScrollBar();
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            const QRect shots = QRect(b.shots_btn->mapTo(b.control_scroll->viewport(), QPoint(0, 0)), b.shots_btn->size());
            EXPECT_TRUE(b.control_scroll->viewport()->rect().contains(shots)) << where;
            if (size.h == 870 && !log) {
                EXPECT_EQ(bar->maximum(), 0) << "nothing to scroll in a tall window";
            }
            launcher_test::save_shot(grab_window(), "layout_control_scrolled_" + size.name() + (log ? "_log" : ""));
        }
    }
}

}  // namespace
