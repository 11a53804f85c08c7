// The practice game: one undecorated window titled "ARK: Survival Ascended" at (0, 0) that
// draws the world's screens over a moving textured background and answers the engine's input.
// Sent events (posted keys, characters, clicks) and XTest input (held keys, Ctrl+V, pointer
// moves, camera turns as raw motion) are read from X directly on a connection of our own,
// since the toolkit takes its pointer input through XInput 2 and never sees a sent click.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <opencv2/core.hpp>
#include <xcb/xcb.h>

#include "scenario.hpp"
#include "world.hpp"
#include "x_input.hpp"

namespace {

using practice::input_event;

class game_window : public QWidget {
public:
    game_window(practice::world& w, int width, int height) : world_(w), frame_(height, width, CV_8UC4), backdrop_(width, height) {
        setWindowTitle("ARK: Survival Ascended");
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(width, height);
        move(0, 0);
        clock_.start();
        auto* frames = new QTimer(this);
        connect(frames, &QTimer::timeout, this, [this] {
            ++shift_;
            update();
        });
        frames->start(150);
        auto* ticks = new QTimer(this);
        connect(ticks, &QTimer::timeout, this, [this] {
            world_.tick(now());
            if (world_.changed()) {
                world_.tick(now());
                repaint();
            }
        });
        ticks->start(20);
        connect(ticks, &QTimer::timeout, this, [this] {
            if (!world_.take_crash()) return;
            // The crash dialog: a window of its own over a game that answers no more.
            auto* crash = new QWidget(nullptr, Qt::Window);
            crash->setWindowTitle("Crash!");
            crash->resize(480, 200);
            crash->move(200, 200);
            crash->show();
            frozen_ = true;
        });
    }

    std::function<void(const std::string&)> own_clipboard;

    double now() const { return static_cast<double>(clock_.elapsed()) / 1000.0; }

    // Input read on another thread, or inside the toolkit's event filter, is handled from the
    // window's own queue, in the order it was read.
    void post(const input_event& e) {
        QMetaObject::invokeMethod(this, [this, e] { deliver(e); }, Qt::QueuedConnection);
    }

    void deliver(const input_event& e) {
        if (frozen_) return;
        if (world_.wants_pointer() && e.type == input_event::kind::raw_key_up) {
            world_.set_pointer(e.x, e.y);
        }
        world_.handle(e, now());
        if (auto text = world_.take_clipboard_text()) {
            if (own_clipboard) own_clipboard(*text);
        }
        if (world_.changed()) {
            world_.tick(now());
            repaint();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        backdrop_.draw(frame_, shift_);
        world_.render(frame_, now());
        const QImage image(frame_.data, frame_.cols, frame_.rows, static_cast<qsizetype>(frame_.step),
                           QImage::Format_RGB32);
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }

private:
    practice::world& world_;
    cv::Mat frame_;
    practice::backdrop backdrop_;
    int shift_ = 0;
    bool frozen_ = false;
    QElapsedTimer clock_;
};

// Sent keys and clicks, read on the toolkit's own connection so that they keep the order they
// were posted in, as a window's message queue does; the response type's top bit marks a sent
// event.
class sent_input_filter : public QAbstractNativeEventFilter {
public:
    sent_input_filter(game_window& window, practice::x_input& keys) : window_(window), keys_(keys) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const bool sent = (event->response_type & 0x80) != 0;
        const int kind = event->response_type & ~0x80;
        if (!sent) return false;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            window_.post(keys_.sent_key(kind == XCB_KEY_PRESS, key->detail, key->state));
            return true;
        }
        if (kind == XCB_BUTTON_RELEASE) return true;
        if (kind != XCB_BUTTON_PRESS) return false;
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        input_event e;
        e.type = input_event::kind::posted_button;
        e.button = press->detail;
        e.x = press->event_x;
        e.y = press->event_y;
        window_.post(e);
        return true;
    }

private:
    game_window& window_;
    practice::x_input& keys_;
};

std::string argument(int argc, char** argv, const std::string& name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return argv[i + 1];
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario_path = argument(argc, argv, "--scenario");
    const std::string journal = argument(argc, argv, "--journal");
    const std::string state = argument(argc, argv, "--state");
    if (scenario_path.empty() || journal.empty() || state.empty()) {
        std::fprintf(stderr, "usage: ArkAscended.exe --scenario FILE --journal FILE --state FILE\n");
        return 2;
    }
    practice::prepare_x_threads();
    QApplication app(argc, argv);
    practice::world world(practice::load_scenario(scenario_path), journal, state);
    const practice::scenario s = practice::load_scenario(scenario_path);
    game_window window(world, s.width, s.height);
    window.show();
    window.move(0, 0);
    QApplication::processEvents();
    practice::x_input reader(static_cast<unsigned long>(window.winId()),
                             [&window](const input_event& e) { window.post(e); });
    window.own_clipboard = [&reader](const std::string& text) { reader.own_clipboard(text); };
    sent_input_filter sent(window, reader);
    app.installNativeEventFilter(&sent);
    world.note("game_started", {{"width", s.width}, {"height", s.height}});
    return QApplication::exec();
}
