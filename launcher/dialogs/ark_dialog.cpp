/*
 * Shows a frameless, application-modal message window in the shape of a card. The constructor does
 * all of the work in order: it lays out the content, fixes the window size from it, cuts the
 * window to the card picture or to a plain rectangle, brings back the parent, centres over it and
 * shows itself. Mouse events move the window, and Escape and Return run callbacks. destroy_dialog
 * ends it, and wait_until_destroyed lets a caller block until it is gone.
 */
#include "dialogs/ark_dialog.hpp"

#include <algorithm>

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "platform/window.hpp"
#include "platform/hotkeys.hpp"
#include "platform/window_show.hpp"
#include "platform/window_style.hpp"
#include "rendering/card.hpp"
#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"
#include "utilities/guard.hpp"
#include "widgets/wrapped_label.hpp"
#include "utilities/window_placement.hpp"
#include "widgets/ark_button.hpp"

namespace launcher::dialogs {
namespace {

// Serves as both the limit that is tested and the width that is wrapped to.
constexpr int MESSAGE_WRAP = 380;

// Changes a copy of the widget's palette and sets it back. Without autoFillBackground a plain
// child widget would not paint the colour.
void fill_with(QWidget* widget, const std::string& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(colour)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

// The parent owns the label. Its font is set here, before size_message measures with it.
widgets::WrappedLabel* card_label(QWidget* parent, const QString& text, const std::string& colour, const QFont& font) {
    auto* label = new widgets::WrappedLabel(text, parent);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(QString::fromStdString(colour)));
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(launcher::palette().ARK_CARD_FILL)));
    label->setPalette(colours);
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The message as wide as its longest line, wrapped at 380 px.
void size_message(widgets::WrappedLabel* message) {
    const QFontMetrics metrics(message->font());
    int widest = 0;
    // Measures each line by itself, as a line break in the message starts a new row.
    for (const QString& line : message->text().split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= MESSAGE_WRAP) {
        // An empty message measures 0 and gets a width of 1. A widest line of 380 still fits here;
        // 381 is wrapped.
        message->setFixedWidth(std::max(1, widest));
    } else {
        message->setFixedHeight(message->wrap_at(MESSAGE_WRAP));
    }
}

}  // namespace

// Builds the region of all pixels that differ from the key colour, one rectangle per horizontal
// run. In a row of five pixels where the first and fourth are key, the runs are x 1 with width 2
// and x 4 with width 1.
QRegion shape_of(const QImage& picture, rgb_colour key) {
    // This format fixes the byte order as red, green, blue, alpha on every platform, which the
    // comparison below relies on.
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    QRegion shape;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        int run = -1;
        // Goes one step past the last pixel to close a run that touches the right edge. The width
        // test comes first, so no pixel is read there.
        for (int x = 0; x <= image.width(); ++x) {
            const uchar* px = row + 4 * x;
            const bool solid = x < image.width() && !(px[0] == key.r && px[1] == key.g && px[2] == key.b);
            if (solid && run < 0) run = x;
            // The comma keeps the reset of run inside the if.
            if (!solid && run >= 0) shape += QRect(run, y, x - run, 1), run = -1;
        }
    }
    return shape;
}

// Create it with new, as closing it or calling destroy_dialog deletes it. The window is already
// visible when the constructor returns.
ArkDialog::ArkDialog(QWidget* parent, const QString& title, const QString& message, std::vector<dialog_button> buttons,
                     std::function<void()> on_escape)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      on_escape_(std::move(on_escape)),
      raise_again_(this, "dialog raise") {
    const palette_colours& p = launcher::palette();
    setAttribute(Qt::WA_DeleteOnClose);  // the system's close command destroys it
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::RightToLeft);
    fill_with(this, p.ARK_HUD_OUTSIDE);

    body = new QWidget(this);
    fill_with(body, p.ARK_CARD_FILL);
    body->setAttribute(Qt::WA_NoMousePropagation);  // no drag starts on the content
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card_label(body, title, p.ARK_TITLE_CYAN, to_qfont({"Segoe UI Semibold", 13})), 0, Qt::AlignHCenter);
    auto* text = card_label(body, message, p.ARK_CARD_TEXT, to_qfont(FONT_LABEL));
    size_message(text);
    column->addSpacing(8);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    row = new QWidget(body);
    fill_with(row, p.ARK_CARD_FILL);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    row->setLayoutDirection(Qt::RightToLeft);  // the first button is the rightmost
    // The commands are moved into the buttons, so the entries of the vector have none afterwards.
    for (dialog_button& b : buttons) {
        auto* button = new widgets::ArkButton(row, b.label, std::move(b.command), b.danger);
        line->addWidget(button);
        button_widgets.push_back(button);
    }
    column->addWidget(row, 0, Qt::AlignHCenter);
    // Computes the layout now, so the size hint read next covers all the content although nothing
    // has been shown.
    column->activate();

    const QSize wanted = body->sizeHint();
    const int w = std::max(440, wanted.width() + 2 * PAD);
    const int h = wanted.height() + 2 * PAD;
    setFixedSize(w, h);
    // Centres the content across: 300 wide in a window of 440, it starts at 220 - 150 = 70.
    body->setGeometry(w / 2 - wanted.width() / 2, PAD, wanted.width(), wanted.height());
    body->raise();

    if (imaging::image_library_available()) _card = _ark_card_cutout(w, h);
    if (_card) {
        setMask(shape_of(*_card, parse_colour(p.ARK_HUD_OUTSIDE)));
    } else {
        // Matches the rectangle that paintEvent draws when there is no card picture.
        setMask(QRegion(20, 20, w - 40, h - 40));
    }

    // A minimised or hidden parent comes back first, so the dialog is centred over it. The
    // desktop's own restore reaches a window the toolkit minimised behind its back too; and the
    // desktop is asked as well, as the toolkit learns of a minimising only when its event arrives.
    QWidget* top = parent ? parent->window() : nullptr;
    const auto desktop_window = [top] {
        return platform::GetAncestor(static_cast<platform::HWND>(top->winId()), platform::GA_ROOT);
    };
    if (top && (top->isMinimized() || top->isHidden() || platform::IsIconic(desktop_window()))) {
        // Clears the minimised bit alone, so a maximised parent stays maximised.
        top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
        top->show();
        platform::ShowWindow(desktop_window(), platform::SW_RESTORE);
        // Lets the restore take effect before the parent's position is used for centring. Other
        // pending events are handled here too, inside the constructor.
        QApplication::processEvents();
    }
    if (parent) center_over(this, parent);

    // Has to come before show(), as Qt does not apply a new modality to a window that is already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    raise_again_.start(50, [this] { raise(); });
    setFocus(Qt::ActiveWindowFocusReason);
    platform::SetForegroundWindow(static_cast<platform::HWND>(winId()));
}

// Disappears at once but is deleted later from the event loop, so a button command or key handler
// of the dialog can call this while it is still running.
void ArkDialog::destroy_dialog() {
    hide();
    deleteLater();
}

void ArkDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const palette_colours& p = launcher::palette();
    painter.fillRect(rect(), QColor(QString::fromStdString(p.ARK_HUD_OUTSIDE)));
    if (_card) {
        painter.drawImage(0, 0, *_card);
        return;
    }
    painter.setPen(QColor(QString::fromStdString(p.ARK_CARD_LINE)));
    painter.setBrush(QColor(QString::fromStdString(p.ARK_CARD_FILL)));
    // The half pixels put the one-pixel outline on whole pixels: at a width of 440 it covers
    // columns 20 and 419, the first and last of the mask.
    painter.drawRect(QRectF(20.5, 20.5, width() - 41, height() - 41));
}

void ArkDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Keeps the cursor's offset from the window corner: a press at (500, 300) on a window at (400,
    // 250) gives (100, 50), and moving to (520, 310) puts the window at (420, 260).
    drag = event->globalPosition().toPoint() - pos();
}

void ArkDialog::mouseMoveEvent(QMouseEvent* event) {
    // Without a press taken by the dialog itself there is no offset, and the move is ignored.
    if (!(event->buttons() & Qt::LeftButton) || !drag) return;
    move(event->globalPosition().toPoint() - *drag);
}

void ArkDialog::keyPressEvent(QKeyEvent* event) {
    // Escape ends here even without a callback, so the base class does not see it.
    if (event->key() == Qt::Key_Escape) {
        guarded("dialog escape", [this] {
            if (on_escape_) on_escape_();
        });
        return;
    }
    // Covers the main and the keypad key; with no callback set, both go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && on_return_) {
        guarded("dialog return", on_return_);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs a nested event loop, so painting, input and timers go on while the caller waits. Hiding the
// widget does not end the wait; its destruction does. The pointer must be null or a living widget.
void wait_until_destroyed(QWidget* widget) {
    if (!widget) return;
    QEventLoop loop;
    QPointer<QWidget> alive(widget);
    QObject::connect(widget, &QObject::destroyed, &loop, &QEventLoop::quit);
    // A quit() sent before exec() has no effect, so the loop is entered only while the widget
    // still exists.
    if (alive) loop.exec();
}

}  // namespace launcher::dialogs
