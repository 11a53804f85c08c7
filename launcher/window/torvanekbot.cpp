#include "window/torvanekbot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "constants/class_constants.hpp"
#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "platform/clock.hpp"
#include "utilities/guard.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "utilities/window_placement.hpp"

namespace launcher {
namespace {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString qcolour(const std::string& hex) { return QString::fromStdString(hex); }

QLabel* label(const QString& content, const font_spec& font, const std::string& colour, QWidget* parent) {
    auto* l = new QLabel(content, parent);
    l->setFont(to_qfont(font));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qcolour(colour)));
    l->setWordWrap(true);
    return l;
}

QString theme_label(const std::string& key) {
    for (const auto& theme : THEMES) {
        if (theme.key == key) return text(theme.label);
    }
    return QString::fromStdString(key);
}

constexpr int initial_width = 1360;
constexpr int initial_height = 870;
constexpr double fit_period_s = 4.0;

}  // namespace

const std::string& TorvanekBot::NAV_ACTIVE_FILL() { return class_constants::class_colours().TorvanekBot.NAV_ACTIVE_FILL; }
const std::string& TorvanekBot::NAV_ACTIVE_EDGE() { return class_constants::class_colours().TorvanekBot.NAV_ACTIVE_EDGE; }
const std::string& TorvanekBot::NAV_HOVER_FILL() { return class_constants::class_colours().TorvanekBot.NAV_HOVER_FILL; }

int cursor_shape(std::string_view cursor_name) {
    if (cursor_name == "sb_v_double_arrow") return Qt::SizeVerCursor;
    if (cursor_name == "sb_h_double_arrow") return Qt::SizeHorCursor;
    if (cursor_name == "size_ne_sw") return Qt::SizeBDiagCursor;
    if (cursor_name == "size_nw_se") return Qt::SizeFDiagCursor;
    return Qt::ArrowCursor;
}

TorvanekBot::TorvanekBot(QWidget* root_window) : root(root_window) {
    leave_compact_mode = [] { std::fprintf(stderr, "leave_compact_mode: the engine supervision is not built yet\n"); };
    stop_bot_from_overlay = [] {
        std::fprintf(stderr, "stop_bot_from_overlay: the engine supervision is not built yet\n");
    };
    root->hide();
    job_handle = create_kill_on_close_job();
    app_state = load_json(layout().APP_STATE_FILE, DEFAULT_APP_STATE());
    settings = load_json(layout().SETTINGS_FILE, DEFAULT_SETTINGS());
    build_frame();
    root->show();
    schedule_work_area_fit();
}

void TorvanekBot::build_frame() {
    const auto& p = palette();
    root->setWindowTitle(QStringLiteral("TORVANEKBOT"));
    root->setLayoutDirection(Qt::RightToLeft);
    root->resize(initial_width, initial_height);
    root->setObjectName(QStringLiteral("TorvanekBotRoot"));
    root->setStyleSheet(QStringLiteral("#TorvanekBotRoot { background: %1; }").arg(qcolour(p.BG_MAIN)));

    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(40, 32, 40, 32);
    outer->setSpacing(18);

    auto* header = new QHBoxLayout();
    header->addWidget(label(QStringLiteral("TORVANEKBOT"), FONT_TITLE, p.ARK_TITLE_CYAN, root));
    header->addStretch(1);
    header->addWidget(label(rtl(QStringLiteral("الإصدار ") + text(APP_VERSION)), FONT_SUBTITLE, p.TEXT_SECONDARY, root));
    outer->addLayout(header);

    auto* card = new QFrame(root);
    card->setObjectName(QStringLiteral("StatusCard"));
    card->setStyleSheet(QStringLiteral("#StatusCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(qcolour(p.BG_CARD), qcolour(p.BORDER)));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(24, 20, 24, 20);
    rows->setSpacing(10);
    const auto& paths = layout();
    const bool engine_present = std::filesystem::exists(paths.ENGINE_EXE);
    const auto group = kill_on_close_status();
    rows->addWidget(label(rtl(QStringLiteral("مجلد البوت: ") + QChar(0x2066) +
                              QString::fromStdString(paths.DUDEZ_DIR.string()) + QChar(0x2069)),
                          FONT_LABEL, p.TEXT_PRIMARY, card));
    rows->addWidget(label(engine_present ? QStringLiteral("برنامج المحرك: موجود")
                                         : QStringLiteral("برنامج المحرك: غير موجود في مجلد البوت"),
                          FONT_LABEL, engine_present ? p.TEXT_PRIMARY : p.WARNING, card));
    rows->addWidget(label(QStringLiteral("السمة: ") + theme_label(THEME()), FONT_LABEL, p.TEXT_PRIMARY, card));
    rows->addWidget(label(group.job_made && group.limit_set
                              ? QStringLiteral("مجموعة العمليات: المحرك يُغلق مع البرنامج")
                              : QStringLiteral("مجموعة العمليات: لم تُجهَّز، قد يبقى المحرك بعد إغلاق البرنامج"),
                          FONT_LABEL, group.job_made && group.limit_set ? p.TEXT_PRIMARY : p.WARNING, card));
    outer->addWidget(card);

    outer->addWidget(label(QStringLiteral("صفحات البرنامج لم تُبنَ بعد في هذه النسخة."), FONT_SUBTITLE, p.TEXT_MUTED, root));
    outer->addStretch(1);
}

namespace {

void fit_until(QWidget* window, double deadline) {
    guarded("fitting the main window to its work area", [&] {
        clamp_window_to_current_monitor(window);
        if (platform::monotonic() < deadline) QTimer::singleShot(200, window, [=] { fit_until(window, deadline); });
    });
}

}  // namespace

void TorvanekBot::schedule_work_area_fit() {
    // The window manager may still move a fresh window: fit it again during the first seconds.
    const double deadline = platform::monotonic() + fit_period_s;
    QWidget* window = root;
    QTimer::singleShot(100, root, [=] { fit_until(window, deadline); });
}

QString TorvanekBot::_format_countdown(double seconds) {
    // Not above 0 (NaN included) is 00:00; a huge number stays a number of hours.
    const double whole = seconds > 0 ? std::floor(std::min(seconds, 1e12)) : 0.0;
    const auto s = static_cast<long long>(whole);
    const long long h = s / 3600, m = s % 3600 / 60, sec = s % 60;
    const auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); };
    if (h >= 1) return QStringLiteral("%1:%2:%3").arg(h).arg(two(m), two(sec));
    return QStringLiteral("%1:%2").arg(two(m), two(sec));
}

}  // namespace launcher
