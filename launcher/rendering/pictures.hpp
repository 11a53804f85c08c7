#pragma once
// Pictures from disk: a thumbnail with rounded corners and a round avatar, both lying on a
// background colour. Their callers test the image library and the file first; a missing or
// undecodable file throws std::runtime_error naming the path.
#include <filesystem>
#include <string_view>

#include <QImage>

namespace launcher {

// target_w wide, the picture's proportion high (at least 1 px); corners of `radius` cut to
// bg_hex, the right and bottom ones a pixel further out.
QImage _load_rounded_image(const std::filesystem::path& path, int target_w, int radius, std::string_view bg_hex);
// The centred square of the picture inside a circle on bg_hex, composed at 4 times the size.
QImage _load_circular_image(const std::filesystem::path& path, int target_size, std::string_view bg_hex);

}  // namespace launcher
