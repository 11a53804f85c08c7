#pragma once
// The one main window. Its class tables are here; the shell, the pages and the engine
// supervision grow it (page builders under pages/). Until they do, it shows the program,
// its bot folder and the state of its kill-on-close group, and says that the pages are not
// built yet.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QPointer>
#include <QProcess>
#include <QString>

#include "common/json_store.hpp"
#include "utilities/kill_on_close.hpp"
#include "widgets/text_variable.hpp"

class QLabel;
class QWidget;

namespace launcher {
namespace dialogs {
class CompactOverlay;
}

struct nav_item {
    std::string_view key;
    std::string_view glyph;
    std::string_view name;
};

class TorvanekBot {
public:
    static constexpr std::array<nav_item, 9> NAV_ITEMS{{
        {"control", "\u25B6", "التحكم"},
        {"settings", "\u2699", "الإعدادات"},
        {"dudez", "\U0001F9EC", "الدودز"},
        {"pego", "\U0001F996", "البيغو"},
        {"deposit", "\U0001F4E6", "الإيداع"},
        {"industry", "\U0001F3ED", "الصناعة"},
        {"discord", "\U0001F517", "الديسكورد"},
        {"templates", "\U0001F9F1", "قوالب البناء"},
        {"about", "\U0001F464", "المطور"},
    }};
    // Copies of NAV_ACTIVE_FILL_C, NAV_ACTIVE_EDGE_C and NAV_HOVER_FILL_C taken after the theme step.
    static const std::string& NAV_ACTIVE_FILL();
    static const std::string& NAV_ACTIVE_EDGE();
    static const std::string& NAV_HOVER_FILL();
    static constexpr int EDGE = 10;  // resize band of the drawn frame, in pixels
    // Edge code ("", a side, or vertical then horizontal letter) to the pointer's shape name.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> CURSORS{{
        {"n", "sb_v_double_arrow"},
        {"s", "sb_v_double_arrow"},
        {"e", "sb_h_double_arrow"},
        {"w", "sb_h_double_arrow"},
        {"ne", "size_ne_sw"},
        {"sw", "size_ne_sw"},
        {"nw", "size_nw_se"},
        {"se", "size_nw_se"},
        {"", ""},
    }};
    static constexpr int ANGLE_LABEL_W = 20;  // in character widths
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> Y_TRAP_GROUPS{{
        {"crop_right", "يمين"},
        {"crop_front", "أمام"},
        {"crop_left", "يسار"},
    }};

    // Hides the root window, makes the kill-on-close group, loads the launcher state and the
    // settings (an unusable file raises json_store_error and leaves the file as it is),
    // builds the window and shows it again.
    explicit TorvanekBot(QWidget* root);
    TorvanekBot(const TorvanekBot&) = delete;
    TorvanekBot& operator=(const TorvanekBot&) = delete;

    QWidget* root;
    kill_on_close_job job_handle;
    common::json app_state;
    common::json settings;

    // The engine's state as the compact card reads it. Nothing writes it until the engine
    // supervision exists, and nothing opens the card before then.
    QPointer<QProcess> process;
    int error_count = 0;
    QString last_action = QStringLiteral("-");
    std::optional<QString> _current_task;
    std::optional<std::pair<QString, double>> _next_task;  // display name, due in wall-clock seconds
    QPointer<dialogs::CompactOverlay> compact_overlay;
    // The control page's statistics; stand-ins at their first values until that page keeps them.
    widgets::text_variable stat_uptime_var = widgets::make_text_variable(QStringLiteral("\u2014"));
    widgets::text_variable stat_rounds_var = widgets::make_text_variable(QStringLiteral("0 جولة"));
    widgets::text_variable stat_suicide_var = widgets::make_text_variable(QStringLiteral("0 انتحار"));
    // The card's two buttons: stand-ins that say they are not built, until the engine supervision.
    std::function<void()> leave_compact_mode;
    std::function<void()> stop_bot_from_overlay;
    // h:mm:ss from an hour on, else mm:ss, of the whole seconds; 00:00 for anything not above 0.
    static QString _format_countdown(double seconds);

private:
    void build_frame();
    void schedule_work_area_fit();
};

// The toolkit's pointer shape for a cursor name of CURSORS.
int cursor_shape(std::string_view cursor_name);

}  // namespace launcher
