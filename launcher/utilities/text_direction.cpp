#include "utilities/text_direction.hpp"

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
bool joins_stretch(QChar c) { return c == '/' || c == '\\'; }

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

QString rtl_one_line(const QString& line) {
    QString out;
    qsizetype start = 0;  // of the current stretch without Arabic letters
    const qsizetype n = line.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !right_to_left_letter(line[end])) ++end;
        qsizetype first = start, last = end;
        while (first < end && !left_to_right_piece(line[first])) ++first;
        while (last > first && !left_to_right_piece(line[last - 1])) --last;
        if (first < last) {
            while (first > start && joins_stretch(line[first - 1])) --first;
            while (last < end && joins_stretch(line[last])) ++last;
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
