#pragma once
// Mixed Arabic and Latin labels keep the Arabic reading order when wrapped in a
// right-to-left embedding (U+202B ... U+202C). Nothing is added, removed or reordered inside.
#include <string>
#include <string_view>

#include <QString>

namespace launcher {

std::string rtl(std::string_view text);
inline std::string rtl(const char* text) { return rtl(std::string_view(text)); }
inline std::string rtl(const std::string& text) { return rtl(std::string_view(text)); }
QString rtl(const QString& text);

// A left-to-right run inside Arabic text (a path, a number with its unit, an id, a key
// combination, a Latin name) kept in its own order: isolated left to right (U+2066 ... U+2069).
// For display only: entries, results and mirrored files keep the plain text.
QString ltr_run(const QString& text);
// A name that may be of either script, isolated by its own first strong letter (U+2068 ... U+2069).
QString name_run(const QString& text);
// For display: a short bracketed Latin group such as "(yaw pitch)" kept on one line (its spaces
// made no-break), so a wrapped text never splits it inside the brackets.
QString keep_brackets_together(const QString& text);
// A line of engine or launcher text of either script, for display right to left: each stretch
// of left-to-right text between Arabic words is isolated whole, its own punctuation and
// brackets included, so an all-Latin line still reads in its own order; a path (from a drive
// letter or a word's leading slash to its last name) is one such stretch, Arabic folder names
// inside it included; a text of several lines is done line by line.
QString rtl_line(const QString& text);
// The text without the direction marks that the display forms above add.
QString without_direction_marks(QString text);

}  // namespace launcher
