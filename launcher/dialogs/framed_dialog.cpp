/*
 * Provides the shared window of fixed-size modal dialogs with a dark title bar. The constructor
 * sets only the look; a subclass adds its contents and then calls open_framed, which fixes the
 * size and shows the window. Escape ends it through destroy_dialog, as a subclass's buttons can.
 */
#include "dialogs/framed_dialog.hpp"

#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>

#include "constants/palette.hpp"
#include "utilities/guard.hpp"
#include "utilities/title_bar.hpp"

namespace launcher::dialogs {

FramedDialog::FramedDialog(QWidget* parent, const QString& title)
    : QWidget(parent, Qt::Dialog) {
    setAttribute(Qt::WA_DeleteOnClose);  // the close box destroys it
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(title);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(launcher::palette().BG_MAIN)));
    setPalette(colours);
    setAutoFillBackground(true);
}

void FramedDialog::open_framed() {
    // Not resizable: a size set by the dialog stands, else its content's.
    if (minimumSize() != maximumSize()) setFixedSize(layout() ? layout()->sizeHint() : sizeHint());
    enable_dark_titlebar(this);
    setWindowModality(Qt::ApplicationModal);
    show();
    QPointer<FramedDialog> alive(this);
    // The title bar is darkened a second time 30 ms after showing; the dialog may be gone by then,
    // hence the guarded pointer.
    QTimer::singleShot(30, this, [alive] {
        if (alive) guarded("dark title bar", [&] { enable_dark_titlebar(alive); });
    });
}

// Deletion waits for the event loop, so a button can call this from its own handler.
void FramedDialog::destroy_dialog() {
    hide();
    deleteLater();
}

void FramedDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        destroy_dialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace launcher::dialogs
