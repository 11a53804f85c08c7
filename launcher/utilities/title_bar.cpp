#include "utilities/title_bar.hpp"

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "common/json_store.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "platform/window_style.hpp"
#include "utilities/path_text.hpp"

namespace launcher {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(std::string("not a hexadecimal digit: ") + c);
}

int channel(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 16 + hex_digit(c);
    return value;
}

std::optional<std::filesystem::path> blank_icon_path;

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An icon file of fully transparent 32-bit images with alpha, one per size.
std::string transparent_icon(std::initializer_list<unsigned> sizes) {
    std::string header, images;
    put16(header, 0);
    put16(header, 1);  // icon
    put16(header, static_cast<unsigned>(sizes.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
    for (unsigned side : sizes) {
        const unsigned mask_row = ((side + 31) / 32) * 4;
        const unsigned bytes = 40 + side * side * 4 + mask_row * side;
        header += static_cast<char>(side);
        header += static_cast<char>(side);
        header += '\0';  // no palette
        header += '\0';
        put16(header, 1);   // planes
        put16(header, 32);  // bits per pixel
        put32(header, bytes);
        put32(header, offset);
        offset += bytes;
        put32(images, 40);
        put32(images, side);
        put32(images, side * 2);  // colour rows and mask rows
        put16(images, 1);
        put16(images, 32);
        for (int i = 0; i < 6; ++i) put32(images, 0);
        images.append(side * side * 4, '\0');               // every pixel (0, 0, 0, 0)
        images.append(mask_row * side, static_cast<char>(0xFF));  // and masked out
    }
    return header + images;
}

}  // namespace

std::uint32_t _hex_to_colorref(std::string_view hex_color) {
    const auto start = hex_color.find_first_not_of('#');
    const std::string_view h = start == std::string_view::npos ? std::string_view{} : hex_color.substr(start);
    if (h.size() < 5) throw std::invalid_argument("not a colour: " + std::string(hex_color));
    const int red = channel(h.substr(0, 2));
    const int green = channel(h.substr(2, 2));
    const int blue = channel(h.substr(4, 2));
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue) << 16;
}

void enable_dark_titlebar(QWidget* root) {
    const auto native = static_cast<platform::HWND>(root->winId());  // makes the native window exist
    try {
        const platform::HWND hwnd = platform::GetAncestor(native, platform::GA_ROOT);
        const platform::DWORD dark = 1;
        platform::DwmSetWindowAttribute(hwnd, 20, &dark, sizeof dark);
        platform::DwmSetWindowAttribute(hwnd, 19, &dark, sizeof dark);
        const platform::DWORD caption = _hex_to_colorref(palette().BG_APP);
        platform::DwmSetWindowAttribute(hwnd, DWMWA_CAPTION_COLOR, &caption, sizeof caption);
        const platform::DWORD text = _hex_to_colorref(palette().TEXT_PRIMARY);
        platform::DwmSetWindowAttribute(hwnd, DWMWA_TEXT_COLOR, &text, sizeof text);
        platform::SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_FLAGS);
    } catch (...) {
        // cosmetic only
    }
}

std::filesystem::path _get_blank_icon_path() {
    if (blank_icon_path) return *blank_icon_path;
    const auto path = layout().CARD_MIRROR_FILE.parent_path() / "torvanekbot_blank_titlebar_icon.ico";
    common::write_text_atomically(path, transparent_icon({16, 32}));
    blank_icon_path = path;
    return path;
}

void hide_titlebar_icon(QWidget* root) {
    root->winId();
    try {
        // The toolkit's window icon is the title bar's icon on every desktop it runs on.
        QIcon blank(qt_text(_get_blank_icon_path()));
        QPixmap small(16, 16);
        small.fill(Qt::transparent);
        blank.addPixmap(small);
        root->setWindowIcon(blank);
    } catch (...) {
        // cosmetic only
    }
}

}  // namespace launcher
