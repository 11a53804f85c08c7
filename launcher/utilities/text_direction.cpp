#include "utilities/text_direction.hpp"

#include <vector>

#include <QStringList>

namespace launcher {

std::string rtl(std::string_view text) {
    std::string out = "\u202B";
    out += text;
    out += "\u202C";
    return out;
}

QString rtl(const QString& text) { return QChar(0x202B) + text + QChar(0x202C); }

// The mark after the isolate's start gives its numbers a strong left-to-right neighbour:
// Qt 6.4 orders "1920×1080" in an isolate alone by the Arabic around it.
QString ltr_run(const QString& text) { return QString(QChar(0x2066)) + QChar(0x200E) + text + QChar(0x2069); }

QString name_run(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

QString keep_brackets_together(const QString& text) {
    constexpr qsizetype longest = 32;
    QString out = text;
    for (qsizetype open = out.indexOf('('); open >= 0; open = out.indexOf('(', open + 1)) {
        const qsizetype close = out.indexOf(')', open);
        if (close < 0 || close - open > longest) continue;
        bool latin = true;
        for (qsizetype i = open + 1; i < close; ++i) latin = latin && out[i].unicode() < 0x80;
        if (!latin) continue;
        for (qsizetype i = open + 1; i < close; ++i)
            if (out[i] == ' ') out[i] = QChar(0x00A0);
    }
    return out;
}

namespace {

bool right_to_left_letter(QChar c) {
    const auto d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL;
}

// Where a left-to-right stretch may begin and end: a Latin letter or a European digit.
bool left_to_right_piece(QChar c) {
    const auto d = c.direction();
    return d == QChar::DirL || d == QChar::DirEN;
}

// A neutral that belongs to the Latin piece it touches: a path's slashes, a command's leading "/".
bool separator(QChar c) { return c == '/' || c == '\\'; }

bool opening(QChar c) { return c == '(' || c == '[' || c == '{'; }
bool closing(QChar c) { return c == ')' || c == ']' || c == '}'; }

// The stretch [from, to) of one line, widened over a bracket whose partner it holds, so a pair
// is never split between the stretch and the sentence around it.
void keep_pairs(const QString& line, qsizetype lower, qsizetype upper, qsizetype& from, qsizetype& to) {
    int unclosed = 0, unopened = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (opening(line[i])) ++unclosed;
        if (closing(line[i])) {
            if (unclosed > 0) --unclosed;
            else ++unopened;
        }
    }
    for (qsizetype i = from - 1; unopened > 0 && i >= lower; --i) {
        if (opening(line[i])) {
            from = i;
            --unopened;
        }
    }
    for (qsizetype i = to; unclosed > 0 && i < upper; ++i) {
        if (closing(line[i])) {
            to = i + 1;
            --unclosed;
        }
    }
}

bool drive_root(const QString& line, qsizetype at) {
    return at + 2 < line.size() && line[at].unicode() < 0x80 && line[at].isLetter() && line[at + 1] == ':' &&
           separator(line[at + 2]);
}

// A path begins at a drive letter or at a slash that starts a word: "C:\", "/srv", "\\server".
bool path_root(const QString& line, qsizetype at) {
    const QChar before = at > 0 ? line[at - 1] : QChar(' ');
    if (drive_root(line, at)) return !before.isLetterOrNumber();
    if (!separator(line[at]) || at + 1 >= line.size()) return false;
    const QChar next = line[at + 1];
    const bool starts_word = before.isSpace() || opening(before) || before == '"' || before == '\'';
    return starts_word && (next.isLetterOrNumber() || separator(next) || next == '.' || next == '_' || next == '~');
}

// A folder name of up to this many words: "Program Files (x86)".
constexpr int FOLDER_NAME_WORDS = 3;

// Whether the path goes on over the space at `at`: a later word of the same folder name reaches
// its next separator ("محمد تجربة\bot"). A new root, a lone dash or a name closed by ":" ends it.
bool path_goes_on(const QString& line, qsizetype at) {
    if (QStringLiteral(":;,").contains(line[at - 1])) return false;
    qsizetype word = at + 1;
    for (int words = 1; words < FOLDER_NAME_WORDS && word < line.size(); ++words) {
        qsizetype end = word;
        while (end < line.size() && !line[end].isSpace()) ++end;
        if (end == word || path_root(line, word)) return false;
        bool letters = false;
        for (qsizetype i = word; i < end; ++i) {
            if (separator(line[i])) return true;
            letters = letters || line[i].isLetterOrNumber();
        }
        if (!letters || QStringLiteral(":;,").contains(line[end - 1])) return false;
        word = end + 1;
    }
    return false;
}

// The end of the path that begins at `from`: its last name, without a sentence's stop after it
// or a bracket it did not open.
qsizetype path_end(const QString& line, qsizetype from) {
    qsizetype end = from;
    int unclosed = 0;
    for (qsizetype i = from; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.isSpace()) {
            if (!path_goes_on(line, i)) break;
            continue;
        }
        if (c == '"' || c.category() == QChar::Other_Control) break;
        if (opening(c)) ++unclosed;
        if (closing(c) && unclosed-- == 0) break;
        end = i + 1;
    }
    while (end > from + 1 && QStringLiteral(".,:;!?").contains(line[end - 1])) --end;
    return end;
}

// Which characters of the line belong to a path: its Arabic folder names read inside it.
std::vector<bool> path_characters(const QString& line) {
    std::vector<bool> inside(static_cast<std::size_t>(line.size()), false);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!path_root(line, i)) continue;
        const qsizetype end = path_end(line, i);
        for (qsizetype k = i; k < end; ++k) inside[static_cast<std::size_t>(k)] = true;
        i = end - 1;
    }
    return inside;
}

QString rtl_one_line(const QString& line) {
    const std::vector<bool> in_path = path_characters(line);
    const auto ends_stretch = [&](qsizetype i) { return !in_path[static_cast<std::size_t>(i)] && right_to_left_letter(line[i]); };
    const auto ltr_piece = [&](qsizetype i) { return in_path[static_cast<std::size_t>(i)] || left_to_right_piece(line[i]); };
    QString out;
    qsizetype start = 0;  // of the current stretch without Arabic letters
    const qsizetype n = line.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !ends_stretch(end)) ++end;
        qsizetype first = start, last = end;
        while (first < end && !ltr_piece(first)) ++first;
        while (last > first && !ltr_piece(last - 1)) --last;
        if (first < last) {
            while (first > start && separator(line[first - 1])) --first;
            while (last < end && separator(line[last])) ++last;
            // At an end of the line its neutrals go with the stretch: nothing else is there.
            if (start == 0) {
                first = 0;
                while (first < last && line[first].isSpace()) ++first;
            }
            if (end == n) {
                last = n;
                while (last > first && line[last - 1].isSpace()) --last;
            }
            keep_pairs(line, start, end, first, last);
            out += line.mid(start, first - start);
            out += ltr_run(line.mid(first, last - first));
            out += line.mid(last, end - last);
        } else {
            out += line.mid(start, end - start);
        }
        if (end < n) out += line[end];
        start = end + 1;
    }
    return rtl(out);
}

}  // namespace

QString rtl_line(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines) {
        QString body = line;
        const bool carriage = body.endsWith(QLatin1Char('\r'));
        if (carriage) body.chop(1);
        shown << (body.isEmpty() ? body : rtl_one_line(body)) + (carriage ? QStringLiteral("\r") : QString());
    }
    return shown.join(QLatin1Char('\n'));
}

QString without_direction_marks(QString text) {
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    return text;
}

}  // namespace launcher
