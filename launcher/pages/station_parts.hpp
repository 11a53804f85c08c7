#pragma once
// What the station list pages share: the answers of their forms, a record's text fields, their
// framed rows, switch card and scrolling column.
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include "common/json_store.hpp"
#include "dialogs/edit_dialog.hpp"

namespace launcher::station_parts {

inline QString qtext(const std::string& utf8) { return QString::fromStdString(utf8); }

// The text a form gave for the key; "" when it has none.
QString answer_of(const dialogs::edit_answer& answer, const std::string& key);

// A field of a record as a form or a label shows it: a missing key, or no record, is "".
std::string record_text(const common::json& record, const char* key);

// A frame in the colour holding one horizontal line with these margins.
std::pair<QWidget*, QHBoxLayout*> line_frame(QWidget* parent, const std::string& bg, int left, int top, int right,
                                             int bottom, int spacing = 0);

// A card at the end of the body, 14 px above the next, and the frame inside it (20 px in at
// the sides, 12 px above and below) that takes its rows.
QWidget* card_inner(QWidget* body);

// A station page's column under its header (or the tab row), which scrolls as one once the
// window is too short for its cards: the view at the physical left, its thin bar in the right
// margin, the body inside it always as wide as the view.
std::pair<QScrollArea*, QWidget*> scrolled_column(QWidget* page, const QString& canvas_name);

// The frame at the end of the body that takes a station list's cards, from the top.
QWidget* list_frame(QWidget* body, const QString& list_name);

}  // namespace launcher::station_parts
