/*
 * Builds the Qt tray icon and its menu from a tray_request and hands them out behind
 * tray_icon_base. Menu items pair by position with on_show, on_stop and on_quit, so items past the
 * third are dropped.
 */
#include "window/tray.hpp"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace launcher {
namespace {

class qt_tray : public tray_icon_base {
public:
    qt_tray(QWidget* owner, const tray_request& request) : icon_(owner), menu_(new QMenu(owner)) {
        icon_.setObjectName(request.name);
        icon_.setIcon(QIcon(QPixmap::fromImage(request.image)));
        icon_.setToolTip(request.title);
        std::vector<std::function<void()>*> commands{&on_show, &on_stop, &on_quit};
        for (std::size_t i = 0; i < request.items.size() && i < commands.size(); ++i) {
            QAction* action = menu_->addAction(request.items[i]);
            // Points at the member instead of copying it: the callbacks are still empty while the
            // constructor runs and are looked up at the click.
            auto* command = commands[i];
            QObject::connect(action, &QAction::triggered, [command] {
                if (*command) (*command)();
            });
            if (i == 0) menu_->setDefaultAction(action);
        }
        icon_.setContextMenu(menu_);
        QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && on_show) on_show();
        });
        icon_.show();
    }
    ~qt_tray() override {
        icon_.hide();
        // Deleting the menu also takes it off the owner's list of children, so the owner does not
        // delete it again. This object must go before the owner.
        delete menu_;
    }
    bool shown() const override { return icon_.isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }
    void show_message(const QString& title, const QString& message) override { icon_.showMessage(title, message); }

private:
    QSystemTrayIcon icon_;
    QMenu* menu_;
};

}  // namespace

std::unique_ptr<tray_icon_base> make_qt_tray(QWidget* owner, const tray_request& request) {
    return std::make_unique<qt_tray>(owner, request);
}

bool qt_tray_available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace launcher
