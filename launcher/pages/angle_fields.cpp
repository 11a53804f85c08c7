// Angle fields, the console-line paste, and the rows the angle cards are built from.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include "common/truth.hpp"
#include "constants/palette.hpp"
#include "pages/page_parts.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/rounded_entry.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;
namespace rules = angle_rules;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// The width follows the widget's current font, so the font must be set before the call. With an
// average character of 7 pixels, 8 characters give 56.
int char_width(QWidget* widget, int characters) { return QFontMetrics(widget->font()).averageCharWidth() * characters; }

// An observer of every write of the variable with its own re-entrancy flag: its own rewrite
// calls it again, and the flag stops that nested call.
void observe(const widgets::text_variable& var, std::function<std::optional<std::string>(const std::string&)> rewrite) {
    // The flag lives on the heap because the stored lambda's call operator is const and could not
    // change a flag held by value.
    auto active = std::make_shared<bool>(false);
    widgets::TextVariable* raw = var.get();
    // The variable is both sender and context, so the connection ends with it. The lambda holds
    // the raw pointer; an owning handle would make the variable keep itself alive.
    QObject::connect(raw, &widgets::TextVariable::changed, raw, [raw, active, rewrite = std::move(rewrite)] {
        if (*active) return;
        const auto next = rewrite(utf8(raw->get()));
        // No rewrite means the text stays exactly as typed, which is what lets the user go on
        // typing.
        if (!next) return;
        *active = true;
        // Writing the variable also runs its other observers, and one of them may throw. The flag
        // is lowered on that path too, or later writes would no longer be rewritten.
        try {
            raw->set(QString::fromStdString(*next));
        } catch (...) {
            *active = false;
            throw;
        }
        *active = false;
    });
}

}  // namespace

std::optional<rules::angle_pair> TorvanekBot::_parse_ccc_numbers(const QString& text) {
    return rules::parse_ccc_numbers(utf8(text));
}

// Both values must be numbers or numeric strings; otherwise number_of throws before a variable
// exists. The observer is attached after the first text is set, so it acts only on later writes.
widgets::text_variable TorvanekBot::_make_angle_var(const json& yaw_value, const json& pitch_value) {
    const double yaw = rules::number_of(yaw_value);
    const double pitch = rules::number_of(pitch_value);
    auto var = widgets::make_text_variable(QString::fromStdString(rules::angle_text(yaw, pitch)));
    _attach_angle_normalize(var);
    return var;
}

// Reacts from three numbers on, as in a pasted line: "10 20 30 45.5 -10" becomes "45.50 -10.00".
// Two numbers are left alone, so a pair can be typed by hand without being reformatted at each
// key.
void TorvanekBot::_attach_angle_normalize(const widgets::text_variable& var) {
    observe(var, [](const std::string& text) { return rules::normalized_angle(text); });
}

// Reacts from two numbers on and keeps the one before the last: "90 5" becomes "90.00". A single
// number stays as typed.
void TorvanekBot::_bind_smart_angle_paste_single(const widgets::text_variable& angle_var) {
    observe(angle_var, [](const std::string& text) { return rules::yaw_only(text); });
}

// Throws invalid_value for text that is not a pair, so callers must be ready to catch it.
rules::angle_pair TorvanekBot::_read_angle_var(const widgets::text_variable& var) { return rules::read_angle_text(utf8(var->get())); }

// Blank text gives no pair, while text that is neither blank nor a pair throws; the caller can
// tell "not set" from "wrong".
std::optional<rules::angle_pair> TorvanekBot::_parse_optional_angle_pair(const QString& text) {
    return rules::parse_optional_angle_pair(utf8(text));
}

// The label has a fixed width, so the entries of successive rows line up, and the closing stretch
// takes the spare room instead of widening the entry.
QWidget* TorvanekBot::_ang_row(QWidget* parent_frame, const QString& label, const widgets::text_variable& var) {
    const auto& p = palette();
    auto* row = new QWidget(parent_frame);
    parts::fill(row, p.BG_CARD);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(0);
    auto* name = parts::label(row, rtl(label), p.TEXT_PRIMARY, p.BG_CARD, FONT_LABEL);
    name->setObjectName(QStringLiteral("row_label"));
    name->setFixedWidth(char_width(name, ANGLE_LABEL_W));
    line->addWidget(name);
    line->addSpacing(6);
    line->addWidget(new widgets::RoundedEntry(row, var, 17, "center"));
    line->addStretch(1);
    parts::stack_of(parent_frame)->addWidget(row);
    return row;
}

// The variable is made first, so a value that is not a number throws before a row is added.
widgets::text_variable TorvanekBot::_ang_paired_row(QWidget* parent_frame, const QString& label, const json& yaw_value,
                                                    const json& pitch_value) {
    auto field = _make_angle_var(yaw_value, pitch_value);
    _ang_row(parent_frame, label, field);
    return field;
}

// Returns the resource first and the angle second. Both have the same type, so a caller that swaps
// them still compiles and would save angles as names.
std::pair<widgets::text_variable, widgets::text_variable> TorvanekBot::_ang_resource_row(QWidget* parent_frame,
                                                                                         const QString& resource_value,
                                                                                         const json& yaw_value,
                                                                                         const json& pitch_value) {
    const auto& p = palette();
    auto* row = new QWidget(parent_frame);
    parts::fill(row, p.BG_CARD);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(0);
    parts::stack_of(parent_frame)->addWidget(row);
    // The name gets no observer and stays as typed; surrounding blanks are cut only when the save
    // is checked.
    auto resource = widgets::make_text_variable(resource_value);
    line->addWidget(new widgets::RoundedEntry(row, resource, ANGLE_LABEL_W, "right"));
    auto field = _make_angle_var(yaw_value, pitch_value);
    line->addSpacing(6);
    line->addWidget(new widgets::RoundedEntry(row, field, 17, "center"));
    line->addStretch(1);
    return {resource, field};
}

// Returns one angle and crouched pair for each stored row, in file order, which is the order a
// save writes back. The frame is added before the rows are checked, so on a throw the caller has
// to clear what was built.
std::vector<TorvanekBot::row_pair> TorvanekBot::_build_y_trap_group_rows(QWidget* parent, const QString& group_label,
                                                                         const json& rows_data) {
    const auto& p = palette();
    auto* wrap = parts::frame(parent, p.BG_CARD);
    wrap->setObjectName(QStringLiteral("angle_group"));
    auto* outer = parts::stack_of(parent);
    outer->addSpacing(4);
    outer->addWidget(wrap);
    outer->addSpacing(10);
    auto* stack = parts::stack_of(wrap);
    auto* title = parts::label(wrap, rtl(group_label), p.ACCENT, p.BG_CARD, {"Segoe UI Semibold", 11});
    title->setObjectName(QStringLiteral("group_title"));
    stack->addWidget(title, 0, Qt::AlignRight | Qt::AlignAbsolute);
    stack->addSpacing(4);

    const font_spec small{"Segoe UI", 9};
    auto* header = new QWidget(wrap);
    header->setObjectName(QStringLiteral("angle_group_heads"));
    parts::fill(header, p.BG_CARD);
    auto* heads = new QHBoxLayout(header);
    heads->setContentsMargins(0, 0, 0, 0);
    heads->setSpacing(0);
    // The headings' line is laid out as each row is: the two narrow columns one width, the
    // field's column taking the rest, so each heading stands over its column.
    const auto heading = [&](const QString& text) {
        auto* label = parts::label(header, text, p.TEXT_MUTED, p.BG_CARD, small);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    auto* crouched_head = heading(QStringLiteral("جلوس"));
    // Measured once in the headings' small font and used again for the check box and the number of
    // every row. Measuring each widget in its own font could give different widths and shift the
    // columns.
    const int narrow = char_width(crouched_head, 8);
    crouched_head->setFixedWidth(narrow);
    heads->addWidget(crouched_head);
    heads->addSpacing(2);
    heads->addWidget(heading(QStringLiteral("yaw pitch")), 1);
    heads->addSpacing(2);
    auto* number_head = heading(QStringLiteral("#"));
    number_head->setFixedWidth(narrow);
    heads->addWidget(number_head);
    stack->addWidget(header);

    std::vector<row_pair> row_vars;
    if (!rows_data.is_array()) throw rules::invalid_value(utf8(group_label) + ": not a list of rows");
    std::size_t i = 0;
    for (const auto& row_data : rows_data) {
        // Exactly three values are required, since the third is the crouched state; a plain [yaw,
        // pitch] is refused with its row number counted from 1.
        if (!row_data.is_array() || row_data.size() != 3) {
            throw rules::invalid_value(utf8(group_label) + ": row " + std::to_string(i + 1) + " is not [yaw, pitch, crouched]");
        }
        auto* row = new QWidget(wrap);
        row->setObjectName(QStringLiteral("angle_group_row"));
        parts::fill(row, p.BG_CARD);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 1, 0, 1);
        line->setSpacing(0);
        auto crouched = widgets::make_bool_variable(common::truthy(row_data[2]));
        auto* box = new QCheckBox(row);
        box->setChecked(crouched->get());
        box->setFocusPolicy(Qt::NoFocus);
        box->setStyleSheet(QStringLiteral("QCheckBox { background: %1; color: %2; } QCheckBox::indicator { background: %3; "
                                          "border: 1px solid %3; } QCheckBox::indicator:checked { background: %2; }")
                               .arg(QString::fromStdString(p.BG_CARD), QString::fromStdString(p.ACCENT),
                                    QString::fromStdString(p.BORDER)));
        box->setFixedWidth(narrow);
        // The box and the variable update each other. The exchange ends by itself because
        // QCheckBox emits toggled only when its state really changes. Each connection has its
        // receiver as context, so it is dropped when that object is destroyed.
        QObject::connect(box, &QCheckBox::toggled, crouched.get(), [raw = crouched.get()](bool on) { raw->set(on); });
        QObject::connect(crouched.get(), &widgets::BoolVariable::changed, box, [box](bool on) { box->setChecked(on); });
        auto angle = _make_angle_var(row_data[0], row_data[1]);
        auto* entry = new widgets::RoundedEntry(row, angle, 17, "center");
        auto* number = parts::label(row, QString::number(i + 1), p.TEXT_MUTED, p.BG_CARD, small);
        number->setAlignment(Qt::AlignCenter);
        number->setFixedWidth(narrow);
        line->addWidget(box);
        line->addSpacing(2);
        line->addWidget(entry, 1);
        line->addSpacing(2);
        line->addWidget(number);
        stack->addWidget(row);
        // The angle comes first and the crouched state second, as in row_pair.
        row_vars.emplace_back(angle, crouched);
        ++i;
    }
    return row_vars;
}

}  // namespace launcher
