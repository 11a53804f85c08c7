#pragma once
// The sequence every framed dialog opens with: title, page background, fixed size, Escape
// destroys it, the dark title bar while hidden, shown, the dark title bar again 30 ms later
// (nothing when the dialog is gone by then), transient for its parent and modal for the
// application. The window system places it.
#include <QString>
#include <QWidget>

namespace launcher::dialogs {

class FramedDialog : public QWidget {
    Q_OBJECT
public:
    FramedDialog(QWidget* parent, const QString& title);

    // Runs the opening sequence once the content is built.
    void open_framed();
    // Hides at once and is destroyed by the event loop.
    void destroy_dialog();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace launcher::dialogs
