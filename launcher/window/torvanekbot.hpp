#pragma once
// The one main window: its state (shared by the whole launcher), the borderless game-styled
// shell with its frame, navigation bar, status pill and window buttons, the page registry
// and the window handling. Page builders live under pages/.
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <cstdint>
#include <filesystem>

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTextCharFormat>

#include "common/json_store.hpp"
#include "constants/folder_layout.hpp"
#include "platform/engine_spawn.hpp"
#include "platform/types.hpp"
#include "utilities/kill_on_close.hpp"
#include "utilities/update_download.hpp"
#include "utilities/update_probe.hpp"
#include "widgets/text_variable.hpp"
#include "window/self_update.hpp"
// The angle pages.
#include "dialogs/edit_dialog.hpp"
#include "pages/angle_rules.hpp"
#include "pages/angle_vars.hpp"
#include "pages/station_rules.hpp"
#include "window/hotkey_listener.hpp"
#include "window/tray.hpp"
#include "widgets/ark_button.hpp"
#include "widgets/seams.hpp"

class QBoxLayout;
class QLabel;
class QAbstractScrollArea;
class QComboBox;
class QObject;
class QScrollArea;
class QTextEdit;
class QTimer;
class QWidget;
class QTreeWidget;  // pego page
class QLabel;  // control page

namespace launcher {
namespace dialogs {
class CompactOverlay;
class TemplateCaptureDialog;
}

struct TemplateItem;
struct capture_target;

namespace widgets {
class Canvas;
class RoundedButton;
class ToggleSwitch;
class Card;                // control page
class GhostButton;         // control page
class HeartbeatMonitor;    // control page
class MiniToggle;          // control page
}
class LogText;    // control page
class LogCanvas;  // control page

struct supervision_link;  // window/supervision.cpp

struct nav_item {
    std::string_view key;
    std::string_view glyph;
    std::string_view name;
};

struct work_area {
    int x = 0, y = 0, w = 0, h = 0;
};

// The drag record of the shell: empty while no press is recorded.
struct drag_record {
    bool pressed = false;
    std::string edge;
    int mx = 0, my = 0, x = 0, y = 0, w = 0, h = 0;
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
    // The page registry's keys, in the order of background building.
    static constexpr std::array<std::string_view, 10> PAGE_KEYS{
        "control", "settings", "dudez", "pego", "deposit", "industry", "discord", "templates", "capture", "about"};

    // Builds the hidden window, fits it into its work area, renders its frame and shows it.
    // An unusable settings.json or app_state.json raises json_store_error and leaves the file.
    explicit TorvanekBot(QWidget* root);
    ~TorvanekBot();
    TorvanekBot(const TorvanekBot&) = delete;
    TorvanekBot& operator=(const TorvanekBot&) = delete;

    // State of the launcher, in the order it is made.
    QWidget* root;
    // The owner or context of every timer and single shot that calls into the window (the
    // controls' one-shot timers end with their own objects): ended first as the window goes.
    widgets::timer_context _timers{root};
    std::shared_ptr<platform::piped_child> process;  // the engine of the last start; none after a stop
    std::string current_page = "control";
    std::vector<QPointer<QWidget>> _toasts;
    std::unique_ptr<tray_icon_base> tray_icon;
    kill_on_close_job job_handle;
    std::optional<double> bot_start_time;
    int error_count = 0;
    int warning_count = 0;
    QString last_action = QStringLiteral("-");
    std::optional<QString> _current_task;
    std::optional<std::pair<QString, double>> _next_task;  // display name, due in wall-clock seconds
    QPointer<dialogs::CompactOverlay> compact_overlay;
    common::json app_state;
    int suicide_count = 0;
    int round_count = 0;
    std::filesystem::path _engine_log_path;
    std::uintmax_t _engine_log_offset = 0;
    std::string _engine_log_seen;     // the log's last bytes before the offset, as they were read
    std::string _engine_log_partial;  // the log's bytes after its last complete line
    common::json settings;
    std::map<std::string, QObject*> setting_vars;
    std::optional<std::string> latest_version;
    bool _update_toast_shown = false;
    std::atomic<bool> _update_running{false};  // a failed update's worker clears it

    // The shell.
    widgets::Canvas* shell = nullptr;
    int _hud_image_id = 0;
    int _brand_id = 0;
    std::optional<std::pair<int, int>> _hud_size;
    QWidget* content = nullptr;
    std::vector<std::pair<std::string, widgets::Canvas*>> nav_buttons;  // in NAV_ITEMS order
    widgets::Canvas* status_pill = nullptr;
    std::optional<widgets::CanvasItemProxy> sidebar_status_dot;
    std::optional<widgets::CanvasItemProxy> sidebar_status_text;
    std::vector<widgets::Canvas*> win_buttons;  // close, maximise, minimise
    widgets::Canvas* _max_button = nullptr;
    std::map<std::string, QWidget*> pages;
    std::vector<std::function<void()>> _deferred_builds;
    std::vector<std::pair<std::string, std::function<QWidget*()>>> _page_builders;
    bool _maximized = false;
    std::optional<QRect> _normal_geometry;
    bool _compact = false;
    drag_record drag;

    // Pages.
    QWidget* _ensure_page(const std::string& key);
    void _ensure_all_pages();
    void _build_pages_in_background();
    void show_page(const std::string& key);
    void _animate_page_in(QWidget* page, int step = 0, int total = 8, int distance = 18);
    QWidget* page_header(QWidget* parent, const QString& title, const QString& subtitle);
    QWidget* _empty_page();
    QWidget* _build_about_page();  // pages/about_page.cpp
    std::optional<QImage> _credits_card;  // the about page's rendered card

    // Template library and capture pages (pages/templates_page.cpp, pages/capture_page.cpp).
    QWidget* _build_templates_page();
    std::optional<QImage> _load_template_hammer_icon();
    std::optional<QImage> _template_hammer_icon_cache;
    std::optional<QImage> _template_hammer_icon;
    QScrollArea* templates_canvas = nullptr;
    QWidget* templates_body = nullptr;
    QWidget* templates_list_body = nullptr;
    QTextEdit* templates_subtitle = nullptr;
    void _fit_subtitle_height();
    std::unique_ptr<widgets::one_shot_timer> _subtitle_fit_job;
    std::vector<TemplateItem> _load_templates();
    void add_template_from_clipboard();
    void copy_template(const std::filesystem::path& path, const common::json& name);
    void delete_template(const std::filesystem::path& path, const common::json& name);
    void refresh_templates_list();
    void _fill_templates_list();
    QWidget* _build_capture_page();
    QScrollArea* capture_canvas = nullptr;
    QWidget* capture_body = nullptr;
    widgets::text_variable capture_res_var;
    widgets::text_variable capture_target_var;
    widgets::text_variable capture_name_var;
    QComboBox* capture_target_combo = nullptr;
    QComboBox* capture_name_combo = nullptr;
    QWidget* capture_list_body = nullptr;
    QLabel* capture_explanation = nullptr;
    QPointer<dialogs::TemplateCaptureDialog> capture_dialog;  // the open capture's dialog
    std::optional<std::pair<int, int>> _current_capture_resolution();
    capture_target _capture_target_config();
    void _save_captured_template(const std::string& item_name, const QImage& cropped_img,
                                 const std::array<int, 4>& real_box, int orig_w, int orig_h);
    void _delete_captured_template(const std::string& res_key, const std::string& item_name);
    void _start_capture();
    void _on_capture_target_change(const QString& label);
    void _refresh_capture_ui();
    void _refresh_capture_list(const std::optional<std::pair<int, int>>& res);

    // Frame.
    void _layout_hud(int w, int h);
    void _render_hud(int w, int h);
    void _refresh_hud();
    void _on_shell_configure(int w, int h);
    void _update_shape();
    static int _nav_slot_count() { return static_cast<int>(NAV_ITEMS.size()); }

    // Navigation.
    void _paint_nav(const std::string& key, bool hover = false);
    widgets::Canvas* nav_button(const std::string& key) const;
    // The shift that puts the middle of a glyph's drawn ink on the point.
    static QPointF _center_icon(const QRectF& ink, QPointF centre);
    // A navigation glyph from the emoji font drawn in one colour, its ink centred in a size x size picture.
    static QImage _glyph_picture(const QString& glyph, const QFont& font, const std::string& colour, int size);

    // Window handling.
    platform::HWND _hwnd() const;  // the top-level handle of the main window
    work_area _work_area() const;
    void toggle_maximize();
    bool _maximized_now() const { return _maximized; }
    void _watch_and_clamp_window(double deadline);
    std::string _edge_at(int x, int y) const;
    void press(QPoint global, QPoint local);
    void drag_to(QPoint global);
    void release() { drag = drag_record{}; }
    void motion(QPoint local);
    void minimize_window();

    // Always on top: the control page's switch, absent until that page is built.
    widgets::ToggleSwitch* pin_toggle = nullptr;
    bool always_on_top_flag() const;
    void toggle_always_on_top();
    void _set_always_on_top(const common::json& value);
    void _refresh_pin_icon();
    void _set_topmost(bool on);

    // Notices and tooltips.
    void show_toast(const QString& message, const std::string& kind = "info");
    bool ask_confirm(const QString& title, const QString& message, const QString& confirm_text = QStringLiteral("نعم"),
                     bool danger = false);
    void _add_tooltip(QWidget* widget, const QString& text);
    // One tooltip for these items of the canvas, at the canvas's left edge and y below its top;
    // an item keeps only its last attachment.
    void _add_canvas_tooltip(widgets::Canvas* canvas, const std::vector<int>& item_ids, const QString& text, int y);
    // The picture enlarged in a modal window; nothing without the image library, without a
    // file or with one that does not decode. The window, or none.
    QWidget* open_image_lightbox(const std::filesystem::path& path);
    void show_discord_guide();
    std::function<int()> screen_width;  // the lightbox sizes itself by it; tests replace it

    // The tray: the window hidden with an icon to bring it back.
    void minimize_to_tray();
    QImage _tray_image() const;
    void _tray_show();
    void _tray_stop_bot();
    void _tray_quit();
    void _restore_from_tray();
    void _quit_from_tray();
    void _tray_notify(const QString& message, const QString& title = QStringLiteral("TORVANEKBOT"));
    std::function<bool()> tray_available;  // the tray host and the image library; tests replace it
    std::function<std::unique_ptr<tray_icon_base>(const tray_request&)> make_tray;

    void on_close();  // window/supervision.cpp

    // Confirmations go through here; tests put scripted answers in.
    std::function<bool(const QString& title, const QString& message, const QString& confirm_text, bool danger)>
        confirm;

    // ---- Engine supervision (window/supervision.cpp): start and stop, output, live log and
    // alerts, task list, compact mode, global hotkeys, close flow ----
    struct alert_entry {
        QString kind;  // "ERROR" or "WARNING"
        QString text;
        QString time;  // "%H:%M:%S"
    };
    // Present and its exit poll reports no code yet.
    bool engine_running() const;
    void start_bot();
    void stop_bot();
    void _kill_bot_process();
    void _on_start_toggle(bool running);
    void set_status(bool running);
    // Posted by the run's reader once its output has ended; stale when another run is in process.
    void _on_process_ended(const std::shared_ptr<platform::piped_child>& run);
    // The reader thread of one run: it gets its process here and posts to this window only.
    void _start_reader(std::shared_ptr<platform::piped_child> run);
    void append_log(const QString& text, const std::optional<QString>& tag = std::nullopt);
    // A record of an alerting level from the engine's log file: counted and alerted as such a
    // line of the output would be, and shown in the technical log.
    void _take_engine_record(const QString& record);
    void _log_line(const QString& line, const std::optional<QString>& tag, const QString& alert_text,
                   bool names_last_action);
    static QString _simplify_log_line(const QString& text);
    void _add_alert(const QString& kind, const QString& text);
    void _refresh_alerts_view();
    void clear_log();
    void clear_alerts();
    void _toggle_technical_log();
    void open_error_screenshots();
    void update_tasks_view(const common::json& snapshot);
    void _show_no_tasks();  // the list's placeholder in place of every row
    QString _friendly_task_name(const QString& name) const;
    QString _render_name() const;
    void enter_compact_mode();
    void exit_compact_mode(bool restore = true);
    void leave_compact_mode();
    void toggle_compact_mode();
    void stop_bot_from_overlay();
    void _on_root_map(const QObject* widget);
    void _start_global_hotkeys();
    std::function<void()> _poll_hotkeys;  // the GUI thread's side of the listener
    std::unique_ptr<hotkey_listener> _hotkey_listener;
    QTimer* _hotkey_timer = nullptr;      // every 120 ms, for the life of the window; in _timers
    std::unique_ptr<widgets::one_shot_timer> _compact_job;  // the entry 600 ms after a start
    std::vector<alert_entry> alerts;
    bool log_visible = false;
    // Spawns the engine; tests put their own in. The platform's by default.
    std::function<platform::piped_spawn(platform::HANDLE, const std::string&, const std::vector<std::string>&,
                                        const std::string&)>
        spawn_engine;
    // The close flow's three-way question; the chosen value, none when closed without one.
    std::function<std::optional<QString>(const QString& title, const QString& message)> choose_on_close;
    std::optional<QString> _ask_close_choice(const QString& title, const QString& message);
    std::shared_ptr<supervision_link> _link;  // what the worker threads post through

    // ---- end of the supervision's block ----

    static QString style_sheet();  // the tables' and combo boxes' looks, from the palette

    int render_count = 0;  // frame renders so far, for the debounce

    // Window shell on a real desktop: F5 presses handed to start_bot, for the desktop tests.
    int start_key_presses = 0;

    // The engine's state above (process, error_count, last_action, _current_task, _next_task)
    // is what the compact card reads.
    // h:mm:ss from an hour on, else mm:ss, of the whole seconds; 00:00 for anything not above 0.
    static QString _format_countdown(double seconds);

    // Self-update: the update check and card, the download and install (window/self_update.cpp).
    void _schedule_update_check();
    void _check_update_async(bool user_initiated = false);
    void _on_update_answer(const std::optional<std::string>& latest, bool user_initiated);
    bool _update_available() const;
    void _build_update_card(QWidget* body);
    void _refresh_update_card();
    void start_update();
    void _download_and_install_update(const update_order& order);  // the update worker's body
    void _show_update_status(const QString& text, const std::optional<std::string>& colour);
    void _place_update_now(bool placed);
    void _close_for_update();  // after the installer started: ends the launcher, nothing asked
    void _after_update(int delay_ms, std::function<void()> action);
    int _update_workers() const { return _update_mailbox.workers(); }
    widgets::text_variable update_status_var;  // none until the card is built
    QLabel* update_status_label = nullptr;
    widgets::RoundedButton* update_now_button = nullptr;
    QBoxLayout* _update_row = nullptr;
    // What the update reaches: the build's addresses and publisher, the page probe; tests pass theirs.
    std::function<std::optional<std::string>()> fetch_version{[] { return fetch_latest_version(); }};
    std::string update_page_url{UPDATE_PAGE_URL()};
    std::string update_download_url{UPDATE_DOWNLOAD_URL()};
    std::string update_publisher{UPDATE_PUBLISHER()};
    int update_transfer_timeout_ms = UPDATE_DOWNLOAD_TIMEOUT_MS;
    // The engine as the update sees it: the supervision's running test and stop.
    struct engine_calls {
        std::function<bool()> running;
        std::function<void()> stop;
    } update_engine{[this] { return engine_running(); }, [this] { _kill_bot_process(); }};
    gui_mailbox _update_mailbox;
    // Titled card of the angle pages, also used by the update and settings cards (pages/angle_card.cpp).
    QWidget* _ang_card(QWidget* parent, const QString& icon, const QString& title);
    // ---- Settings, Discord and profile pages (pages/settings_*.cpp, discord_page.cpp, dudez_hub.cpp) ----
    // Saving json_files/settings.json from the registered fields and the two world profiles.
    bool save_settings(bool quiet = false);
    void save_everything();
    void _autosave_server_number(const widgets::text_variable& var);
    common::json _current_station_yaw() const;
    void _on_singleplayer_toggle(bool is_sp);
    void copy_singleplayer_angles_to_official();
    // Run after a write that changed the stored world and after a copy, so the angle and
    // station pages show the files the next save writes; those pages register here.
    std::vector<std::function<void()>> _profile_reloads;
    void _run_profile_reloads();
    // The text fields registered in setting_vars live here (the map holds plain pointers).
    std::vector<widgets::text_variable> _setting_texts;
    void _register_text_setting(const std::string& key, const widgets::text_variable& var);
    // Writes the record; a failed write toasts the store's reason (never the token) and answers false.
    bool _write_settings(const common::json& record);
    // The tek-bed card's fields; none until the settings page is built.
    widgets::text_variable station_yaw_var;
    widgets::text_variable render_pushout_var;
    void save_all_angles();
    // Page scaffolding and the cards shared with the angle pages.
    std::pair<QAbstractScrollArea*, QWidget*> _scroll_area(QWidget* page);
    void _save_footer(QWidget* page, const QString& text = QStringLiteral("\U0001F4BE  حفظ"),
                      std::function<void()> command = nullptr);
    widgets::ToggleSwitch* _toggle_row(QWidget* parent, const QString& icon, const QString& title,
                                       const std::string& settings_key, const QString& desc,
                                       std::function<void(bool)> on_change = nullptr,
                                       std::function<void(bool)> command = nullptr);
    void _ang_note(QWidget* parent_frame, const QString& text);
    void _ccc_tip(QWidget* parent);
    void _build_settings_group_card(QWidget* parent, const QString& group_title,
                                    const std::vector<std::string_view>& keys);
    // The pages.
    QWidget* _build_settings_page();
    void _build_theme_card(QWidget* body);
    void _card_tek_bed(QWidget* body);
    void _build_uninstall_card(QWidget* body);
    QWidget* _build_discord_page();
    void _build_copy_chip(QWidget* parent, const QString& text);
    void _on_discord_enabled_toggle(bool enabled);
    struct tab_entry {
        std::string key;
        QString label;
        std::function<QWidget*(QWidget*)> builder;
    };
    QWidget* _build_tab_group(const QString& title, const QString& subtitle, const std::vector<tab_entry>& tabs);
    QWidget* _build_dudez_hub_page();
    QWidget* _build_dudez_options_tab(QWidget* parent);
    QWidget* _build_dudez_page(QWidget* parent = nullptr, bool show_header = true);
    QWidget* _build_y_trap_page(QWidget* parent = nullptr, bool show_header = true);
    void _card_dudez_angles(QWidget* body);
    // Theme and the launcher's own restart and removal.
    std::map<std::string, QWidget*> _theme_tiles;
    void _choose_theme(const std::string& key);
    void _restart_app();
    void uninstall_app();
    // The choice dialog of the uninstall, replaceable by tests; the chosen value or nothing.
    std::function<std::optional<QString>(const QString& title, const QString& message)> uninstall_choice;
    // The engine's running test, asked once per operation.
    bool _engine_is_running() const;
    // Ends the launcher without the close prompt.
    void _end_launcher();
    // ---- end of the settings, Discord and profile pages ----
    // ---- The control page (pages/control_page.cpp, control_ticks.cpp) ----
    QWidget* _build_control_page();
    QLabel* _stat_tile(QWidget* parent, int col, const QString& icon, const QString& label,
                       const widgets::text_variable& var);
    widgets::Card* _stat_tile_dual(QWidget* parent, int col, const QString& icon, const QString& title,
                                   const std::vector<widgets::text_variable>& vars_);
    // parent is a SideRow; value's text form starts the entry.
    widgets::text_variable _build_field_group(QWidget* parent, const QString& icon, const QString& tip,
                                              const std::string& var_key, const common::json& value, int width,
                                              std::pair<int, int> side_pad = {14, 0}, bool register_ = true,
                                              const std::string& side = "right");
    void _on_start_switch(bool value);  // the start switch's command, which drops a double click
    std::function<void(bool)> start_toggle_command;  // what a single press runs: _on_start_toggle
    std::function<void(const widgets::text_variable&)> server_number_command;  // _autosave_server_number
    void _tick_stats();
    void _tick_recovery_counts();
    std::vector<QString> _supported_resolutions_list();
    void _tick_resolution_status();
    void _refresh_resolution_note();  // the sizes whose templates are still to be captured
    void _pulse_status_dot(double t = 0);
    void _set_pego_delay_row_state(bool enabled);
    void _do_adjust_brightness(int delta);
    void _redraw_log_canvas();

    QLabel* status_dot = nullptr;
    widgets::text_variable status_var = widgets::make_text_variable(QStringLiteral("متوقف"));
    widgets::HeartbeatMonitor* heartbeat = nullptr;
    widgets::MiniToggle* start_toggle = nullptr;
    widgets::GhostButton* compact_btn = nullptr;
    widgets::text_variable server_number_var;
    widgets::ToggleSwitch* singleplayer_toggle = nullptr;
    widgets::GhostButton* copy_btn = nullptr;
    widgets::text_variable stat_uptime_var = widgets::make_text_variable(QStringLiteral("\u2014"));
    widgets::text_variable stat_errors_var = widgets::make_text_variable(QStringLiteral("0 / 0"));
    QLabel* stat_errors_label = nullptr;
    widgets::text_variable stat_suicide_var = widgets::make_text_variable(QStringLiteral("0 انتحار"));
    widgets::text_variable stat_rounds_var = widgets::make_text_variable(QStringLiteral("0 جولة"));
    widgets::text_variable stat_action_var = widgets::make_text_variable(QStringLiteral("\u2014"));
    widgets::Card* recovery_tile = nullptr;
    QWidget* tasks_body = nullptr;
    QLabel* tasks_placeholder = nullptr;
    std::vector<std::pair<QString, QLabel*>> resolution_labels;
    QLabel* resolution_note = nullptr;
    QWidget* alerts_body = nullptr;
    std::function<void(int)> _alerts_unlisted;  // the alerts made no row for, told of under the rows
    widgets::GhostButton* log_toggle_btn = nullptr;
    widgets::GhostButton* shots_btn = nullptr;
    widgets::Card* _log_card = nullptr;
    QScrollArea* control_scroll = nullptr;  // the control page's column, scrolled when short
    LogText* log_text = nullptr;
    QLabel* log_placeholder = nullptr;
    LogCanvas* _log_canvas = nullptr;
    QImage _log_bg_photo;
    // The monotonic reading that start_bot takes beside bot_start_time; the uptime counts from it.
    std::optional<double> _bot_start_monotonic;
    // The pego page's combined-delay row under "row"; absent until that page is built.
    std::optional<std::map<std::string, QWidget*>> pego_delay_row_holder;
    std::optional<double> _last_start_press;  // monotonic seconds of the start switch's last press
    std::unique_ptr<widgets::one_shot_timer> _stats_job;
    std::unique_ptr<widgets::one_shot_timer> _pulse_job;
    std::unique_ptr<widgets::one_shot_timer> _resolution_job;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);  // the brightness worker posts only while it lives

    // ---- Angle pages: angle fields, angle cards, deposit page and vaults, industry page ----
    // (pages/angle_fields.cpp, angle_cards.cpp, angle_save.cpp, vaults_section.cpp, industry_page.cpp)
    using row_pair = std::pair<widgets::text_variable, widgets::bool_variable>;
    static std::optional<angle_rules::angle_pair> _parse_ccc_numbers(const QString& text);
    widgets::text_variable _make_angle_var(const common::json& yaw_value, const common::json& pitch_value);
    void _attach_angle_normalize(const widgets::text_variable& var);
    void _bind_smart_angle_paste_single(const widgets::text_variable& angle_var);
    angle_rules::angle_pair _read_angle_var(const widgets::text_variable& var);
    std::optional<angle_rules::angle_pair> _parse_optional_angle_pair(const QString& text);
    QWidget* _ang_row(QWidget* parent_frame, const QString& label, const widgets::text_variable& var);
    widgets::text_variable _ang_paired_row(QWidget* parent_frame, const QString& label, const common::json& yaw_value,
                                           const common::json& pitch_value);
    std::pair<widgets::text_variable, widgets::text_variable> _ang_resource_row(QWidget* parent_frame, const QString& resource_value,
                                                                                const common::json& yaw_value,
                                                                                const common::json& pitch_value);
    std::vector<row_pair> _build_y_trap_group_rows(QWidget* parent, const QString& group_label, const common::json& rows_data);
    // The files.
    common::json _load_deposit_angles();
    common::json _load_polymer_angles();
    std::vector<std::string> _shared_angle_station_names(const std::string& kind);
    void _load_shared_angle(const std::string& kind, const widgets::text_variable& var);
    void _apply_shared_angle(const std::string& kind, double yaw);
    // The cards and pages.
    void _card_grinder(QWidget* body);
    void _card_front_dedis(QWidget* body);
    void _card_heights(QWidget* body);
    QWidget* _build_deposit_page();
    QWidget* _build_industry_page();
    void _card_industry_angles(QWidget* body);
    // A card built inside its own holder, so a world switch can build it again from the new files;
    // a card whose file cannot be shown keeps its title and the reason, and refuses its sections.
    void _angle_card_in_holder(QWidget* body, const std::vector<int>& sections, const QString& icon, const QString& title,
                               std::function<void(QWidget*)> build);
    struct angle_holder {
        QPointer<QWidget> holder;
        std::vector<int> sections;
        QString icon, title;
        std::function<void(QWidget*)> build;
    };
    std::vector<angle_holder> _angle_holders;
    std::map<int, QString> _angle_refusals;  // section -> the card's reason
    void _reload_angle_pages();
    std::optional<bool> _angle_world;  // the world the angle fields were read from
    int _angle_reload_count = 0;
    bool _in_angle_reload = false;
    bool _angle_reload_registered = false;
    void _register_angle_reload();
    bool _disk_world_singleplayer();
    // The fields.
    widgets::text_variable dudez_face_right_var, dudez_face_left_var, dudez_seed_dedi_var;
    widgets::text_variable grinder_deposit_angle_var, grinder_collect_angle_var;
    std::vector<row_pair> right_dedi_stack_row_vars, rear_dedi_stack_row_vars;
    std::map<std::string, std::vector<widgets::text_variable>> front_dedi_angle_vars, front_dedi_resource_vars;
    struct front_dedi_fields {
        std::size_t position = 0;
        std::optional<common::json> id;
        std::vector<widgets::text_variable> angles, resources;
    };
    std::vector<front_dedi_fields> _front_dedi_records;
    widgets::text_variable height_ele_var, height_grind_var;
    widgets::text_variable pego_angle_var;  // the pego page's; none until it exists
    widgets::text_variable megalab_left_angle_var, polymer_megalab_angle_var;
    std::vector<row_pair> lab_stack_row_vars, polymer_stack_row_vars, tek_ceiling_stack_row_vars,
        replicator_rear_stack_row_vars;
    // Vaults.
    common::json vaults_data = common::json::array();
    std::map<std::size_t, widgets::text_variable> vault_name_vars, vault_side_vars, vault_angle_vars;
    std::map<std::size_t, std::vector<widgets::text_variable>> vault_item_vars;
    QPointer<QWidget> vaults_list_frame;
    std::optional<QString> _vaults_read_error;  // after a failed read: shown, nothing written
    std::filesystem::path _vaults_path;         // the file the list was read from
    QWidget* _build_vaults_card(QWidget* parent);
    void _build_vault_card(QWidget* parent, const common::json& vault, std::size_t index);
    void refresh_vaults_section();
    void _sync_vault_items_from_widgets(std::size_t index, std::optional<std::size_t> skipped = std::nullopt);
    void save_vault(std::size_t index);
    void add_vault_item(std::size_t index);
    void delete_vault_item(std::size_t index, std::size_t item_index);
    void add_vault();
    void delete_vault(std::size_t index);
    bool _vault_write_allowed();
    void _write_vaults();
    // The add dialog; tests put scripted answers in.
    std::function<std::optional<dialogs::edit_answer>(const QString& title, const std::vector<dialogs::edit_field>& fields)>
        ask_vault_edit;
    // ---- end of the angle pages ----
    // ---- Dudez rooms tab (pages/dudez_rooms_page.cpp) ----
    // The page itself is _build_dudez_page (declared with the dudez hub above).
    widgets::text_variable dudez_search_var;
    QPointer<QWidget> dudez_list_frame;
    QPointer<QScrollArea> dudez_canvas;
    // Rebuilds every room card from json_files/dudez.json, the search applied.
    void refresh_dudez_tree();
    void _build_dudez_pair_card(QWidget* parent, int room_number, const std::string& teleporter,
                                const common::json& entries);
    // The room's teleporter is taken by value: the card that passes it goes with the refresh.
    void add_dudez_room();
    void edit_dudez_room(std::string teleporter);
    void delete_dudez_room(std::string teleporter);
    // A card's button or double click runs its action once the event has left the card, which
    // the action's refresh destroys.
    void _after_room_event(std::function<void()> action);
    std::unique_ptr<widgets::one_shot_timer> _room_action_job;
    // ---- end of the dudez rooms tab ----
    // ---- Station list pages (pages/pego_page.cpp) ----
    QWidget* _build_pego_page(QWidget* parent = nullptr, bool show_header = true);
    widgets::ToggleSwitch* pego_enabled_toggle = nullptr;
    widgets::ToggleSwitch* pego_combined_toggle = nullptr;
    widgets::text_variable pego_search_var;
    QTreeWidget* pego_tree = nullptr;
    QScrollArea* pego_scroll = nullptr;  // the page's column, scrolled when the window is short
    QLabel* pego_read_error = nullptr;  // in the table's place after a failed read
    std::vector<station_rules::pego_row> _pego_rows;  // the rows shown, in table order
    void refresh_pego_tree();
    void add_pego();
    void edit_pego();
    void delete_pego();
    std::optional<station_rules::pego_row> _selected_pego_row() const;
    void _reload_pego_angle();
    std::optional<bool> _pego_angle_world;  // the world the shared yaw was read from
    // A list file read as a list of records, or nothing after its toast; a write, false after its toast.
    std::optional<common::json> _read_station_list(const std::filesystem::path& path);
    bool _write_station_list(const std::filesystem::path& path, const common::json& list);
    // The station forms; tests put scripted answers in.
    std::function<std::optional<dialogs::edit_answer>(const QString& title, const std::vector<dialogs::edit_field>& fields)>
        ask_station_edit;
    std::optional<dialogs::edit_answer> _ask_station_form(const QString& title, const std::vector<dialogs::edit_field>& fields);
    // A station page: its frame (in the parent, else the content), the header when asked, and
    // the scrolling column below it with the body it scrolls.
    std::tuple<QWidget*, QScrollArea*, QWidget*> _station_page(QWidget* parent, bool show_header, const QString& name,
                                                               const QString& canvas_name, const QString& title,
                                                               const QString& subtitle);
    // ---- end of the station list pages ----
    // ---- Y-TRAP stations tab (pages/y_trap_page.cpp) ----
    // The page's builder is declared with the dudez hub's tabs above.
    widgets::ToggleSwitch* y_trap_enabled_toggle = nullptr;
    QPointer<QWidget> y_trap_list_frame;
    QAbstractScrollArea* y_trap_canvas = nullptr;
    common::json y_trap_data = common::json::array();  // the stations of the last refresh
    // A card's index to its point rows by group key; only cards whose body was built.
    std::map<int, std::map<std::string, std::vector<row_pair>>> y_trap_row_vars;
    std::set<std::string> _y_trap_open;           // the names of the open cards
    std::optional<QString> _y_trap_read_error;    // after a failed read: shown, nothing written
    std::filesystem::path _y_trap_path;           // the file the list was read from
    void refresh_y_trap_page();
    void _refresh_y_trap_list(bool quiet);        // quiet: a world switch's reload
    void _build_y_trap_card(QWidget* parent, const common::json& trap, int index);
    // False, with nothing changed, when a row's text gives no yaw and pitch pair.
    bool _sync_y_trap_card_from_widgets(int index);
    void save_y_trap_card(int index);
    void reset_y_trap_card_to_defaults(int index);
    void add_y_trap_station();
    void edit_y_trap_station(int index);
    void delete_y_trap_station(int index);
    // The list was read and the stored world is still the one it was read from; else the
    // reason's toast (and, for another world, the page refilled from that world's file).
    bool _y_trap_write_allowed();
    // The whole list into its file; a failed write's toast, then the page read back.
    bool _write_y_trap_list();
    // ---- end of the Y-TRAP stations tab ----

private:
    void _setup_style();
    void _build_layout();
    void _build_topnav();
    void _build_status_pill();
    void _build_window_buttons();
    void _bind_window_drag();
    void _setup_borderless();
    void install_keys();

    QImage hud_image_;
    QRegion frame_shape_;
    bool closing_ = false;
    bool in_close_request_ = false;
    bool asking_to_close_ = false;  // a close question is open: the start and stop keys wait it out
    std::unique_ptr<widgets::one_shot_timer> hud_job_;
    std::unique_ptr<widgets::one_shot_timer> refresh_job_;
    std::unique_ptr<widgets::one_shot_timer> background_job_;
    std::unique_ptr<widgets::one_shot_timer> slide_job_;
    std::unique_ptr<widgets::one_shot_timer> clamp_job_;
    std::vector<std::unique_ptr<QObject>> filters_;
    std::map<widgets::Canvas*, std::map<std::string, int>> items_;  // per canvas: tag to item
};

// The link the supervision's worker threads post through; closed as the window goes.
std::shared_ptr<supervision_link> make_supervision_link(TorvanekBot* bot);
void close_supervision_link(const std::shared_ptr<supervision_link>& link);

// The lightbox picture's width on a screen this wide.
int lightbox_width(int screen_width);
// Each Latin run of a text isolated left to right, for Arabic sentences.
QString isolate_latin_runs(const QString& text);
// The ten steps of the Discord guide, their Latin runs isolated.
std::vector<std::pair<QString, QString>> discord_guide_steps();

// The toolkit's pointer shape for a cursor name of CURSORS.
int cursor_shape(std::string_view cursor_name);

}  // namespace launcher
