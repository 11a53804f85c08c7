/*
 * Supplies the pixel operations that the frame, corner and pill renderers are built from, on 8-bit
 * grey masks and on RGBA images with straight alpha. Masks are drawn and filtered by OpenCV
 * through wrap and wrap_const, which view Qt's buffers without copying; pasting, compositing,
 * resizing and averaging are loops over scan lines. The shape-drawing functions, paste_through and
 * composite_over change their first argument in place, while the others that take an image return
 * a new one. Two flags, set through the testing namespace, simulate a missing library and a
 * failing blur.
 */
#include "rendering/imaging.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/numbers.hpp"
#include "startup/startup.hpp"

namespace launcher::imaging {
namespace {

bool library_switched_off = false;
bool blur_must_fail = false;

// The matrix borrows the image's memory, so it must not outlive the image. bits() detaches a
// shared QImage first, which keeps writes out of other copies, and bytesPerLine carries Qt's row
// padding over. Any format but Grayscale8 is taken as four bytes per pixel.
cv::Mat wrap(QImage& image) {
    const int type = image.format() == QImage::Format_Grayscale8 ? CV_8UC1 : CV_8UC4;
    return cv::Mat(image.height(), image.width(), type, image.bits(), static_cast<size_t>(image.bytesPerLine()));
}

// Here constBits avoids the detach and its copy. The cast is there because cv::Mat takes a mutable
// pointer; the result is for reading.
cv::Mat wrap_const(const QImage& image) {
    const int type = image.format() == QImage::Format_Grayscale8 ? CV_8UC1 : CV_8UC4;
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

void require_same_size(const QImage& a, const QImage& b, const char* what) {
    if (a.size() != b.size()) throw std::invalid_argument(std::string(what) + ": images of different sizes");
}

// An image already in this format comes back as a cheap shared copy, which Qt separates on the
// first write.
QImage as_rgba(const QImage& image) {
    return image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
}

// Halves go to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
std::vector<cv::Point> rounded_points(const point_list& points) {
    std::vector<cv::Point> out;
    out.reserve(points.size());
    for (const QPointF& p : points)
        out.emplace_back(static_cast<int>(common::round_half_even_int(p.x())),
                         static_cast<int>(common::round_half_even_int(p.y())));
    return out;
}

// Weighted mean in integers, rounded to nearest by the 127. With x = 200, base = 100 and m = 128
// it is 38427 / 255, so 150; m = 0 returns base and m = 255 returns x exactly.
inline std::uint8_t mix(int x, int base, int m) {
    return static_cast<std::uint8_t>((x * m + base * (255 - m) + 127) / 255);
}

// The Lanczos kernel with three lobes. The first test avoids 0 / 0 at the centre, and from 3
// outward the weight is zero.
double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-12) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Per output index: the first source index and its normalised weights.
struct tap_table {
    std::vector<int> first;
    std::vector<std::vector<float>> weights;
};

// Works out once per axis which source pixels feed each output pixel. When shrinking, the kernel
// is stretched by the scale so that every source pixel contributes; when enlarging it keeps its
// natural width. From 32 to 8 the scale is 4 and the support 12, so output 0 has its centre at 2
// and reads source pixels 0 to 14.
tap_table lanczos_taps(int in_size, int out_size) {
    tap_table table;
    table.first.resize(static_cast<size_t>(out_size));
    table.weights.resize(static_cast<size_t>(out_size));
    const double scale = static_cast<double>(in_size) / out_size;
    const double stretch = std::max(1.0, scale);
    const double support = 3.0 * stretch;
    for (int i = 0; i < out_size; ++i) {
        const double centre = (i + 0.5) * scale;  // in source pixel edges
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int hi = std::min(in_size - 1, static_cast<int>(std::ceil(centre + support)));
        std::vector<double> w;
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            const double v = lanczos3((j + 0.5 - centre) / stretch);
            w.push_back(v);
            sum += v;
        }
        table.first[static_cast<size_t>(i)] = lo;
        auto& out = table.weights[static_cast<size_t>(i)];
        out.reserve(w.size());
        // Dividing by the sum makes the weights add up to 1 even where the range was cut at an
        // edge, so flat areas keep their value and borders do not darken.
        for (double v : w) out.push_back(static_cast<float>(sum != 0.0 ? v / sum : 0.0));
    }
    return table;
}

}  // namespace

bool image_library_available() { return OPTIONAL_FACILITIES_PRESENT && !library_switched_off; }

QImage rgba_image(int width, int height, rgb_colour colour, int alpha) {
    QImage image(width, height, QImage::Format_RGBA8888);
    // Qt returns a null image for an empty size or a failed allocation, so a width or height of 0
    // throws here.
    if (image.isNull()) throw std::runtime_error("cannot create an image of that size");
    image.fill(QColor(colour.r, colour.g, colour.b, alpha));
    return image;
}

QImage transparent_image(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull()) throw std::runtime_error("cannot create an image of that size");
    image.fill(Qt::transparent);
    return image;
}

QImage grey_mask(int width, int height, std::uint8_t value) {
    QImage mask(width, height, QImage::Format_Grayscale8);
    if (mask.isNull()) throw std::runtime_error("cannot create a mask of that size");
    mask.fill(QColor(value, value, value));
    return mask;
}

// Points are rounded to whole pixels first; an empty list leaves the mask as it is.
void fill_polygon(QImage& mask, const point_list& points) {
    if (points.empty()) return;
    cv::Mat m = wrap(mask);
    const std::vector<std::vector<cv::Point>> polygons{rounded_points(points)};
    cv::fillPoly(m, polygons, cv::Scalar(255), cv::LINE_8);
    // The outline itself belongs to the polygon.
    cv::polylines(m, polygons, true, cv::Scalar(255), 1, cv::LINE_8);
}

void draw_closed_line(QImage& mask, const point_list& points) {
    if (points.empty()) return;
    cv::Mat m = wrap(mask);
    const std::vector<std::vector<cv::Point>> polygons{rounded_points(points)};
    cv::polylines(m, polygons, true, cv::Scalar(255), 1, cv::LINE_8);
}

// Both corner points belong to the box. Two crossing bars leave the four corners open and the
// circles fill them. The radius is held between 0 and half the shorter side: a box from 0 to 9
// asked for radius 20 gets 4.
void fill_rounded_box(QImage& mask, int x0, int y0, int x1, int y1, int radius) {
    cv::Mat m = wrap(mask);
    const int r = std::max(0, std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2}));
    const cv::Scalar white(255);
    cv::rectangle(m, cv::Point(x0 + r, y0), cv::Point(x1 - r, y1), white, cv::FILLED, cv::LINE_8);
    cv::rectangle(m, cv::Point(x0, y0 + r), cv::Point(x1, y1 - r), white, cv::FILLED, cv::LINE_8);
    if (r > 0) {
        for (const cv::Point& c : {cv::Point(x0 + r, y0 + r), cv::Point(x1 - r, y0 + r), cv::Point(x0 + r, y1 - r),
                                   cv::Point(x1 - r, y1 - r)})
            cv::circle(m, c, r, white, cv::FILLED, cv::LINE_8);
    }
}

void fill_ellipse_box(QImage& mask, int x0, int y0, int x1, int y1) {
    cv::Mat m = wrap(mask);
    // Centre and half-axes in 1/16 pixel, so an odd box keeps its half pixel.
    constexpr int shift = 4;
    // Times 8 is half the sum in sixteenths: from 0 to 9 the centre is 4.5, stored as 72. The
    // factor depends on shift and has to change with it.
    const cv::Point centre((x0 + x1) * 8, (y0 + y1) * 8);
    const cv::Size axes((x1 - x0) * 8, (y1 - y0) * 8);
    cv::ellipse(m, centre, axes, 0.0, 0.0, 360.0, cv::Scalar(255), cv::FILLED, cv::LINE_8, shift);
}

QImage gaussian_blur(const QImage& image, double radius) {
    if (blur_must_fail) {
        // Cleared before throwing, so one request fails one blur and the next call works.
        blur_must_fail = false;
        throw std::runtime_error("blur failed (test hook)");
    }
    const QImage src = image.format() == QImage::Format_Grayscale8 ? image : as_rgba(image);
    QImage out(src.size(), src.format());
    cv::Mat m = wrap(out);
    // The radius is the standard deviation, and the empty size lets OpenCV derive the kernel from
    // it. Beyond the border the image is mirrored about its edge pixel, so a shape touching the
    // border does not fade there. In RGBA images the four channels are blurred independently.
    cv::GaussianBlur(wrap_const(src), m, cv::Size(0, 0), radius, radius, cv::BORDER_REFLECT_101);
    return out;
}

// Each pixel takes the smallest value of its 3 x 3 neighbourhood, which thins white shapes by one
// pixel. OpenCV's default border does not count as dark, so shapes are not eaten from the image
// edge.
QImage minimum_3x3(const QImage& mask) {
    QImage out = grey_mask(mask.width(), mask.height());
    cv::Mat m = wrap(out);
    cv::erode(wrap_const(mask), m, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    return out;
}

// Expects a grey mask, as the other mask operations do: out is allocated as one channel, and
// OpenCV writes into it as long as size and type match. Otherwise it would allocate a buffer of
// its own and out would stay black.
QImage apply_table(const QImage& mask, const point_table& table) {
    QImage out = grey_mask(mask.width(), mask.height());
    cv::Mat m = wrap(out);
    cv::LUT(wrap_const(mask), cv::Mat(1, 256, CV_8UC1, const_cast<std::uint8_t*>(table.data())), m);
    return out;
}

QImage subtract(const QImage& a, const QImage& b) {
    require_same_size(a, b, "subtract");
    QImage out = grey_mask(a.width(), a.height());
    cv::Mat m = wrap(out);
    // Saturates at 0: 100 - 255 gives 0 and does not wrap around.
    cv::subtract(wrap_const(a), wrap_const(b), m);
    return out;
}

QImage multiply(const QImage& a, const QImage& b) {
    require_same_size(a, b, "multiply");
    QImage out = grey_mask(a.width(), a.height());
    cv::Mat m = wrap(out);
    // The scale treats 255 as one, so a white mask changes nothing and a black one clears: 128 and
    // 128 give 64.
    cv::multiply(wrap_const(a), wrap_const(b), m, 1.0 / 255.0);
    return out;
}

QImage lighter(const QImage& a, const QImage& b) {
    require_same_size(a, b, "lighter");
    QImage out = grey_mask(a.width(), a.height());
    cv::Mat m = wrap(out);
    cv::max(wrap_const(a), wrap_const(b), m);
    return out;
}

// The mask alone decides how much of x is taken; the alpha of x is copied or mixed like a colour
// channel, so pasting a transparent pixel at 255 makes base transparent. Use composite_over where
// the source's own alpha should count. The mask needs one byte per pixel, and base ends up as
// RGBA8888.
void paste_through(QImage& base, const QImage& x, const QImage& mask) {
    require_same_size(base, x, "paste");
    require_same_size(base, mask, "paste");
    base = as_rgba(base);
    const QImage src = as_rgba(x);
    const int width = base.width(), height = base.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = base.scanLine(y);
        const std::uint8_t* in = src.constScanLine(y);
        const std::uint8_t* m = mask.constScanLine(y);
        for (int i = 0; i < width; ++i) {
            const int mv = m[i];
            if (mv == 0) continue;
            std::uint8_t* o = out + 4 * i;
            const std::uint8_t* s = in + 4 * i;
            if (mv == 255) {
                o[0] = s[0], o[1] = s[1], o[2] = s[2], o[3] = s[3];
            } else {
                for (int c = 0; c < 4; ++c) o[c] = mix(s[c], o[c], mv);
            }
        }
    }
}

QImage blend_through(const QImage& under, const QImage& over, const QImage& mask) {
    QImage out = as_rgba(under).copy();
    paste_through(out, over, mask);
    return out;
}

// Source-over for straight alpha: colours are weighted by their share of the result's alpha and
// divided by it again. The division cannot meet zero, as pixels with sa = 0 are skipped. Colour
// 200 at alpha 128 over an opaque 100 gives 150, and an opaque base stays opaque.
void composite_over(QImage& base, const QImage& top) {
    require_same_size(base, top, "composite");
    base = as_rgba(base);
    const QImage src = as_rgba(top);
    const int width = base.width(), height = base.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = base.scanLine(y);
        const std::uint8_t* in = src.constScanLine(y);
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* s = in + 4 * i;
            const int sa = s[3];
            if (sa == 0) continue;
            std::uint8_t* o = out + 4 * i;
            if (sa == 255) {
                o[0] = s[0], o[1] = s[1], o[2] = s[2], o[3] = 255;
                continue;
            }
            const double a_s = sa / 255.0;
            const double a_d = o[3] / 255.0 * (1.0 - a_s);
            const double a = a_s + a_d;
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<std::uint8_t>(std::lround((s[c] * a_s + o[c] * a_d) / a));
            o[3] = static_cast<std::uint8_t>(std::lround(a * 255.0));
        }
    }
}

// Resamples rows first and columns second, which takes far fewer products than one two-dimensional
// kernel. Colours are multiplied by alpha beforehand, so the hidden colour of transparent pixels
// does not bleed into the edges, and divided by it at the end.
QImage resize_lanczos(const QImage& image, int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("resize to an empty size");
    const QImage src = as_rgba(image);
    const int in_w = src.width(), in_h = src.height();
    const tap_table across = lanczos_taps(in_w, width);
    const tap_table down = lanczos_taps(in_h, height);

    // Premultiplied source as floats.
    std::vector<float> pre(static_cast<size_t>(in_w) * in_h * 4);
    for (int y = 0; y < in_h; ++y) {
        const std::uint8_t* row = src.constScanLine(y);
        float* p = pre.data() + static_cast<size_t>(y) * in_w * 4;
        for (int x = 0; x < in_w; ++x) {
            const float a = row[4 * x + 3];
            p[4 * x + 0] = row[4 * x + 0] * a / 255.0f;
            p[4 * x + 1] = row[4 * x + 1] * a / 255.0f;
            p[4 * x + 2] = row[4 * x + 2] * a / 255.0f;
            p[4 * x + 3] = a;
        }
    }
    // Across, then down.
    std::vector<float> mid(static_cast<size_t>(width) * in_h * 4);
    for (int y = 0; y < in_h; ++y) {
        const float* p = pre.data() + static_cast<size_t>(y) * in_w * 4;
        float* q = mid.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const auto& w = across.weights[static_cast<size_t>(x)];
            // The table was cut to the source's range, so first plus the number of weights stays
            // inside the row.
            const float* s = p + 4 * across.first[static_cast<size_t>(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < w.size(); ++k)
                for (int c = 0; c < 4; ++c) acc[c] += w[k] * s[4 * k + c];
            for (int c = 0; c < 4; ++c) q[4 * x + c] = acc[c];
        }
    }
    QImage out(width, height, QImage::Format_RGBA8888);
    std::vector<float> acc(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        // The accumulator is shared by all output rows and has to start each one at zero.
        std::fill(acc.begin(), acc.end(), 0.0f);
        const auto& w = down.weights[static_cast<size_t>(y)];
        const int first = down.first[static_cast<size_t>(y)];
        for (size_t k = 0; k < w.size(); ++k) {
            const float* q = mid.data() + static_cast<size_t>(first + static_cast<int>(k)) * width * 4;
            const float wk = w[k];
            for (int i = 0; i < width * 4; ++i) acc[static_cast<size_t>(i)] += wk * q[i];
        }
        std::uint8_t* row = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const float* a = acc.data() + 4 * x;
            // The kernel's negative lobes can push sums below 0 or above 255 beside sharp edges,
            // hence the clamps here and on the colours.
            const float alpha = std::clamp(a[3], 0.0f, 255.0f);
            std::uint8_t* o = row + 4 * x;
            const long alpha_int = std::lround(alpha);
            // Alpha below one half rounds to nothing and is written as clear zeros, which also
            // keeps the division below away from zero.
            if (alpha_int <= 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<std::uint8_t>(std::clamp(std::lround(a[c] * 255.0f / alpha), 0L, 255L));
            o[3] = static_cast<std::uint8_t>(alpha_int);
        }
    }
    return out;
}

// Averages blocks of factor x factor pixels, with colours weighted by alpha. One opaque red pixel
// among three clear ones gives full red at alpha 64, not a darkened red. Rows and columns that do
// not fill a block are dropped, so a width of 101 halves to 50; factor must be at least 1.
QImage reduce_by_mean(const QImage& image, int factor) {
    const QImage src = as_rgba(image);
    const int w = src.width() / factor, h = src.height() / factor;
    QImage out(w, h, QImage::Format_RGBA8888);
    const int n = factor * factor;
    std::vector<const std::uint8_t*> rows(static_cast<size_t>(factor));
    for (int y = 0; y < h; ++y) {
        for (int dy = 0; dy < factor; ++dy) rows[static_cast<size_t>(dy)] = src.constScanLine(y * factor + dy);
        std::uint8_t* p = out.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            if (factor == 2) {  // the frame's strokes: most blocks are empty
                std::uint64_t top, bottom;
                std::memcpy(&top, rows[0] + 8 * x, 8);
                std::memcpy(&bottom, rows[1] + 8 * x, 8);
                // Eight bytes are two RGBA pixels, and on a little-endian machine the constant
                // selects their alpha bytes, so one test finds a block of four clear pixels.
                // memcpy reads them without requiring alignment.
                if (((top | bottom) & 0xff000000ff000000ULL) == 0) {
                    p[0] = p[1] = p[2] = p[3] = 0;
                    continue;
                }
            }
            // The colour sums reach 255 * 255 per pixel of the block, which fits an int for
            // factors up to 181.
            int alpha = 0, colour[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* s = rows[static_cast<size_t>(dy)] + 4 * x * factor;
                for (int dx = 0; dx < factor; ++dx, s += 4) {
                    const int a = s[3];
                    if (a == 0) continue;
                    alpha += a;
                    colour[0] += s[0] * a, colour[1] += s[1] * a, colour[2] += s[2] * a;
                }
            }
            if (alpha == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            // Half the divisor is added to round to nearest. The colour is divided by the summed
            // alpha, the alpha by the pixel count.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((colour[c] + alpha / 2) / alpha);
            p[3] = static_cast<std::uint8_t>((alpha + n / 2) / n);
        }
    }
    return out;
}

QImage mirror_left_right(const QImage& image) { return image.mirrored(true, false); }
QImage mirror_top_bottom(const QImage& image) { return image.mirrored(false, true); }
QImage rotate_180(const QImage& image) { return image.mirrored(true, true); }

// x1 and y1 are excluded, unlike in the box-filling functions: 2 to 5 is three pixels wide.
QImage crop(const QImage& image, int x0, int y0, int x1, int y1) { return image.copy(x0, y0, x1 - x0, y1 - y0); }

// x and y must lie inside the image. For another format the whole image is converted on each call,
// so convert once before reading many pixels.
rgba pixel_at(const QImage& image, int x, int y) {
    const QImage src = as_rgba(image);
    const std::uint8_t* p = src.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

namespace testing {
// Stores the negation, so the flag's initial false means available; it can hide a library that is
// present but cannot supply an absent one.
void set_image_library_available(bool available) { library_switched_off = !available; }
void fail_next_blur() { blur_must_fail = true; }
}  // namespace testing

}  // namespace launcher::imaging
