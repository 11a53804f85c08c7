// Every page of the main window at the two sizes the window is made for, in both themes,
// saved for a look by eye, and the pixel checks of the page-wide layout faults: card corners
// and borders, wrapped labels that clip their widest line, and the control page's cards that
// must stay readable in a short window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWheelEvent>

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
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/tab_button.hpp"
#include "widgets/toggle_switch.hpp"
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
// The pego page also on the screens that clamp the window below its minimum.
const std::vector<window_size> SHORT_SIZES{{1360, 870}, {1280, 750}, {1360, 768}, {1280, 720}, {1260, 700}};
// The window's smallest size and the one a 1280x720 screen clamps it to.
const std::vector<window_size> SMALL_SIZES{{1280, 750}, {1260, 700}};
const std::string THREE_TRAPS = R"([{"name": "trap001", "dudez_station": "غرفة الدودز الشمالية", "dudez_side": "right"},
                                    {"name": "trap002", "dudez_station": "DUDEZPAIR 002", "dudez_side": "left"},
                                    {"name": "trap003", "dudez_station": "DUDEZPAIR 003", "dudez_side": "right"}])";
const std::vector<std::string> THEMES{"dark", "ark"};
const std::vector<std::string> PAGES{"control", "settings", "dudez", "pego", "deposit", "industry",
                                     "discord", "templates", "capture", "about"};

// The program's direction for one scope: the pages' scrolled bodies take the application's.
struct right_to_left {
    right_to_left() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    ~right_to_left() { QApplication::setLayoutDirection(Qt::LeftToRight); }
};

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
        for (auto* job : {bot->_stats_job.get(), bot->_pulse_job.get(), bot->_resolution_job.get()}) job->cancel();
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
    // Three Y-TRAP stations in both worlds' files, before the window is opened.
    void write_traps() {
        for (const char* file : {"y_trap_stations_official.json", "y_trap_stations_singleplayer.json"})
            write(paths().JSON_DIR / file, THREE_TRAPS);
    }
    // Four dudez rooms of two sides each, before the window is opened.
    void write_rooms() {
        std::string rooms = "[";
        for (int i = 1; i <= 8; ++i) {
            const std::string tp = "DUDEZPAIR00" + std::to_string((i + 1) / 2);
            rooms += std::string(i > 1 ? ", " : "") + R"({"name": "dudez)" + std::to_string(i) + R"(", "teleporter": ")" + tp +
                     R"(", "resource_type": "element", "side": ")" + (i % 2 ? "right" : "left") +
                     R"(", "berry_station": "DUDEZBERRYSTATION"})";
        }
        write(paths().DUDEZ_FILE, rooms + "]");
    }
    // The dudez hub's Y-TRAP tab with its first station opened by a press on its name.
    QWidget* opened_y_trap() {
        QWidget* page = show("dudez");
        QTest::mousePress(page->findChildren<launcher::widgets::TabButton*>().at(1), Qt::LeftButton);
        settle();
        auto* name = bot->y_trap_list_frame->findChild<QWidget*>(QStringLiteral("y_trap_name"));
        EXPECT_NE(name, nullptr);
        if (name) QTest::mousePress(name, Qt::LeftButton);
        settle();
        return page;
    }
    // The dudez hub's rooms tab, then its Y-TRAP tab with a station opened, each with its column.
    void on_station_tabs(const std::function<void(const std::string&, QAbstractScrollArea*)>& check) {
        show("dudez");
        check("rooms", bot->dudez_canvas);
        opened_y_trap();
        check("y_trap", bot->y_trap_canvas);
    }
    // Scrolls the view so the widget's top is at its top, or as near as the view goes.
    static void scroll_to(QAbstractScrollArea* canvas, QWidget* widget) {
        auto* area = qobject_cast<QScrollArea*>(canvas);
        ASSERT_NE(area, nullptr);
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(std::min(widget->mapTo(area->widget(), QPoint(0, 0)).y(), bar->maximum()));
        QApplication::processEvents();
    }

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

// A widget's rectangle in the window's coordinates.
QRect in_window(const QWidget* widget, const QWidget* window) { return {widget->mapTo(window, QPoint(0, 0)), widget->size()}; }

// The view of a scroll area, whose content may lie partly outside it.
bool is_scrolled_view(const QWidget* widget) {
    const auto* area = widget->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// The first ancestor that cuts the widget (or the scroll area it is scrolled in), up to the
// window: nullptr when none does, so all of it can be seen, once scrolled to where it is in a view.
const QWidget* cutting_ancestor(const QWidget* widget, const QWidget* window) {
    const QWidget* inner = widget;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (is_scrolled_view(up)) {
            inner = up->parentWidget();
            continue;
        }
        if (up == inner) continue;
        if (!in_window(up, window).contains(in_window(inner, window))) return up;
        if (up == window) break;
    }
    return nullptr;
}

// Shown whole: its rectangle inside every ancestor's up to the window, each scrolled view's included.
bool seen_whole(const QWidget* widget, const QWidget* window) {
    if (!widget->isVisibleTo(window)) return false;
    const QRect at = in_window(widget, window);
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!in_window(up, window).contains(at)) return false;
        if (up == window) break;
    }
    return true;
}

std::string described(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return std::string(widget->metaObject()->className()) + " " +
           (label ? label->text().left(30).toStdString() : widget->objectName().toStdString());
}

// Every control that the window shows lies whole inside its card, its row and the window (a
// scrolled view aside: there it lies whole inside what it scrolls), and keeps the size its
// text needs, so no word or field is cut off.
void expect_controls_whole(const QWidget* holder, const QWidget* window, const std::string& where) {
    namespace w = launcher::widgets;
    int seen = 0;
    for (auto* c : holder->findChildren<QWidget*>()) {
        // A card's own corner pieces are no controls.
        if (!c->isVisibleTo(window) || qobject_cast<w::Card*>(c->parentWidget())) continue;
        const auto* label = qobject_cast<QLabel*>(c);
        const bool canvas = qobject_cast<w::Canvas*>(c) != nullptr;
        if (!label && !canvas && !qobject_cast<QCheckBox*>(c) && !qobject_cast<QTreeWidget*>(c)) continue;
        ++seen;
        const std::string what = where + ": " + described(c);
        if (const QWidget* cut = cutting_ancestor(c, window)) {
            ADD_FAILURE() << what << " is cut by " << described(cut) << " at " << in_window(cut, window).x() << ","
                          << in_window(cut, window).y();
            continue;
        }
        if (label && label->wordWrap()) {
            EXPECT_GE(c->height(), label->heightForWidth(label->width())) << what << ": its lines";
        } else if (label) {
            EXPECT_GE(c->width(), label->sizeHint().width()) << what << ": its text";
            EXPECT_GE(c->height(), label->sizeHint().height()) << what << ": its text";
        } else {
            EXPECT_GE(c->height(), canvas ? c->sizeHint().height() : c->minimumSizeHint().height()) << what;
        }
    }
    EXPECT_GT(seen, 0) << where;
}

// Every page at both sizes in both themes, its controls whole, saved for a look by eye.
TEST_F(Layout, ShotsOfEveryPageAtBothSizesInBothThemes) {
    for (const auto& theme : THEMES) {
        for (const auto& size : SIZES) {
            auto& b = open(theme, size);
            const std::string at = theme + "_" + size.name();
            for (const auto& key : PAGES) {
                show(key);
                expect_controls_whole(root.get(), root.get(), at + " " + key);
                launcher_test::save_shot(grab_window(), "layout_" + at + "_" + key);
            }
            show("control");
            b._toggle_technical_log();
            settle();
            expect_controls_whole(root.get(), root.get(), at + " control with the log");
            launcher_test::save_shot(grab_window(), "layout_" + at + "_control_log");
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

// Nine pego stations, more than the table shows at any of these sizes; one long Latin name.
std::string nine_pego_stations() {
    std::string out = "[";
    for (int i = 1; i <= 9; ++i) {
        const std::string name = i == 8 ? "LONG_PEGO_STATION_NEAR_THE_BASE_GATE" : "pego" + std::to_string(i);
        out += (i > 1 ? ", " : "") + std::string(R"({"name": ")") + name + R"(", "teleporter": "PEGO TP", "delay": 1800})";
    }
    return out + "]";
}

// At every size, each control of the pego page keeps the height it needs, stays inside its
// card, and lies wholly in view once the page is scrolled to it; the table keeps four rows,
// its bar at its right, and neither the table nor the page scrolls past its end.
TEST_F(Layout, ThePegoPageKeepsEveryControlWholeAndReachable) {
    launcher::install_font_substitutes();  // the program's fonts, as it starts
    write(paths().PEGO_FILE, nine_pego_stations());
    namespace w = launcher::widgets;
    for (const auto& size : SHORT_SIZES) {
        auto& b = open("dark", size);
        QWidget* page = show("pego");
        ASSERT_NE(b.pego_scroll, nullptr);
        ASSERT_EQ(b.pego_tree->topLevelItemCount(), 9);
        const std::string where = size.name();
        std::vector<QPointer<QWidget>> controls;
        // The header above the column stays in place; everything under it scrolls.
        for (auto* c : b.pego_scroll->widget()->findChildren<QWidget*>()) {
            // A card's own corner pieces are no controls.
            if (!c->isVisibleTo(root.get()) || qobject_cast<w::Card*>(c->parentWidget())) continue;
            if (qobject_cast<QLabel*>(c) || qobject_cast<w::RoundedEntry*>(c) || qobject_cast<w::ToggleSwitch*>(c) ||
                qobject_cast<w::RoundedButton*>(c) || qobject_cast<w::GhostButton*>(c))
                controls.push_back(c);
        }
        controls.push_back(b.pego_tree);
        ASSERT_GT(controls.size(), 15u);
        QWidget* viewport = b.pego_scroll->viewport();
        for (const QPointer<QWidget>& c : controls) {
            ASSERT_FALSE(c.isNull()) << where << ": a control went away while the page was scrolled";
            const auto* label = qobject_cast<QLabel*>(c);
            const std::string what = where + " " + c->metaObject()->className() + " " +
                                     (label ? label->text().left(24).toStdString() : c->objectName().toStdString());
            const int needed = label ? (label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height())
                                     : std::max({c->minimumHeight(), c->minimumSizeHint().height(),
                                                 qobject_cast<w::Canvas*>(c) ? c->sizeHint().height() : 0});
            EXPECT_GE(c->height(), needed) << what;
            for (QWidget* up = c->parentWidget(); up && up != page; up = up->parentWidget()) {
                if (auto* card = qobject_cast<w::Card*>(up)) {
                    const QRect in_card(c->mapTo(card, QPoint(0, 0)), c->size());
                    EXPECT_TRUE(card->rect().adjusted(1, 1, -1, -1).contains(in_card)) << what << " inside its card";
                    break;
                }
            }
            b.pego_scroll->ensureWidgetVisible(c, 0, 0);
            QApplication::processEvents();
            const QRect seen(c->mapTo(viewport, QPoint(0, 0)), c->size());
            EXPECT_TRUE(viewport->rect().contains(seen)) << what << " in view";
        }

        // The table: four rows at least, the bar at its right with a thumb while rows are hidden.
        QTreeWidget* tree = b.pego_tree;
        const int row = tree->sizeHintForRow(0);
        EXPECT_GE(tree->viewport()->height(), 4 * row) << where;
        auto* bar = page->findChild<w::DiscordScrollbar*>(QStringLiteral("pego_tree_bar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_GE(bar->mapTo(page, QPoint(0, 0)).x(), tree->mapTo(page, QPoint(tree->width(), 0)).x()) << where;
        EXPECT_EQ(bar->thumb.has_value(), tree->verticalScrollBar()->maximum() > 0) << where;
        // The wheel takes the table to its last row and no further.
        for (int i = 0; i < 30; ++i) {
            const QPointF at = tree->viewport()->rect().center();
            QWheelEvent wheel(at, tree->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(tree->viewport(), &wheel);
        }
        QApplication::processEvents();
        const QRect last = tree->visualItemRect(tree->topLevelItem(8));
        EXPECT_LE(last.bottom(), tree->viewport()->height()) << where;
        EXPECT_GT(last.bottom(), tree->viewport()->height() - row) << where << ": no blank rows below the last";
        // The page, scrolled to its end, ends with its content.
        QScrollBar* page_scroll = b.pego_scroll->verticalScrollBar();
        page_scroll->setValue(page_scroll->maximum());
        QApplication::processEvents();
        const QWidget* body = b.pego_scroll->widget();
        EXPECT_EQ(body->mapTo(viewport, QPoint(0, body->height())).y(), viewport->height()) << where;
        launcher_test::save_shot(grab_window(), "layout_pego_" + where + "_scrolled");
        page_scroll->setValue(0);
        QApplication::processEvents();
        launcher_test::save_shot(grab_window(), "layout_pego_" + where);
    }
}

// In a short window each group of eight points of an opened station can be brought whole into
// view, its fields with it: nothing above the list keeps it in a slot.
TEST_F(Layout, AnOpenedStationsGroupsOfPointsComeWholeIntoView) {
    const right_to_left direction;
    write_traps();
    launcher::install_font_substitutes();
    for (const auto& size : SMALL_SIZES) {
        open("dark", size);
        opened_y_trap();
        const auto groups = bot->y_trap_list_frame->findChildren<QWidget*>(QStringLiteral("angle_group"));
        ASSERT_EQ(groups.size(), 3u) << size.name();
        for (QWidget* group : groups) {
            const auto rows = group->findChildren<QWidget*>(QStringLiteral("angle_group_row"));
            ASSERT_EQ(rows.size(), 8u);
            scroll_to(bot->y_trap_canvas, rows.front());
            const std::string where = size.name() + " " + group->findChild<QLabel*>(QStringLiteral("group_title"))->text().toStdString();
            for (QWidget* row : rows) {
                EXPECT_TRUE(seen_whole(row, root.get())) << where;
                auto* field = row->findChild<launcher::widgets::RoundedEntry*>();
                ASSERT_NE(field, nullptr);
                EXPECT_TRUE(seen_whole(field, root.get())) << where;
            }
        }
        scroll_to(bot->y_trap_canvas, groups.at(0));
        launcher_test::save_shot(grab_window(), "layout_y_trap_opened_" + size.name());
    }
}

// The dudez rooms tab of a short window shows several whole room cards at once.
TEST_F(Layout, TheRoomsTabShowsWholeRoomCardsInAShortWindow) {
    const right_to_left direction;
    write_rooms();
    launcher::install_font_substitutes();
    for (const auto& size : SMALL_SIZES) {
        open("dark", size);
        show("dudez");
        const auto cards = bot->dudez_list_frame->findChildren<launcher::widgets::Card*>(QStringLiteral("dudez_room_card"));
        ASSERT_EQ(cards.size(), 4u);
        scroll_to(bot->dudez_canvas, cards.at(0));
        int whole = 0;
        for (auto* card : cards) whole += seen_whole(card, root.get()) ? 1 : 0;
        EXPECT_GE(whole, 2) << size.name();
        launcher_test::save_shot(grab_window(), "layout_dudez_rooms_" + size.name());
    }
}

// The fields a holder shows that take typing: line edits (a combo box's or a spin box's counted with their box),
// combo boxes, spin boxes and editable text boxes.
std::vector<QWidget*> shown_fields(QWidget* holder, QWidget* window) {
    std::vector<QWidget*> out;
    for (auto* c : holder->findChildren<QWidget*>()) {
        // A field switched off is dimmed on purpose.
        if (!c->isVisibleTo(window) || !c->isEnabled()) continue;
        const QWidget* up = c->parentWidget();
        const bool boxed = up && (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up));
        const auto* text = qobject_cast<QTextEdit*>(c);
        const auto* plain = qobject_cast<QPlainTextEdit*>(c);
        if ((qobject_cast<QLineEdit*>(c) && !boxed) || qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c) ||
            (text && !text->isReadOnly()) || (plain && !plain->isReadOnly()))
            out.push_back(c);
    }
    return out;
}

// The commonest colour painted inside the widget, a few pixels in from its edges (an outline
// or a rounded corner aside), as the window shows it.
QString painted_background(QWidget* widget, QWidget* window) {
    const QRect inside = in_window(widget, window).adjusted(3, 3, -3, -3);
    const QImage image = window->grab(inside).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, commonest = colour;
    return QColor(commonest).name();
}

// Every field of every page, each tab of the dudez hub and an opened Y-TRAP station included,
// is painted in the theme's field colour (a combo box in its card's), with and without the focus,
// whatever style sheets the page sets around it.
TEST_F(Layout, EveryFieldIsPaintedInTheThemesFieldColours) {
    const right_to_left direction;
    write_traps();
    for (const auto& theme : THEMES) {
        for (const auto& size : SMALL_SIZES) {
            open(theme, size);
            root->show();
            root->activateWindow();
            settle();
            const auto& p = launcher::palette();
            const QString field = QString::fromStdString(p.BG_FIELD).toLower();
            const QString card = QString::fromStdString(p.BG_CARD).toLower();
            std::map<std::string, int> seen;
            const auto check = [&](const std::string& key, QWidget* holder) {
                for (QWidget* f : shown_fields(holder, root.get())) {
                    ++seen[key];
                    for (QWidget* up = f->parentWidget(); up; up = up->parentWidget()) {
                        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget()) {
                            area->ensureWidgetVisible(f, 0, 0);
                            break;
                        }
                    }
                    settle();
                    const bool combo = qobject_cast<QComboBox*>(f) != nullptr;
                    const std::string what = theme + " " + size.name() + " " + key + " " + described(f) + " in " +
                                             described(f->parentWidget());
                    const auto expect_field_colour = [&](const char* state) {
                        const QString painted = painted_background(f, root.get());
                        EXPECT_TRUE(painted == field || (combo && painted == card))
                            << what << " " << state << ": painted " << painted.toStdString() << ", the field colour "
                            << field.toStdString();
                    };
                    expect_field_colour("without the focus");
                    f->setFocus(Qt::OtherFocusReason);
                    settle();
                    EXPECT_TRUE(f->hasFocus()) << what;
                    expect_field_colour("with the focus");
                    f->clearFocus();
                }
            };
            for (const auto& key : PAGES) check(key, show(key));
            QWidget* hub = show("dudez");
            const auto tabs = hub->findChildren<launcher::widgets::TabButton*>();
            ASSERT_EQ(tabs.size(), 3);
            QTest::mousePress(tabs.at(2), Qt::LeftButton);
            settle();
            check("dudez options", hub);
            opened_y_trap();
            check("y_trap", hub);
            for (const std::string key : {"dudez", "dudez options", "y_trap", "pego", "settings", "discord", "capture"})
                EXPECT_GT(seen[key], 0) << key;
        }
    }
}

// The wheel anywhere over a station tab's column scrolls it: over the cards above the list, the
// toolbar and the gaps between them as over the list's cards.
TEST_F(Layout, TheWheelAnywhereOverAStationColumnScrollsIt) {
    const right_to_left direction;
    write_traps();
    write_rooms();
    open("dark", SMALL_SIZES.back());
    const auto check = [&](const std::string& tab, QAbstractScrollArea* canvas) {
        auto* area = qobject_cast<QScrollArea*>(canvas);
        ASSERT_NE(area, nullptr) << tab;
        QWidget* body = area->widget();
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << tab << ": the column is taller than the view";
        std::set<std::string> still;
        int tried = 0;
        for (int y = 1; y < body->height(); y += 6) {
            for (int x = 1; x < body->width(); x += 20) {
                QWidget* under = body->childAt(x, y);
                if (!under) under = body;
                const QPointF at = under->mapFrom(body, QPointF(x, y));
                bar->setValue(0);
                QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(under, &wheel);
                ++tried;
                if (bar->value() == 0) still.insert(described(under) + " in " + described(under->parentWidget()));
            }
        }
        EXPECT_GT(tried, 1000) << tab;
        for (const auto& what : still) ADD_FAILURE() << tab << ": the wheel over " << what << " scrolls nothing";
    };
    on_station_tabs(check);
}

// A station tab's cards span its column as the pego page's span theirs: its bar stands in the
// right margin, not beside it.
TEST_F(Layout, TheStationTabsCardsAreAsWideAsThePegoPages) {
    const right_to_left direction;
    write_traps();
    write_rooms();
    // The cards of a column, a card inside another aside.
    const auto column_cards = [this](QAbstractScrollArea* canvas) {
        std::vector<QRect> out;
        QWidget* body = qobject_cast<QScrollArea*>(canvas)->widget();
        for (auto* card : body->findChildren<launcher::widgets::Card*>()) {
            bool nested = false;
            for (QWidget* up = card->parentWidget(); up && up != body; up = up->parentWidget())
                nested = nested || qobject_cast<launcher::widgets::Card*>(up) != nullptr;
            if (!nested && card->isVisibleTo(root.get())) out.push_back(in_window(card, root.get()));
        }
        return out;
    };
    for (const auto& size : SMALL_SIZES) {
        open("dark", size);
        show("pego");
        const auto pego = column_cards(bot->pego_scroll);
        ASSERT_FALSE(pego.empty()) << size.name();
        const auto check = [&](const std::string& tab, QAbstractScrollArea* canvas) {
            const auto cards = column_cards(canvas);
            EXPECT_GE(cards.size(), 2u) << tab;
            for (const QRect& at : cards) {
                const std::string where = size.name() + " " + tab + " card at " + std::to_string(at.y());
                EXPECT_EQ(at.left(), pego.front().left()) << where;
                EXPECT_EQ(at.right(), pego.front().right()) << where;
            }
        };
        on_station_tabs(check);
    }
}

// Each heading of a point table stands over its column in every row: the crouch boxes, the
// fields and the row numbers, on the Y-TRAP card and the deposit and industry pages.
TEST_F(Layout, EachPointTableHeadingStandsOverItsColumn) {
    const right_to_left direction;
    write_traps();
    open("dark", SIZES[1]);
    std::map<std::string, int> tables;
    const auto check = [&](const std::string& page_key, QWidget* holder) {
        for (QWidget* group : holder->findChildren<QWidget*>(QStringLiteral("angle_group"))) {
            ++tables[page_key];
            auto* heads = group->findChild<QWidget*>(QStringLiteral("angle_group_heads"));
            ASSERT_NE(heads, nullptr);
            std::map<QString, QLabel*> heading;
            for (auto* label : heads->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) heading[label->text()] = label;
            ASSERT_EQ(heading.size(), 3u);
            const auto span = [group](const QWidget* widget) {
                const int left = widget->mapTo(group, QPoint(0, 0)).x();
                return std::pair{left, left + widget->width()};
            };
            for (QWidget* row : group->findChildren<QWidget*>(QStringLiteral("angle_group_row"))) {
                const std::vector<std::pair<QString, QWidget*>> columns{
                    {QStringLiteral("جلوس"), row->findChild<QCheckBox*>()},
                    {QStringLiteral("yaw pitch"), row->findChild<launcher::widgets::RoundedEntry*>()},
                    {QStringLiteral("#"), row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)}};
                for (const auto& [text, cell] : columns) {
                    ASSERT_NE(cell, nullptr) << page_key;
                    ASSERT_EQ(heading.count(text), 1u) << text.toStdString();
                    const auto [head_left, head_right] = span(heading[text]);
                    const auto [cell_left, cell_right] = span(cell);
                    const int middle = (head_left + head_right) / 2;
                    EXPECT_TRUE(middle >= cell_left && middle <= cell_right)
                        << page_key << " " << text.toStdString() << ": heading " << head_left << ".." << head_right
                        << ", cells " << cell_left << ".." << cell_right;
                }
            }
        }
    };
    opened_y_trap();
    check("y_trap", bot->y_trap_list_frame);
    for (const std::string key : {"deposit", "industry"}) check(key, show(key));
    for (const std::string key : {"y_trap", "deposit", "industry"}) EXPECT_GT(tables[key], 0) << key;
}

// The Y-TRAP tab with an opened station and the guide, at both sizes and the size of a
// 1280x720 screen: every control whole, saved for a look by eye.
TEST_F(Layout, ShotsOfTheYTrapTabAndTheGuide) {
    const right_to_left direction;
    write_traps();
    std::vector<window_size> sizes = SIZES;
    sizes.push_back(SMALL_SIZES.back());
    for (const auto& size : sizes) {
        open("dark", size);
        opened_y_trap();
        ASSERT_EQ(bot->y_trap_list_frame->findChildren<QWidget*>(QStringLiteral("angle_group_row")).size(), 24u);
        expect_controls_whole(root.get(), root.get(), "y_trap " + size.name());
        launcher_test::save_shot(grab_window(), "layout_y_trap_" + size.name());
        auto* guide = new launcher::dialogs::GuideDialog(root.get(), QStringLiteral("دليل ربط البوت بالديسكورد"),
                                                         QStringLiteral("🔗 دليل ربط البوت بالديسكورد"),
                                                         launcher::discord_guide_steps());
        QApplication::processEvents();
        expect_controls_whole(guide, guide, "guide " + size.name());
        launcher_test::save_shot(guide->grab().toImage(), "layout_guide_" + size.name());
        guide->canvas->verticalScrollBar()->setValue(guide->canvas->verticalScrollBar()->maximum() / 2);
        QApplication::processEvents();
        launcher_test::save_shot(guide->grab().toImage(), "layout_guide_" + size.name() + "_middle");
        delete guide;
    }
}

// A wrapped description paints all of its lines inside its height, an all-Latin last line
// (step 6, "Developer Mode.") with its descenders: the label's picture holds as much ink as
// the same label given room to spare.
TEST_F(Layout, TheGuideDescriptionsKeepTheirLastLinesWhole) {
    launcher::install_font_substitutes();  // the program's fonts: the fault shows with their line heights
    open("dark", SIZES[0]);
    auto* guide = new launcher::dialogs::GuideDialog(root.get(), QStringLiteral("دليل"), QStringLiteral("🔗 دليل"),
                                                     launcher::discord_guide_steps());
    QApplication::processEvents();
    const auto lowest_ink = [](const QImage& image) {
        const QRgb background = image.pixel(0, 0);
        for (int y = image.height() - 1; y >= 0; --y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) return y;
        return -1;
    };
    int wrapped = 0;
    for (auto* label : guide->wrap->findChildren<launcher::widgets::WrappedLabel*>()) {
        if (!label->wordWrap()) continue;
        ++wrapped;
        launcher::widgets::WrappedLabel roomy(label->text());
        roomy.setFont(label->font());
        roomy.setPalette(label->palette());
        roomy.setAutoFillBackground(true);
        roomy.setLayoutDirection(label->layoutDirection());
        roomy.setAlignment(label->alignment());
        roomy.wrap_at(label->width() - launcher::widgets::WrappedLabel::SLACK);
        roomy.setFixedHeight(label->height() + 40);
        const int needed = lowest_ink(roomy.grab().toImage());
        ASSERT_GE(needed, 0) << label->text().toStdString();
        EXPECT_LT(needed, label->height()) << label->text().toStdString();
    }
    EXPECT_GE(wrapped, 8);
    delete guide;
}

// At 1280 px the window-button dip is only just wide enough: the outer buttons' corners lie
// over the frame's band, where the frame shows, never the see-through key colour.
TEST_F(Layout, TheWindowButtonsShowNoKeyColourOverTheFrame) {
    for (const auto& size : {window_size{1280, 750}, window_size{1280, 720}, window_size{1360, 870}}) {
        auto& b = open("dark", size);
        const QImage image = grab_window();
        const QColor key(QString::fromStdString(launcher::palette().ARK_HUD_OUTSIDE));
        const QRegion shown = root->mask().isEmpty() ? QRegion(root->rect()) : root->mask();
        int keyed = 0;
        for (auto* button : b.win_buttons) {
            const QRect box(button->mapTo(root.get(), QPoint(0, 0)), button->size());
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (shown.contains(QPoint(x, y)) && image.pixelColor(x, y) == key) ++keyed;
        }
        EXPECT_EQ(keyed, 0) << size.name();
        launcher_test::save_shot(image.copy(image.width() - 260, 0, 260, 80), "layout_window_buttons_" + size.name());
    }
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
