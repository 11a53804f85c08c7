#pragma once
// Pieces the templates and capture pages share: styled labels and the scrolled body with the
// thin scrollbar at its right.
#include <string>

#include <QFont>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace launcher::list_parts {

QLabel* label(QWidget* parent, const QString& text, const std::string& colour, const QFont& font,
              const std::string& background);

struct scrolled_body {
    QScrollArea* canvas = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* rows = nullptr;  // the body's stack, top to bottom
};
// Fills the rest of the page: 32 px at the sides, 12 px below; the body always as wide as the
// view, the scroll range following its height.
scrolled_body scroll_area(QWidget* page, QVBoxLayout* page_rows);

// The widget at the right end of the stack, at its own width (a wrapped label at most max_width).
void add_right(QVBoxLayout* rows, QWidget* widget, int max_width = 0);

// Every child widget and layout item of the frame gone.
void clear(QWidget* frame);

}  // namespace launcher::list_parts
