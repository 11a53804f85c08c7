// Draws the launcher's own icon and writes it as "torvanekbot.png" (256 px) and a multi-size
// "torvanekbot.ico" into the folder given as the one argument. The committed files are its output.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The chamfered outline of the launcher's frame, as a badge.
QPainterPath badge(double size, double inset) {
    const double c = size * 0.22;
    const double a = inset, b = size - inset;
    QPainterPath path;
    path.moveTo(a + c, a);
    path.lineTo(b - c, a);
    path.lineTo(b, a + c);
    path.lineTo(b, b - c);
    path.lineTo(b - c, b);
    path.lineTo(a + c, b);
    path.lineTo(a, b - c);
    path.lineTo(a, a + c);
    path.closeSubpath();
    return path;
}

QImage draw(int px) {
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(px / 256.0, px / 256.0);
    const double edge = px <= 24 ? 14.0 : 10.0;

    QLinearGradient fill(0, 0, 0, 256);
    fill.setColorAt(0.0, QColor("#0B4A6E"));
    fill.setColorAt(1.0, QColor("#021526"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#1591D6"));
    p.drawPath(badge(256, 4));
    p.setBrush(fill);
    p.drawPath(badge(256, 4 + edge));

    // The monogram: a T whose stem ends in a blade's point.
    QPainterPath t;
    t.moveTo(58, 62);
    t.lineTo(198, 62);
    t.lineTo(198, 100);
    t.lineTo(148, 100);
    t.lineTo(148, 178);
    t.lineTo(128, 210);
    t.lineTo(108, 178);
    t.lineTo(108, 100);
    t.lineTo(58, 100);
    t.closeSubpath();
    QLinearGradient ink(0, 62, 0, 210);
    ink.setColorAt(0.0, QColor("#FFFFFF"));
    ink.setColorAt(1.0, QColor("#5DC9F1"));
    p.setBrush(ink);
    p.drawPath(t);

    // A crystal beside the stem, left out where it would be a smudge.
    if (px >= 32) {
        QPainterPath gem;
        gem.moveTo(178, 122);
        gem.lineTo(196, 146);
        gem.lineTo(178, 170);
        gem.lineTo(160, 146);
        gem.closeSubpath();
        p.setBrush(QColor("#1591D6"));
        p.drawPath(gem);
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

void put16(QByteArray& out, unsigned v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

QByteArray png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 32-bit bottom-up DIB with its AND mask: what every ICO reader takes below 256 px.
QByteArray dib_of(const QImage& image) {
    const int n = image.width();
    QByteArray out;
    put32(out, 40);
    put32(out, std::uint32_t(n));
    put32(out, std::uint32_t(n * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    const int mask_row = ((n + 31) / 32) * 4;
    put32(out, std::uint32_t(n * n * 4 + mask_row * n));
    for (int i = 0; i < 4; ++i) put32(out, 0);
    for (int y = n - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < n; ++x) put32(out, line[x]);  // BGRA in memory
    }
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(mask_row, '\0');
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < n; ++x)
            if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!draw(256).save(folder + "/torvanekbot.png", "PNG")) return 1;

    // Largest first: a reader that takes the first entry gets the sharpest one.
    const std::vector<int> sizes{256, 64, 48, 32, 24, 16};
    std::vector<QByteArray> entries;
    for (const int s : sizes) entries.push_back(s == 256 ? png_of(draw(s)) : dib_of(draw(s)));
    QByteArray ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, unsigned(sizes.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ico.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        ico.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        ico.append(char(0));
        ico.append(char(0));
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, std::uint32_t(entries[i].size()));
        put32(ico, offset);
        offset += std::uint32_t(entries[i].size());
    }
    for (const auto& e : entries) ico.append(e);
    QFile file(folder + "/torvanekbot.ico");
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) return 1;
    return 0;
}
