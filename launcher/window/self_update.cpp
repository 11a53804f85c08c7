// The launcher's self-update: the check of the update page at 8 s and every 6 hours, the
// update card of the settings page, and the download, unpacking, signature check and silent
// start of the installer, after which the launcher closes for it.
#include <algorithm>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include <QBoxLayout>
#include <QColor>
#include <QPalette>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include "common/paths.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "platform/code_signing.hpp"
#include "platform/error_text.hpp"
#include "platform/process.hpp"
#include "utilities/guard.hpp"
#include "utilities/text_direction.hpp"
#include "utilities/update_download.hpp"
#include "utilities/update_package.hpp"
#include "utilities/update_probe.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

namespace fs = std::filesystem;

// ---- the hand-over to the GUI thread ----------------------------------------------------------

gui_mailbox::gui_mailbox() : state_(std::make_shared<state>()) { state_->context = new QObject; }

gui_mailbox::~gui_mailbox() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->open = false;
    delete state_->context;  // its queued calls go with it
    state_->context = nullptr;
}

void post_to_gui(const std::shared_ptr<gui_mailbox::state>& box, std::string_view what, std::function<void()> action) {
    std::lock_guard<std::mutex> hold(box->lock);
    if (!box->open) return;
    QMetaObject::invokeMethod(
        box->context, [what = std::string(what), action = std::move(action)] { guarded(what, action); },
        Qt::QueuedConnection);
}

void while_open(const std::shared_ptr<gui_mailbox::state>& box, const std::function<void()>& action) {
    std::lock_guard<std::mutex> hold(box->lock);
    if (box->open) action();
}

void start_worker(const std::shared_ptr<gui_mailbox::state>& box, std::string_view what, std::function<void()> work) {
    ++box->workers;
    std::thread([box, what = std::string(what), work = std::move(work)] {
        guarded(what, work);
        --box->workers;
    }).detach();
}

namespace update_testing {
namespace {
timer_hook& hook() {
    static timer_hook h;
    return h;
}
}  // namespace
void set_update_timer(timer_hook h) { hook() = std::move(h); }
}  // namespace update_testing

namespace {

QString text_of(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void set_foreground(QWidget* widget, const std::string& colour) {
    QPalette own = widget->palette();
    own.setColor(QPalette::WindowText, QColor(QString::fromStdString(colour)));
    widget->setPalette(own);
}

void set_background(QWidget* widget, const std::string& colour) {
    widget->setAutoFillBackground(true);
    QPalette own = widget->palette();
    own.setColor(QPalette::Window, QColor(QString::fromStdString(colour)));
    widget->setPalette(own);
}

const QString verification_failed = QStringLiteral("ملف التحديث ما اجتاز فحص التوقيع - ما راح يتثبت");

}  // namespace

void TorvanekBot::_after_update(int delay_ms, std::function<void()> action) {
    if (update_testing::hook()) {
        update_testing::hook()(delay_ms, std::move(action));
        return;
    }
    QTimer::singleShot(delay_ms, _timers.get(), [action = std::move(action)] { guarded("the update's timer", action); });
}

// ---- the check --------------------------------------------------------------------------------

void TorvanekBot::_schedule_update_check() {
    guarded("checking for an update", [this] { _check_update_async(); });
    _after_update(static_cast<int>(UPDATE_CHECK_MS), [this] { _schedule_update_check(); });
}

void TorvanekBot::_check_update_async(bool user_initiated) {
    if (user_initiated && update_status_var) update_status_var->set(rtl(QStringLiteral("جاري البحث عن تحديث...")));
    auto box = _update_mailbox.share();
    start_worker(box, "checking for an update", [this, box, fetch = fetch_version, user_initiated] {
        std::optional<std::string> latest;
        guarded("reading the update page", [&] { latest = fetch(); });
        post_to_gui(box, "handling the update answer",
                    [this, latest, user_initiated] { _on_update_answer(latest, user_initiated); });
    });
}

bool TorvanekBot::_update_available() const {
    if (!latest_version || latest_version->empty()) return false;
    return version_tuple(*latest_version) > version_tuple(APP_VERSION);
}

void TorvanekBot::_on_update_answer(const std::optional<std::string>& latest, bool user_initiated) {
    if (!latest) {
        // A build without an update address asks nobody: the connection is not what failed.
        if (user_initiated && update_page_url.empty())
            show_toast(QStringLiteral("هذي النسخة ما فيها عنوان للتحديثات - ما تقدر تتحقق منها"), "info");
        else if (user_initiated)
            show_toast(QStringLiteral("ما قدرت أتصل بالموقع - تأكد من الإنترنت"), "error");
    } else {
        latest_version = *latest;
        if (_update_available()) {
            if (user_initiated || !_update_toast_shown) {
                _update_toast_shown = true;
                show_toast(QStringLiteral("فيه تحديث جديد v") + QString::fromStdString(*latest) +
                               QStringLiteral(" - من الإعدادات اضغط \"تحديث الحين\""),
                           "info");
            }
        } else if (user_initiated) {
            show_toast(QStringLiteral("عندك آخر إصدار"), "success");
        }
    }
    _refresh_update_card();
}

// ---- the card ---------------------------------------------------------------------------------

void TorvanekBot::_build_update_card(QWidget* body) {
    const auto& p = palette();
    QWidget* inner = _ang_card(body, QStringLiteral("🔄"), QStringLiteral("التحديثات"));
    auto* stack = qobject_cast<QVBoxLayout*>(inner->layout());

    update_status_var = widgets::make_text_variable();
    update_status_label = new QLabel(inner);
    set_background(update_status_label, p.BG_CARD);
    update_status_label->setFont(to_qfont({"Segoe UI Semibold", 11}));
    update_status_label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    update_status_label->setWordWrap(true);
    update_status_label->setMaximumWidth(640);
    // As wide as its text up to the wrap length, where the lines break.
    QObject::connect(update_status_var.get(), &widgets::TextVariable::changed, update_status_label,
                     [label = update_status_label](const QString& text) {
                         label->setText(text);
                         const int wide = QFontMetrics(label->font()).horizontalAdvance(text) + 4;
                         label->setMinimumWidth(std::min(640, wide));
                     });
    stack->addWidget(update_status_label, 0, Qt::AlignRight | Qt::AlignAbsolute);
    stack->addSpacing(10);

    auto* row = new QWidget(inner);
    set_background(row, p.BG_CARD);
    row->setLayoutDirection(Qt::LeftToRight);  // the row is laid from its right edge
    _update_row = new QBoxLayout(QBoxLayout::RightToLeft, row);
    _update_row->setContentsMargins(0, 0, 0, 0);
    _update_row->setSpacing(0);
    stack->addWidget(row, 0, Qt::AlignRight | Qt::AlignAbsolute);

    update_now_button = new widgets::RoundedButton(row, QStringLiteral("تحديث الحين"), [this] { start_update(); },
                                                   p.ACCENT, p.ACCENT_HOVER, "white", 130, 36);
    update_now_button->hide();  // made once, placed by the refresh
    auto* check = widgets::ghost_button(row, QStringLiteral("تحقق الحين"), [this] { _check_update_async(true); }, 12,
                                        {"Segoe UI", 10}, p.BG_CARD);
    _update_row->addWidget(check);
    _refresh_update_card();
}

void TorvanekBot::_place_update_now(bool placed) {
    if (_update_row == nullptr || update_now_button == nullptr) return;
    const bool now = _update_row->indexOf(update_now_button) >= 0;
    if (placed && !now) {
        _update_row->insertSpacing(1, 10);
        _update_row->insertWidget(2, update_now_button);
        update_now_button->show();
    } else if (!placed && now) {
        _update_row->removeWidget(update_now_button);
        update_now_button->hide();
        delete _update_row->takeAt(1);  // the 10 px beside it
    }
}

void TorvanekBot::_refresh_update_card() {
    if (!update_status_var || _update_running) return;
    const QString current = text_of(APP_VERSION);
    if (_update_available()) {
        update_status_var->set(rtl(QStringLiteral("فيه تحديث جديد: v") + QString::fromStdString(*latest_version) +
                                   QStringLiteral(" (عندك v") + current +
                                   QStringLiteral(") - التحديث ينزل ويتثبت لحاله، وإعداداتك تبقى مثل ما هي")));
        set_foreground(update_status_label, "#3DDC84");
        _place_update_now(true);
    } else {
        QString line = QStringLiteral("الإصدار الحالي v") + current;
        if (latest_version && !latest_version->empty())
            line += QStringLiteral(" - آخر إصدار بالموقع v") + QString::fromStdString(*latest_version);
        update_status_var->set(rtl(line));
        set_foreground(update_status_label, palette().TEXT_SECONDARY);
        _place_update_now(false);
    }
}

void TorvanekBot::_show_update_status(const QString& text, const std::optional<std::string>& colour) {
    if (!update_status_var) return;
    update_status_var->set(rtl(text));
    if (colour) set_foreground(update_status_label, *colour);
}

// ---- the download and install -----------------------------------------------------------------

void TorvanekBot::start_update() {
    if (_update_running || !_update_available()) return;
    if (!platform::code_signing_available()) {
        // No way to check an installer here: the update page says what to do instead.
        if (!update_page_url.empty()) platform::open_uri(update_page_url);
        return;
    }
    const bool running = update_engine.running();
    QString message = QStringLiteral("بينزل الإصدار v") + QString::fromStdString(*latest_version) +
                      QStringLiteral(" من الموقع ويتثبت، وبعدها البرنامج يتقفل ويرجع يفتح لحاله.") +
                      QStringLiteral("\n\n");
    if (running) message += QStringLiteral("البوت شغّال الحين وبيتوقف.") + QStringLiteral("\n");
    message += QStringLiteral("إعداداتك وإحداثياتك تبقى مثل ما هي.");
    if (!ask_confirm(QStringLiteral("تحديث البرنامج"), message, QStringLiteral("تحديث"))) return;
    if (running) update_engine.stop();
    _update_running = true;
    _place_update_now(false);
    update_order order{_update_mailbox.share(),
                       update_download_url,
                       update_publisher,
                       update_transfer_timeout_ms,
                       layout().HOTKEY_LOG_FILE.parent_path() / "torvanekbot_update",
                       palette().ACCENT,
                       palette().DANGER};
    start_worker(order.box, "updating the launcher", [this, order] { _download_and_install_update(order); });
}

// Runs on the worker: it reads only its order; the window is reached through the mailbox.
void TorvanekBot::_download_and_install_update(const update_order& order) {
    const auto& box = order.box;
    const std::string& accent = order.accent;
    const std::string& danger = order.danger;
    const auto status = [this, &box](const QString& text, std::optional<std::string> colour) {
        post_to_gui(box, "showing the update's progress",
                    [this, text, colour = std::move(colour)] { _show_update_status(text, colour); });
    };
    const auto fail = [this, &box, &status, &danger](const QString& text) {
        while_open(box, [this] { _update_running = false; });
        status(text, danger);
        post_to_gui(box, "reporting a failed update", [this, text] {
            show_toast(text, "error");
            _refresh_update_card();
        });
    };

    const fs::path& work_dir = order.work_dir;
    const fs::path zip_path = work_dir / "update.zip";
    try {
        fs::create_directories(work_dir);
        const download_outcome got = download_update_archive(
            order.download_url, zip_path,
            [&](int pct) {
                status(QStringLiteral("جاري تنزيل التحديث... ") + QString::number(pct) + QStringLiteral("%"), accent);
            },
            order.transfer_timeout_ms);
        if (!got.complete()) return fail(QStringLiteral("التنزيل ما كمل - جرّب مرة ثانية"));
        const auto setup_path = extract_installer(zip_path, work_dir);
        if (!setup_path) return fail(QStringLiteral("ملف التحديث ما فيه برنامج التثبيت"));

        status(QStringLiteral("جاري تثبيت التحديث - البرنامج بيتقفل ويرجع يفتح لحاله..."), accent);
        // Downloaded code runs only with the expected publisher's valid signature.
        if (!platform::verify_code_signature(*setup_path, order.publisher)) return fail(verification_failed);
        const std::vector<std::string> switches{"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                                                "/RELAUNCH"};
        if (!platform::start_detached(common::path_to_utf8(*setup_path), switches, common::path_to_utf8(work_dir))) {
            return fail(QStringLiteral("ما قدرت أشغّل التثبيت: ") + QString::fromStdString(platform::last_start_error()));
        }
        post_to_gui(box, "closing for the installer",
                    [this] { _after_update(1500, [this] { _close_for_update(); }); });
    } catch (const std::exception& e) {
        fail(QStringLiteral("فشل تنزيل التحديث: ") + QString::fromStdString(platform::exception_text(e)));
    }
}

void TorvanekBot::_close_for_update() {
    tray_icon.reset();  // the icon leaves the tray first
    closing_ = true;    // past the close prompt: nothing is asked
    root->close();
    QCoreApplication::quit();
}

}  // namespace launcher
