// The control page as far as the engine supervision writes it, in one plain column, until the
// control page itself is built: the status dot and text, the heartbeat, the start switch, the
// compact button, the recovery and last-action values, the tasks and alerts bodies, the
// technical log's toggle and its card with the log and its placeholder.
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/heartbeat_monitor.hpp"
#include "widgets/mini_toggle.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {
namespace {

// Expects a form QColor can parse, such as "#f0b132"; any other text gives an invalid colour
// rather than an error.
QColor qcolour(const std::string& hex) { return QColor(QString::fromStdString(hex)); }

// The text is set once by hand because changed reports only later changes. The label is the
// receiver of the connection, so Qt drops it when the label is deleted and the variable can
// outlive the page.
QLabel* bound_label(QWidget* parent, const widgets::text_variable& variable, const std::string& fg, const QFont& font) {
    auto* label = new QLabel(parent);
    // Keeps Qt from reading a value that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(variable->get());
    label->setFont(font);
    QPalette own = label->palette();
    own.setColor(QPalette::WindowText, qcolour(fg));
    label->setPalette(own);
    QObject::connect(variable.get(), &widgets::TextVariable::changed, label, &QLabel::setText);
    return label;
}

}  // namespace

// Builds the widgets as children of page, itself a child of content, so deleting the page deletes
// them too and leaves the members set here pointing at nothing usable. The caller gets the page
// without it being placed in a layout.
QWidget* TorvanekBot::_build_control_page() {
    const auto& p = palette();
    auto* page = new QWidget(content);
    page->setObjectName(QStringLiteral("control_stand_in"));
    // A plain child widget does not fill its own background, so without this the BG_MAIN set below
    // would not be painted.
    page->setAutoFillBackground(true);
    QPalette own = page->palette();
    own.setColor(page->backgroundRole(), qcolour(p.BG_MAIN));
    page->setPalette(own);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 20, 32, 24);

    // Read once, so the switch and the compact button start from the same answer.
    const bool running_now = engine_running();
    status_dot = new QLabel(QStringLiteral("●"), page);
    status_dot->setFont(to_qfont(font_spec{"Segoe UI", 17}));
    QPalette dot = status_dot->palette();
    dot.setColor(QPalette::WindowText, qcolour(p.DANGER));
    status_dot->setPalette(dot);
    column->addWidget(status_dot);
    column->addWidget(bound_label(page, status_var, p.TEXT_PRIMARY, to_qfont(font_spec{"Segoe UI Semibold", 14})));
    heartbeat = new widgets::HeartbeatMonitor(page, 150, 36);
    column->addWidget(heartbeat);
    // _on_start_toggle sets the switch back to engine_running() after a press, so a start that
    // does not take leaves it off.
    start_toggle = new widgets::MiniToggle(page, running_now, [this](bool value) { _on_start_toggle(value); });
    column->addWidget(start_toggle);
    compact_btn = widgets::ghost_button(page, QStringLiteral("تصغير على اللعبة"), [this] { enter_compact_mode(); }, 16);
    compact_btn->setVisible(running_now);
    column->addWidget(compact_btn);
    column->addWidget(bound_label(page, stat_suicide_var, p.TEXT_PRIMARY, to_qfont(FONT_LABEL)));
    column->addWidget(bound_label(page, stat_rounds_var, p.TEXT_PRIMARY, to_qfont(FONT_LABEL)));
    column->addWidget(bound_label(page, stat_action_var, p.TEXT_PRIMARY, to_qfont(FONT_LABEL)));

    tasks_body = new QWidget(page);
    tasks_body->setObjectName(QStringLiteral("tasks_body"));
    auto* tasks = new QVBoxLayout(tasks_body);
    tasks->setContentsMargins(0, 0, 0, 0);
    auto* placeholder = new QLabel(QStringLiteral("ما فيه مهام بعد - شغّل البوت يبدأ يعرضها هنا"), tasks_body);
    placeholder->setObjectName(QStringLiteral("tasks_placeholder"));
    placeholder->setFont(to_qfont(FONT_LABEL));
    placeholder->setAlignment(Qt::AlignCenter);
    tasks->addWidget(placeholder);
    column->addWidget(tasks_body);

    alerts.clear();
    alerts_body = new QWidget(page);
    alerts_body->setObjectName(QStringLiteral("alerts_body"));
    // _refresh_alerts_view casts this body's layout to QVBoxLayout unchecked, so the type must
    // stay the same and the layout must exist before the call below.
    auto* alert_rows = new QVBoxLayout(alerts_body);
    alert_rows->setContentsMargins(0, 0, 0, 0);
    alert_rows->setSpacing(0);
    column->addWidget(alerts_body);
    _refresh_alerts_view();

    // The flag, the button's text and the hidden card must start out agreeing:
    // _toggle_technical_log flips the flag and derives the other two from it, so the first press
    // shows the card.
    log_visible = false;
    log_toggle_btn = widgets::ghost_button(page, QStringLiteral("🛠 عرض السجل التقني (للدعم الفني)"),
                                           [this] { _toggle_technical_log(); });
    column->addWidget(log_toggle_btn);
    _log_card = new widgets::Card(page);
    auto* card = new QVBoxLayout(_log_card);
    log_text = new QTextEdit(_log_card);
    // Limits what a user can paste or type to plain text; formats applied from code still colour
    // the log.
    log_text->setAcceptRichText(false);
    log_text->setFont(to_qfont(FONT_MONO));
    log_text->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette field = log_text->palette();
    field.setColor(QPalette::Base, qcolour(p.BG_FIELD));
    field.setColor(QPalette::Text, qcolour(p.TEXT_PRIMARY));
    log_text->setPalette(field);
    card->addWidget(log_text);
    const std::pair<const char*, std::string> tag_colours[] = {
        {"ERROR", p.DANGER}, {"WARNING", "#f0b132"}, {"DEBUG", p.TEXT_MUTED}, {"INFO", "#5dc9f1"}, {"SYSTEM", p.ACCENT},
    };
    // Drops formats left from an earlier build, so the tags carry the current palette's colours.
    log_tags.clear();
    for (const auto& [tag, fg] : tag_colours) {
        QTextCharFormat format;
        format.setForeground(qcolour(fg));
        log_tags[QString::fromLatin1(tag)] = format;
    }
    // Alignment belongs to a block format, which a character format cannot hold, so this entry is
    // left empty.
    log_tags[QStringLiteral("RTL")] = QTextCharFormat();  // right-justified blocks, set per line
    log_placeholder = new QLabel(QStringLiteral("🖥\nما فيه نشاط بعد\nاضغط \"تشغيل البوت\" يبدأ السجل هنا"), _log_card);
    log_placeholder->setAlignment(Qt::AlignCenter);
    card->addWidget(log_placeholder);
    _log_card->hide();
    // While the card is hidden the stretch after it takes the spare height and keeps the column at
    // the top; once shown, the card competes for that height with an equal factor of 1.
    column->addWidget(_log_card, 1);
    column->addStretch(1);
    return page;
}

}  // namespace launcher
