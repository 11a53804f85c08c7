/*
 * Both loaders decode a file to straight RGBA, scale it, and paste it through a hard-edged mask
 * onto a canvas filled with the background colour. The paste blends alpha too, so a transparent
 * pixel inside the mask stays transparent instead of showing the background. Qt reports an
 * unreadable file by a false return, which becomes an exception here before any size is used.
 */
#include "rendering/pictures.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/paths.hpp"
#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"
#include "utilities/path_text.hpp"

namespace launcher {
namespace {

QImage read_picture(const std::filesystem::path& path) {
    QImage picture;
    if (!picture.load(qt_text(path)))
        throw std::runtime_error("cannot read the picture " + common::path_to_utf8(path));
    return picture.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace

QImage _load_rounded_image(const std::filesystem::path& path, int target_w, int radius, std::string_view bg_hex) {
    const QImage picture = read_picture(path);
    // A 400 x 300 picture at target_w 200 has ratio 0.5 and becomes 150 high.
    const double ratio = static_cast<double>(target_w) / picture.width();
    // A very wide picture would truncate to no row at all.
    const int height = std::max(1, static_cast<int>(picture.height() * ratio));
    const QImage resized = imaging::resize_lanczos(picture, target_w, height);
    QImage mask = imaging::grey_mask(target_w, height);
    imaging::fill_rounded_box(mask, 0, 0, target_w, height, radius);
    QImage out = imaging::rgba_image(target_w, height, parse_colour(bg_hex));
    imaging::paste_through(out, resized, mask);
    return out;
}

QImage _load_circular_image(const std::filesystem::path& path, int target_size, std::string_view bg_hex) {
    const QImage picture = read_picture(path);
    const int side = std::min(picture.width(), picture.height());
    // A 300 x 200 picture gives side 200, left 50 and top 0; an odd remainder leaves the extra
    // pixel on the right or bottom.
    const int left = (picture.width() - side) / 2, top = (picture.height() - side) / 2;
    const QImage square = imaging::crop(picture, left, top, left + side, top + side);
    // The mask has no antialiasing, so the smooth rim comes from the final reduction, which
    // averages hard-edged pixels into shades between picture and background.
    const int big = target_size * 4;
    const QImage resized = imaging::resize_lanczos(square, big, big);
    QImage mask = imaging::grey_mask(big, big);
    imaging::fill_ellipse_box(mask, 0, 0, big, big);
    QImage out = imaging::rgba_image(big, big, parse_colour(bg_hex));
    imaging::paste_through(out, resized, mask);
    return imaging::resize_lanczos(out, target_size, target_size);
}

}  // namespace launcher
