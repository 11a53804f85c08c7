#pragma once
// The generic modal form: one labelled input per field, Save and Cancel. The answer is every
// field's text by key after Save, nothing otherwise; it outlives the window.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogs/framed_dialog.hpp"
#include "widgets/text_variable.hpp"

namespace launcher::dialogs {

struct edit_field {
    std::string key;
    QString label;
    std::string kind;  // "choice": a read-only drop-down of `choices`; anything else: a text entry
    nlohmann::ordered_json value;
    std::vector<QString> choices;
};

// Key -> text, in the order the keys first occur.
using edit_answer = std::vector<std::pair<std::string, QString>>;

// A value as the field shows it: texts unchanged, 1800 as "1800", 0.5 as "0.5", true as "True".
QString field_text(const nlohmann::ordered_json& value);

class EditDialog : public FramedDialog {
    Q_OBJECT
public:
    EditDialog(QWidget* parent, const QString& title, const std::vector<edit_field>& fields,
               std::shared_ptr<std::optional<edit_answer>> result = std::make_shared<std::optional<edit_answer>>());

    void _save();

    std::shared_ptr<std::optional<edit_answer>> result;
    std::vector<std::pair<std::string, widgets::text_variable>> vars;  // a repeated key keeps its place
    QWidget* save_button = nullptr;
    QWidget* cancel_button = nullptr;
};

// Opens the dialog and waits until it is gone.
std::optional<edit_answer> ask_edit(QWidget* parent, const QString& title, const std::vector<edit_field>& fields);

}  // namespace launcher::dialogs
