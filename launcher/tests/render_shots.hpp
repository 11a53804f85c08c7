#pragma once
// Rendered images of the tests, saved as PNGs in the test output folder for a look by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"
#include "common/paths.hpp"

namespace launcher_test {

inline std::filesystem::path shot_folder() {
    const std::filesystem::path folder = common::path_from_utf8(QV_TEST_OUTPUT_DIR);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void save_shot(const QImage& image, const std::string& name) {
    const auto path = shot_folder() / (name + ".png");
    // The build tree may lie under folders with Arabic names: the path goes over as UTF-8.
    EXPECT_TRUE(image.save(QString::fromStdString(common::path_to_utf8(path)), "PNG")) << common::path_to_utf8(path);
}

// The text laid out on one line, wide enough for all of it, in a paragraph of this direction.
struct one_line_layout {
    one_line_layout(const QString& text, const QFont& font, Qt::LayoutDirection direction = Qt::RightToLeft)
        : layout(text, font) {
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
    }
    QTextLayout layout;
    QTextLine line;
};

// In a right-to-left paragraph of the text, on one line, the run's first character stands left
// of its last: the run reads left to right.
inline bool reads_left_to_right(const QString& text, const QString& run, const QFont& font) {
    const int at = static_cast<int>(text.indexOf(run));
    if (at < 0 || run.size() < 3) return false;
    const one_line_layout laid(text, font);
    // Cursors inside the run, away from its ends where the direction changes: before the second
    // character and before the last.
    return laid.line.cursorToX(at + 1) < laid.line.cursorToX(at + static_cast<int>(run.size()) - 1);
}

// The text broken into lines of this width, as a word-wrapped label lays it out.
struct wrapped_layout {
    wrapped_layout(const QString& text, const QFont& font, int width, Qt::LayoutDirection direction = Qt::RightToLeft)
        : layout(text, font) {
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(width);
        layout.endLayout();
    }
    // The widest line's drawn width: more than the width it was broken at is cut.
    qreal widest() const {
        qreal most = 0;
        for (int i = 0; i < layout.lineCount(); ++i) most = std::max(most, layout.lineAt(i).naturalTextWidth());
        return most;
    }
    QTextLayout layout;
};

// The pieces, found one after the other in the laid-out text, are drawn in that order: each on
// a later line than the one before it, or on the same line to its right. Gives the first piece
// out of order (or not found), empty when all are in order. A document block's layout holds no
// text of its own: its block's text is given.
inline QString first_out_of_order(const QTextLayout& layout, const QStringList& pieces,
                                  const QString& laid_text = QString()) {
    const QString text = laid_text.isNull() ? layout.text() : laid_text;
    int from = 0, last_line = -1;
    qreal last_right = 0;
    for (const QString& piece : pieces) {
        const int at = static_cast<int>(text.indexOf(piece, from));
        if (at < 0) return piece + QStringLiteral(" (not found)");
        int first_line = 1 << 30, end_line = -1;
        qreal left = 0, right = 0;
        for (int i = at; i < at + piece.size(); ++i) {
            const QTextLine line = layout.lineForTextPosition(i);
            int lead = i, trail = i;
            const qreal centre = (line.cursorToX(&lead, QTextLine::Leading) + line.cursorToX(&trail, QTextLine::Trailing)) / 2;
            const int n = line.lineNumber();
            if (n < first_line || (n == first_line && centre < left)) left = centre;
            if (n > end_line || (n == end_line && centre > right)) right = centre;
            first_line = std::min(first_line, n);
            end_line = std::max(end_line, n);
        }
        if (first_line < last_line || (first_line == last_line && left <= last_right)) return piece;
        last_line = end_line;
        last_right = right;
        from = at + static_cast<int>(piece.size());
    }
    return {};
}

inline launcher::imaging::rgba opaque(const std::string& hex) {
    const launcher::rgb_colour c = launcher::parse_colour(hex);
    return {c.r, c.g, c.b, 255};
}

// Switches the image library off for one scope.
struct without_image_library {
    without_image_library() { launcher::imaging::testing::set_image_library_available(false); }
    ~without_image_library() { launcher::imaging::testing::set_image_library_available(true); }
};

}  // namespace launcher_test
