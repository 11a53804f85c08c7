/*
 * Asks a modal question and hands the answer back as a plain return value. The opener creates a
 * shared answer, gives it to a new dialog and blocks in wait_until_destroyed; a button or key
 * writes the answer and then ends the dialog, which releases the wait. Opener and dialog share
 * ownership of the answer, so it is still there to read when the dialog object is gone.
 */
#include "dialogs/confirm_dialogs.hpp"

#include "constants/palette.hpp"

namespace launcher::dialogs {
namespace {

// Each command keeps its own copy of choose and of the value, so the caller's entries are needed
// only while the dialog is being built. The danger look is an exact string match: the same colour
// in another letter case gives a plain button.
std::vector<dialog_button> choice_buttons(const std::vector<choice_entry>& choices,
                                          const std::function<void(const QVariant&)>& choose) {
    std::vector<dialog_button> buttons;
    for (const choice_entry& entry : choices)
        buttons.push_back({entry.label, [choose, value = entry.result_value] { choose(value); },
                           entry.colour == launcher::palette().DANGER});
    return buttons;
}

}  // namespace

// The buttons reach the dialog through a pointer filled in once it exists.
ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& title, const QString& message,
                             const QString& confirm_text, const QString& cancel_text, bool danger,
                             std::shared_ptr<bool> result_)
    : ArkDialog(parent, title, message,
                {{confirm_text, [this] { _confirm(); }, danger}, {cancel_text, [this] { _cancel(); }, false}},
                [this] { _cancel(); }),
      result(std::move(result_)) {
    *result = false;
    on_return_ = [this] { _confirm(); };
}

void ConfirmDialog::_confirm() {
    *result = true;
    destroy_dialog();
}

void ConfirmDialog::_cancel() {
    *result = false;
    destroy_dialog();
}

ChoiceDialog::ChoiceDialog(QWidget* parent, const QString& title, const QString& message,
                           const std::vector<choice_entry>& choices, std::shared_ptr<std::optional<QVariant>> result_)
    : ArkDialog(parent, title, message, choice_buttons(choices, [this](const QVariant& v) { _choose(v); }),
                [this] { destroy_dialog(); }),
      result(std::move(result_)) {
    // Drops whatever a holder passed in may contain. Escape writes nothing, so it yields this
    // empty state.
    result->reset();
}

void ChoiceDialog::_choose(const QVariant& value) {
    *result = value;
    destroy_dialog();
}

bool ask_confirm(QWidget* parent, const QString& title, const QString& message, const QString& confirm_text,
                 const QString& cancel_text, bool danger) {
    auto answer = std::make_shared<bool>(false);
    wait_until_destroyed(new ConfirmDialog(parent, title, message, confirm_text, cancel_text, danger, answer));
    return *answer;
}

std::optional<QVariant> ask_choice(QWidget* parent, const QString& title, const QString& message,
                                   const std::vector<choice_entry>& choices) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    wait_until_destroyed(new ChoiceDialog(parent, title, message, choices, answer));
    return *answer;
}

}  // namespace launcher::dialogs
