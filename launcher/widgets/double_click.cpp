#include "widgets/double_click.hpp"

#include <memory>

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "utilities/guard.hpp"

namespace launcher::widgets {
namespace {

constexpr const char* binding_name = "qv_double_click_binding";

class double_click_binding : public QObject {
public:
    double_click_binding(QWidget* widget, std::shared_ptr<std::function<void()>> callback)
        : QObject(widget), widget_(widget), callback_(std::move(callback)) {
        setObjectName(binding_name);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_ || event->type() != QEvent::MouseButtonDblClick) return false;
        auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() != Qt::LeftButton) return false;
        // Qt passes what a child ignores on to its parent; only the widget under the pointer acts.
        QWidget* under = widget_->childAt(click->position().toPoint());
        if (!under || under == widget_) guarded("double click", *callback_);
        return false;
    }

private:
    QWidget* widget_;
    std::shared_ptr<std::function<void()>> callback_;
};

void bind_tree(QWidget* widget, const std::shared_ptr<std::function<void()>>& callback) {
    const QObjectList before = widget->children();
    for (QObject* child : before)
        if (child->objectName() == binding_name) delete child;
    new double_click_binding(widget, callback);
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (auto* w = qobject_cast<QWidget*>(child)) bind_tree(w, callback);
}

}  // namespace

void bind_double_click(QWidget* widget, std::function<void()> callback) {
    bind_tree(widget, std::make_shared<std::function<void()>>(std::move(callback)));
}

}  // namespace launcher::widgets
