// STAND-INS: the control page's calls into the engine supervision, until it exists. They go when their subsystems land.
#include <cstdio>

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "pages/control_page.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/mini_toggle.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {
namespace {

void say(const char* what) { std::fprintf(stderr, "%s: the engine supervision is not built yet\n", what); }

}  // namespace

// Engine supervision. Nothing starts yet: the switch goes back to what runs.
void TorvanekBot::_on_start_toggle(bool value) {
    if (value) start_bot();
    else stop_bot();
    start_toggle->set(engine_running());
}

void TorvanekBot::enter_compact_mode() { say("enter_compact_mode"); }

// Only the empty list: no engine line reaches the alerts yet.
void TorvanekBot::_refresh_alerts_view() {
    for (auto* child : alerts_body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    auto* column = static_cast<QVBoxLayout*>(alerts_body->layout());
    while (column->count() > 0) delete column->takeAt(0);
    auto* empty = plain_label(alerts_body, QStringLiteral("✅ ما فيه أخطاء أو تحذيرات حتى الآن"), palette().TEXT_MUTED,
                              to_qfont(FONT_LABEL));
    stack_top(column, empty, 0, 0, 6, 6);
}

void TorvanekBot::clear_alerts() { _refresh_alerts_view(); }

void TorvanekBot::clear_log() {
    log_text->clear();
    log_placeholder->show();
}

void TorvanekBot::_toggle_technical_log() {
    log_visible = !log_visible;
    _log_card->setVisible(log_visible);
    auto& label = log_toggle_btn->edit(log_toggle_btn->label);
    label.text = log_visible ? QStringLiteral("🛠 إخفاء السجل التقني") : QStringLiteral("🛠 عرض السجل التقني (للدعم الفني)");
}

void TorvanekBot::open_error_screenshots() { say("open_error_screenshots"); }

}  // namespace launcher
