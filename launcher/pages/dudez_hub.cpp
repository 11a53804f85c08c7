// The tab group and the dudez hub: rooms, Y-TRAP, and the dudez options and angles.
#include <map>
#include <memory>

#include <QHBoxLayout>

#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/tab_button.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

namespace parts = page_parts;

namespace {

// Builds pages whose tabs share one container, and makes the content of each tab once, either when
// it is first shown or by a deferred build. The state is held through a shared pointer by the tab
// buttons' callbacks and the deferred builds, so it lives as long as any of them. A click goes to
// show(), which builds the tab if needed, places its frame in the container and takes the other
// frames out. The dudez hub is one such group with three tabs.
struct tab_group_state {
    QWidget* container = nullptr;
    std::map<std::string, std::function<QWidget*(QWidget*)>> builders;
    std::vector<std::pair<std::string, widgets::TabButton*>> buttons;  // in tab order
    std::vector<std::pair<std::string, QWidget*>> frames;              // in the order built

    QWidget* built(const std::string& key) const {
        for (const auto& [k, f] : frames) {
            if (k == key) return f;
        }
        return nullptr;
    }
    // A second call for the same key does nothing, so a deferred build that comes after the user
    // has opened the tab is harmless. If the builder throws, no frame is recorded and the next
    // call tries again.
    void build(const std::string& key) {
        if (built(key) != nullptr) return;
        QWidget* frame = builders.at(key)(container);
        frame->hide();  // built, not shown
        frames.emplace_back(key, frame);
    }
    void show(const std::string& key) {
        build(key);
        auto* stack = parts::stack_of(container);
        for (const auto& [k, frame] : frames) {
            if (k == key) {
                // Clicking the tab already open must not add its frame to the layout twice.
                if (stack->indexOf(frame) < 0) stack->addWidget(frame, 1);
                frame->show();
            } else {
                // Frames built but not yet shown are not in the layout; removing them changes
                // nothing. A hidden frame stays a child of the container and keeps its contents.
                stack->removeWidget(frame);
                frame->hide();
            }
        }
        for (const auto& [k, button] : buttons) button->set_active(k == key);
    }
};

}  // namespace

// Needs at least one tab, because the first is opened unconditionally, and distinct keys, because
// a repeated key would replace the earlier builder.
QWidget* TorvanekBot::_build_tab_group(const QString& title, const QString& subtitle, const std::vector<tab_entry>& tabs) {
    const auto& p = palette();
    auto* page = _empty_page();
    auto* page_stack = parts::stack_of(page);
    page_header(page, title, subtitle);
    auto* tabs_row = new QWidget(page);
    tabs_row->setObjectName(QStringLiteral("tabs_row"));
    auto* tab_line = new QHBoxLayout(tabs_row);
    tab_line->setContentsMargins(32, 0, 32, 10);
    tab_line->setSpacing(8);
    page_stack->addWidget(tabs_row);
    auto state = std::make_shared<tab_group_state>();
    state->container = parts::frame(page, p.BG_MAIN);
    state->container->setObjectName(QStringLiteral("tab_container"));
    page_stack->addWidget(state->container, 1);
    for (const auto& tab : tabs) state->builders[tab.key] = tab.builder;
    for (const auto& tab : tabs) {
        const std::string key = tab.key;
        auto* button = new widgets::TabButton(tabs_row, tab.label, [state, key] { state->show(key); });
        state->buttons.emplace_back(key, button);
        tab_line->addWidget(button);  // right to left: the first tab at the right end
    }
    tab_line->addStretch(1);
    // Runs after the buttons are made, so that show() can mark the first one active.
    state->show(tabs.front().key);
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        // The key is copied, since the caller's tab list may be gone when the queued build runs.
        const std::string key = tabs[i].key;
        _deferred_builds.emplace_back([state, key] { state->build(key); });
    }
    return page;
}

QWidget* TorvanekBot::_build_dudez_hub_page() {
    // The false tells the room page to leave out its own header, as the group has already drawn
    // one.
    return _build_tab_group(
        QStringLiteral("الدودز"), QStringLiteral("الغرف، Y-TRAP، وخيارات وزوايا الدودز - كل شي يخص الدودز بمكان واحد"),
        {{"rooms", QStringLiteral("🧬 الغرف"), [this](QWidget* parent) { return _build_dudez_page(parent, false); }},
         {"y_trap", QStringLiteral("🪤 Y-TRAP"), [this](QWidget* parent) { return _build_y_trap_page(parent, false); }},
         {"options", QStringLiteral("⚙ الخيارات والزوايا"), [this](QWidget* parent) { return _build_dudez_options_tab(parent); }}});
}

QWidget* TorvanekBot::_build_dudez_options_tab(QWidget* parent) {
    const auto& p = palette();
    auto* page = parts::frame(parent, p.BG_MAIN);
    page->setObjectName(QStringLiteral("dudez_options"));
    _save_footer(page);
    auto [canvas, body] = _scroll_area(page);
    _ccc_tip(body);
    _build_settings_group_card(body, QStringLiteral("🫐 التوت"),
                               std::vector<std::string_view>(BERRY_SETTING_KEYS.begin(), BERRY_SETTING_KEYS.end()));
    _card_dudez_angles(body);
    widgets::bind_mousewheel_scroll(canvas, body);
    return page;
}

}  // namespace launcher
