#include "constants/fonts_and_sizes.hpp"

#include <QFont>
#include <QString>
#include <QStringList>

#include "common/numbers.hpp"

namespace launcher {

QFont to_qfont(const font_spec& font) {
    QFont f(QString::fromUtf8(font.family.data(), static_cast<qsizetype>(font.family.size())));
    f.setPointSize(font.size);
    if (font.family.ends_with("Semibold")) f.setWeight(QFont::DemiBold);
    return f;
}

void install_font_substitutes() {
    QFont::insertSubstitutions("Segoe UI", {"Noto Sans", "Noto Sans Arabic", "DejaVu Sans"});
    QFont::insertSubstitutions("Segoe UI Semibold", {"Segoe UI", "Noto Sans", "Noto Sans Arabic", "DejaVu Sans"});
    // A monospace without Arabic first, so Arabic letters fall back to a font made for them:
    // DejaVu Sans Mono draws Arabic at a fixed advance, letter-spaced. It stays the last resort.
    QFont::insertSubstitutions("Consolas",
                               {"Noto Mono", "Nimbus Mono PS", "Liberation Mono", "Noto Sans Arabic", "DejaVu Sans Mono"});
}

namespace {

int scaled(int traced) { return static_cast<int>(common::round_half_even_int(traced * ARK_WINBTN_SCALE)); }

}  // namespace

const std::array<int_point, 5>& ARK_WINBTN_POINTS() {
    static const std::array<int_point, 5> points = [] {
        constexpr std::array<int_point, 5> traced{{{8, 0}, {37, 0}, {46, 19}, {23, 45}, {0, 19}}};
        std::array<int_point, 5> out{};
        for (std::size_t i = 0; i < traced.size(); ++i) out[i] = {scaled(traced[i].first), scaled(traced[i].second)};
        return out;
    }();
    return points;
}

int_point ARK_WINBTN_SIZE() { return {scaled(47), scaled(46)}; }

}  // namespace launcher
