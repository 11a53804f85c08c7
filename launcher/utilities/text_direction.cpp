#include "utilities/text_direction.hpp"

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

}  // namespace launcher
