#pragma once
// The launcher's questions: a yes/no confirmation and a choice among named actions. The answer
// lives outside the window, so the opener reads it after the window is gone.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QVariant>

#include "dialogs/ark_dialog.hpp"

namespace launcher::dialogs {

class ConfirmDialog : public ArkDialog {
    Q_OBJECT
public:
    // Confirm is the rightmost button; Return confirms too, Escape cancels.
    ConfirmDialog(QWidget* parent, const QString& title, const QString& message,
                  const QString& confirm_text = QStringLiteral("نعم"),
                  const QString& cancel_text = QStringLiteral("إلغاء"), bool danger = false,
                  std::shared_ptr<bool> result = std::make_shared<bool>(false));

    void _confirm();
    void _cancel();

    std::shared_ptr<bool> result;
};

struct choice_entry {
    QVariant result_value;
    QString label;
    std::string colour;        // exactly DANGER gives the red look
    std::string hover_colour;  // accepted, not used
};

class ChoiceDialog : public ArkDialog {
    Q_OBJECT
public:
    // One button per entry, the first the rightmost; Escape dismisses, Return does nothing.
    ChoiceDialog(QWidget* parent, const QString& title, const QString& message, const std::vector<choice_entry>& choices,
                 std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>());

    void _choose(const QVariant& value);

    std::shared_ptr<std::optional<QVariant>> result;
};

// Open the dialog and wait until it is gone; the answer, or its no-answer value.
bool ask_confirm(QWidget* parent, const QString& title, const QString& message,
                 const QString& confirm_text = QStringLiteral("نعم"), const QString& cancel_text = QStringLiteral("إلغاء"),
                 bool danger = false);
std::optional<QVariant> ask_choice(QWidget* parent, const QString& title, const QString& message,
                                   const std::vector<choice_entry>& choices);

}  // namespace launcher::dialogs
