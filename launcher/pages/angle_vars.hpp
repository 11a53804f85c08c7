#pragma once
// A boolean shared between a check box and the code that reads it, both ways.
#include <memory>

#include <QObject>

namespace launcher::widgets {

class BoolVariable : public QObject {
    Q_OBJECT
public:
    explicit BoolVariable(bool value = false) : value_(value) {}
    bool get() const { return value_; }
    void set(bool value) {
        if (value == value_) return;
        value_ = value;
        Q_EMIT changed(value_);
    }
Q_SIGNALS:
    void changed(bool value);

private:
    bool value_;
};

using bool_variable = std::shared_ptr<BoolVariable>;
inline bool_variable make_bool_variable(bool value = false) { return std::make_shared<BoolVariable>(value); }

}  // namespace launcher::widgets
