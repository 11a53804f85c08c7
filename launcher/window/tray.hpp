#pragma once
// The notification-area icon of the hidden main window: an image, a hover title, a menu of
// three items (the first the default, also run by a left click) and balloon messages. Qt's
// tray lives on the GUI thread; tests put a fake in.
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

class QWidget;

namespace launcher {

class tray_icon_base {
public:
    virtual ~tray_icon_base() = default;
    // False when no tray host shows the icon.
    virtual bool shown() const = 0;
    virtual void show_message(const QString& title, const QString& message) = 0;

    // Run by the menu's items and by a left click (on_show); each only schedules its work.
    std::function<void()> on_show, on_stop, on_quit;
};

struct tray_request {
    QString name;  // the icon's identifier
    QImage image;
    QString title;
    std::vector<QString> items;  // the menu, the first the default
};

// Qt's tray icon; shown at once. The owner is the window whose life it shares.
std::unique_ptr<tray_icon_base> make_qt_tray(QWidget* owner, const tray_request& request);
// A tray host is there to show an icon.
bool qt_tray_available();

}  // namespace launcher
