#pragma once
// Rendered images of the tests, saved as PNGs in the test output folder for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QFont>
#include <QImage>
#include <QString>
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
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")) << path;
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
