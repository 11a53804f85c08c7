#pragma once
// A text shared between a field and the code that reads and writes it, both ways.
#include <memory>

#include <QObject>
#include <QString>

namespace launcher::widgets {

class TextVariable : public QObject {
    Q_OBJECT
public:
    explicit TextVariable(QString value = {}) : value_(std::move(value)) {}
    const QString& get() const { return value_; }
    void set(const QString& value) {
        if (value == value_) return;
        value_ = value;
        Q_EMIT changed(value_);
    }
Q_SIGNALS:
    void changed(const QString& value);

private:
    QString value_;
};

using text_variable = std::shared_ptr<TextVariable>;
inline text_variable make_text_variable(QString value = {}) { return std::make_shared<TextVariable>(std::move(value)); }

}  // namespace launcher::widgets
