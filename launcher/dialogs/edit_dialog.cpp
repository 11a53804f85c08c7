/*
 * Builds a form from a list of fields and returns the edited texts. Each value is turned into text
 * and held in a variable that its input and vars share; _save reads those variables into the
 * shared answer before it ends the dialog. Cancel and Escape end it without writing, so the answer
 * stays empty. ask_edit blocks until the window is gone and only then reads the answer. Everything
 * comes back as text, whatever JSON type went in, so converting it is the caller's job.
 */
#include "dialogs/edit_dialog.hpp"
#include "widgets/choice_box.hpp"

#include <algorithm>

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "common/text.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "dialogs/ark_dialog.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"

namespace launcher::dialogs {
namespace {

// Returns its argument so that a new widget can be wrapped where it is created. A child widget
// paints its palette's Window colour only with auto-fill on, so both settings are needed.
QWidget* page_coloured(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(launcher::palette().BG_MAIN)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
    return widget;
}

}  // namespace

QString field_text(const nlohmann::ordered_json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean()) return QString::fromStdString(common::bool_text(value.get<bool>()));
    if (value.is_number_integer()) return QString::number(value.get<std::int64_t>());
    if (value.is_number_unsigned()) return QString::number(value.get<std::uint64_t>());
    if (value.is_number_float()) return QString::fromStdString(common::float_text(value.get<double>()));
    if (value.is_null()) return QStringLiteral("None");
    return QString::fromStdString(common::compact_json(value));
}

EditDialog::EditDialog(QWidget* parent, const QString& title, const std::vector<edit_field>& fields,
                       std::shared_ptr<std::optional<edit_answer>> result_)
    : FramedDialog(parent, title), result(std::move(result_)) {
    // A holder passed in may carry an old answer, which a cancelled dialog would otherwise return.
    result->reset();
    const palette_colours& p = launcher::palette();
    const QFont label_font = to_qfont(FONT_LABEL);
    // A character width is the width of a "0", as the entries count theirs. The label column is
    // 14 of them, or as wide as its longest label: a label is never cut.
    const QFontMetrics label_metrics(label_font);
    const int char_width = label_metrics.horizontalAdvance(QLatin1Char('0'));
    int label_width = 14 * char_width;
    // With a "0" 7 pixels wide the column starts at 98; a label measuring 120 widens it to 122 for
    // every row, so the inputs line up.
    for (const edit_field& field : fields) label_width = std::max(label_width, label_metrics.horizontalAdvance(field.label) + 2);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* wrap = page_coloured(new QWidget(this));
    outer->addWidget(wrap);
    auto* grid = new QGridLayout(wrap);
    grid->setContentsMargins(24, 20, 24, 20);
    // The rows bring their own gap: 6 pixels below one and 6 above the next make 12.
    grid->setVerticalSpacing(0);
    int i = 0;
    for (const edit_field& field : fields) {
        QWidget* row = page_coloured(new QWidget(wrap));
        auto* line = new QHBoxLayout(row);  // right to left: the label first
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(10);
        auto* label = new QLabel(field.label, row);
        label->setFont(label_font);
        label->setFixedWidth(label_width);
        // In a right-to-left layout Qt mirrors a plain AlignRight to the left; AlignAbsolute keeps
        // the text at the right edge.
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, QColor(QString::fromStdString(p.TEXT_SECONDARY)));
        label->setPalette(text);
        line->addWidget(label);
        widgets::text_variable variable;
        if (field.kind == "choice") {
            // The value is shown as it is, even outside the list, and not added to it.
            variable = widgets::make_text_variable(field_text(field.value));
            auto* combo = new widgets::ChoiceBox(row);
            combo->setFont(label_font);
            combo->setFixedWidth(22 * char_width);
            for (const QString& choice : field.choices) combo->addItem(choice);
            // Adding the first item to an empty combo box selects it, so the selection has to be
            // set explicitly. A value outside the list gives index -1, which clears the selection
            // and lets the placeholder show the value.
            combo->setCurrentIndex(combo->findText(variable->get(), Qt::MatchExactly));
            if (combo->currentIndex() < 0) combo->setPlaceholderText(variable->get());
            // Connected only after the initial selection: earlier, adding the first choice would
            // overwrite the stored value. Empty text is ignored, so a cleared selection keeps the
            // last value. The variable is also the context object, so the connection ends with it
            // and the raw pointer is not used afterwards.
            connect(combo, &QComboBox::currentTextChanged, variable.get(), [v = variable.get()](const QString& t) {
                if (!t.isEmpty()) v->set(t);
            });
            line->addWidget(combo);
        } else {
            variable = widgets::make_text_variable(field_text(field.value));
            line->addWidget(new widgets::RoundedEntry(row, variable, 24, "right", {}, std::nullopt, p.BG_CARD));
        }
        line->addStretch(1);
        grid->addWidget(row, i++, 0);
        bool replaced = false;
        // Keys a, b, a give the answer a, b, with a's text taken from the third field.
        for (auto& [key, held] : vars)
            if (key == field.key) held = variable, replaced = true;
        if (!replaced) vars.emplace_back(field.key, variable);
    }
    QWidget* btn_row = page_coloured(new QWidget(wrap));
    auto* buttons = new QHBoxLayout(btn_row);
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->setSpacing(8);
    save_button = new widgets::RoundedButton(btn_row, QStringLiteral("حفظ"), [this] { _save(); }, p.ACCENT,
                                             p.ACCENT_HOVER, "white", 100, 36, {"Segoe UI Semibold", 11}, 8,
                                             p.GRADIENT_END, p.GRADIENT_END_HOVER);
    cancel_button = new widgets::RoundedButton(btn_row, QStringLiteral("إلغاء"), [this] { destroy_dialog(); },
                                               p.GRAY_BTN, p.GRAY_BTN_HOVER, "white", 100, 36);
    buttons->addWidget(save_button);
    buttons->addWidget(cancel_button);
    // After the loop i is the number of fields: three fields fill grid rows 0 to 2 and the buttons
    // take row 3.
    grid->addWidget(btn_row, i, 0, Qt::AlignHCenter);
    // Has to come last, because the window's fixed size is taken from the finished layout.
    open_framed();
}

// Texts are taken as they stand, without validation; an untouched field returns what field_text
// made of its value.
void EditDialog::_save() {
    edit_answer answer;
    for (const auto& [key, variable] : vars) answer.emplace_back(key, variable->get());
    *result = std::move(answer);
    destroy_dialog();
}

// An empty optional means the form was dismissed. Saving a form without fields gives an empty list
// instead, so test the optional, not the list's size.
std::optional<edit_answer> ask_edit(QWidget* parent, const QString& title, const std::vector<edit_field>& fields) {
    auto answer = std::make_shared<std::optional<edit_answer>>();
    wait_until_destroyed(new EditDialog(parent, title, fields, answer));
    return *answer;
}

}  // namespace launcher::dialogs
