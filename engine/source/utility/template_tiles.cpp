// The fast path of a template poll. One matchTemplate call spends most of its time on
// transforms it repeats at every poll (the template's) and on double-precision integral
// images; here the template's spectrum is kept per capture size, the window sums are exact
// integers, and the tiles are cut so that they spread over the pool without growing the
// transform work much.
#include "source/utility/template_tiles.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <cstring>
#include <limits>
#include <map>

#include <opencv2/imgproc.hpp>

#include "source/utility/band_pool.hpp"

// AVX2 copies chosen at run time need ifunc (ELF). On Windows there is none, and GCC does not
// realign the stack there for AVX spills: the plain build only.
#if defined(__ELF__)
#define QV_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_AVX2_CLONES
#endif

namespace source::utility::template_::pipeline {
namespace tiles {

std::shared_ptr<match_plans> make_match_plans() { return std::make_shared<match_plans>(); }

namespace {

// --- mask and grey in one pass --------------------------------------------------------

// With no bound on hue the HSV mask keeps a pixel when V = max(b, g, r) >= v and S >= s; S is
// a function of V and max - min that grows with max - min, so it is a least max - min per V.
// Read from OpenCV's own conversion, so the mask is the library's to the last value.
struct saturation_table {
    std::array<int, 256> least_spread{};  // 256: no spread is enough
};

const saturation_table* make_saturation_table(int s) {
    cv::Mat probe(256, 256, CV_8UC3);
    for (int v = 0; v < 256; ++v) {
        for (int d = 0; d < 256; ++d) {
            const int low = d <= v ? v - d : v;
            probe.at<cv::Vec3b>(v, d) = cv::Vec3b(static_cast<uchar>(v), static_cast<uchar>(low), static_cast<uchar>(low));
        }
    }
    cv::Mat hsv;
    cv::cvtColor(probe, hsv, cv::COLOR_BGR2HSV);
    auto table = std::make_unique<saturation_table>();
    for (int v = 0; v < 256; ++v) {
        int least = 256;
        for (int d = 0; d <= v; ++d) {
            const cv::Vec3b p = hsv.at<cv::Vec3b>(v, d);
            if (p[2] != v) return nullptr;  // not the conversion this table assumes
            const bool keeps = p[1] >= s;
            if (keeps && least == 256) least = d;
            if (!keeps && least != 256) return nullptr;  // not monotone: leave it to OpenCV
        }
        table->least_spread[static_cast<std::size_t>(v)] = least;
    }
    return table.release();
}

// One table per saturation bound, made at first use and kept for the run. nullptr where the
// conversion does not have the assumed shape.
const saturation_table* saturation_table_for(int s) {
    static std::mutex mutex;
    static std::array<std::atomic<const saturation_table*>, 256> tables{};
    static std::array<bool, 256> made{};
    const auto index = static_cast<std::size_t>(std::clamp(s, 0, 255));
    if (const auto* t = tables[index].load(std::memory_order_acquire)) return t;
    std::lock_guard lock(mutex);
    if (!made[index]) {
        tables[index].store(make_saturation_table(static_cast<int>(index)), std::memory_order_release);
        made[index] = true;
    }
    return tables[index].load(std::memory_order_acquire);
}

// OpenCV's fixed-point BGR to grey: 0.114 B + 0.587 G + 0.299 R in 15-bit fractions, rounded.
constexpr int B2Y = 3735;
constexpr int G2Y = 19235;
constexpr int R2Y = 9798;
constexpr int GREY_SHIFT = 15;

inline int grey_of(int b, int g, int r) { return (b * B2Y + g * G2Y + r * R2Y + (1 << (GREY_SHIFT - 1))) >> GREY_SHIFT; }

// The formula above checked once against the library's conversion, on every level of each
// channel alone and on random colours; where it differs the library's conversion is used.
bool grey_formula_holds() {
    static const bool holds = [] {
        cv::Mat probe(1, 768 + 65536, CV_8UC3);
        cv::RNG rng(7);
        for (int i = 0; i < probe.cols; ++i) {
            cv::Vec3b& p = probe.at<cv::Vec3b>(0, i);
            if (i < 768) {
                p = cv::Vec3b(0, 0, 0);
                p[i / 256] = static_cast<uchar>(i % 256);
            } else {
                p = cv::Vec3b(static_cast<uchar>(rng.uniform(0, 256)), static_cast<uchar>(rng.uniform(0, 256)),
                              static_cast<uchar>(rng.uniform(0, 256)));
            }
        }
        cv::Mat grey;
        cv::cvtColor(probe, grey, cv::COLOR_BGR2GRAY);
        for (int i = 0; i < probe.cols; ++i) {
            const cv::Vec3b p = probe.at<cv::Vec3b>(0, i);
            if (grey.at<uchar>(0, i) != grey_of(p[0], p[1], p[2])) return false;
        }
        return true;
    }();
    return holds;
}

// The keep test as arithmetic, where it gives the table's answer for every V the value bound
// lets through: 510 (max - min) >= (2 s - 1) max, that is S = 255 (max - min) / max rounded.
// It lets the row loop run in vector registers.
bool spread_rule_holds(const saturation_table& table, int s, int v_low) {
    for (int v = std::max(v_low, 0); v < 256; ++v) {
        int least = 0;
        while (least <= v && 510 * least < (2 * s - 1) * v) ++least;
        if (least > v) least = 256;
        if (least != table.least_spread[static_cast<std::size_t>(v)]) return false;
    }
    return true;
}

// spread_rule_holds, worked out once per bound.
bool spread_rule_holds_for(const saturation_table& table, int s, int v_low) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, bool> known;
    std::lock_guard lock(mutex);
    const auto key = std::pair(s, v_low);
    if (const auto it = known.find(key); it != known.end()) return it->second;
    return known[key] = spread_rule_holds(table, s, v_low);
}

// One row of BGRA pixels by the arithmetic rule; built for AVX2 too, chosen at run time.
// (The vector kernels spell out max, min and the grey formula: a function compiled with other
// options is not inlined into them, and a call keeps the loop scalar.)
QV_AVX2_CLONES __attribute__((optimize("O3"))) void mask_bgra_row(const uchar* __restrict in, uchar* __restrict out,
                                                                  int n, int v_low, int s2) {
    for (int x = 0; x < n; ++x) {
        std::uint32_t p;
        __builtin_memcpy(&p, in + static_cast<std::size_t>(x) * 4, 4);
        const int b = static_cast<int>(p & 255), g = static_cast<int>((p >> 8) & 255), r = static_cast<int>((p >> 16) & 255);
        const int bg_high = b > g ? b : g, bg_low = b < g ? b : g;
        const int high = bg_high > r ? bg_high : r;
        const int low = bg_low < r ? bg_low : r;
        const int keep = static_cast<int>(high >= v_low) & static_cast<int>(510 * (high - low) >= s2 * high);
        const int level = (b * B2Y + g * G2Y + r * R2Y + (1 << (GREY_SHIFT - 1))) >> GREY_SHIFT;
        out[x] = static_cast<uchar>(level & -keep);
    }
}

// Any row by the table.
template <int Channels>
void mask_row(const uchar* in, uchar* out, int n, int v_low, const int* least) {
    for (int x = 0; x < n; ++x, in += Channels) {
        const int b = in[0], g = in[1], r = in[2];
        const int high = std::max(b, std::max(g, r));
        const int low = std::min(b, std::min(g, r));
        const int keep = static_cast<int>(high >= v_low) & static_cast<int>(high - low >= least[high]);
        out[x] = static_cast<uchar>(grey_of(b, g, r) & -keep);
    }
}

// --- tiles ------------------------------------------------------------------------------

// Below this much transform work (about a millisecond) a match runs on the calling thread:
// handing it out costs about what the pool would gain.
constexpr double SERIAL_BELOW = 1.2e6;
constexpr int MAX_SPLITS = 24;
constexpr std::size_t PLANS_KEPT = 4;

double transform_cost(int width, int height) {
    const double area = static_cast<double>(width) * height;
    return area * std::log2(area + 1);
}

struct layout {
    cv::Size dft;
    cv::Size block;
    int nx = 1;
    int ny = 1;
    double tile_cost = 0;
};

// Block sizes to try along one axis: the whole, halves, thirds... each widened to its
// transform size.
std::vector<std::pair<int, int>> axis_options(int outputs, int templ) {
    std::vector<std::pair<int, int>> out;  // transform size, outputs per tile
    for (int k = 1; k <= std::min(MAX_SPLITS, outputs); ++k) {
        const int want = (outputs + k - 1) / k;
        const int size = std::max(cv::getOptimalDFTSize(want + templ - 1), 2);
        const int block = std::min(size - templ + 1, outputs);
        if (std::none_of(out.begin(), out.end(), [&](const auto& o) { return o.first == size; })) {
            out.emplace_back(size, block);
        }
    }
    return out;
}

// The cut with the least estimated time on threads, counting the transform work it adds at
// half its weight so a few percent of time do not cost twice the work.
layout choose_layout(const cv::Size& corr, const cv::Size& templ, int threads) {
    layout best;
    double best_cost = std::numeric_limits<double>::infinity();
    for (const auto& [w, bw] : axis_options(corr.width, templ.width)) {
        for (const auto& [h, bh] : axis_options(corr.height, templ.height)) {
            const int nx = (corr.width + bw - 1) / bw;
            const int ny = (corr.height + bh - 1) / bh;
            const int tiles = nx * ny;
            const double tile = transform_cost(w, h);
            const double rounds = static_cast<double>((tiles + threads - 1) / threads);
            const double cost = rounds * tile + 0.5 * tiles * tile / threads;
            if (cost < best_cost) {
                best_cost = cost;
                best = layout{{w, h}, {bw, bh}, nx, ny, tile};
            }
        }
    }
    return best;
}

}  // namespace

struct match_plan {
    cv::Size capture;
    cv::Size templ;
    const uchar* templ_pixels = nullptr;  // which grey image the spectrum is of
    cv::Size corr;
    layout cut;
    bool parallel = false;
    cv::Mat spectrum;  // the template's DFT at cut.dft, CCS packed
    double mean = 0;
    double norm = 0;  // as matchTemplate scales it
    double inv_area = 0;
};

namespace {

std::shared_ptr<const match_plan> make_plan(const cv::Mat& grey_template, const cv::Size& capture) {
    auto plan = std::make_shared<match_plan>();
    plan->capture = capture;
    plan->templ = grey_template.size();
    plan->templ_pixels = grey_template.data;
    plan->corr = cv::Size(capture.width - grey_template.cols + 1, capture.height - grey_template.rows + 1);

    const layout serial = choose_layout(plan->corr, plan->templ, 1);
    const double serial_work = serial.tile_cost * serial.nx * serial.ny;
    const int threads = band_pool::instance().width();
    plan->parallel = threads > 1 && serial_work >= SERIAL_BELOW;
    plan->cut = plan->parallel ? choose_layout(plan->corr, plan->templ, threads) : serial;

    plan->spectrum = cv::Mat::zeros(plan->cut.dft, CV_32F);
    grey_template.convertTo(plan->spectrum(cv::Rect(cv::Point(0, 0), plan->templ)), CV_32F);
    cv::dft(plan->spectrum, plan->spectrum, 0, plan->templ.height);

    // The normalisation terms exactly as matchTemplate derives them.
    cv::Scalar mean, sdv;
    cv::meanStdDev(grey_template, mean, sdv);
    plan->inv_area = 1. / (static_cast<double>(grey_template.rows) * grey_template.cols);
    plan->mean = mean[0];
    plan->norm = std::sqrt(sdv[0] * sdv[0]) / std::sqrt(plan->inv_area);
    return plan;
}

struct tile_best {
    float score = -std::numeric_limits<float>::infinity();
    cv::Point location{-1, -1};
};

// Moves the column sums one row down: the row gone leaves, the row come enters.
QV_AVX2_CLONES __attribute__((optimize("O3"))) void slide_columns(const uchar* gone, const uchar* come,
                                                                  std::int32_t* cs, std::int32_t* cq, int n) {
    for (int c = 0; c < n; ++c) {
        const int in = come[c], out = gone[c];
        cs[c] += in - out;
        cq[c] += in * in - out * out;
    }
}

// matchTemplate's TM_CCOEFF_NORMED step for one channel, term by term.
inline float normed_score(double num, double diff2, double window_sum2, double norm) {
    const double scale = diff2 <= std::min(0.5, 10 * FLT_EPSILON * window_sum2) ? 0. : std::sqrt(diff2) * norm;
    const double size = std::fabs(num);
    if (size < scale) return static_cast<float>(num / scale);
    if (size < scale * 1.125) return num > 0 ? 1.f : -1.f;
    return 0.f;
}

// The window terms of position j of a score row: corr the raw correlation, ps and pq the
// prefix sums of the column sums and squares along the row.
struct window_terms {
    double num;
    double diff2;
    double window_sum2;
};

inline window_terms terms_at(const float* corr, const double* ps, const double* pq, int tw, int j, double inv_area,
                             double mean) {
    const double t = ps[j + tw] - ps[j];
    const double window_sum2 = pq[j + tw] - pq[j];
    double num = corr[j];
    const double window_mean2 = t * t * inv_area;
    num -= t * mean;
    return {num, std::max(window_sum2 - window_mean2, 0.), window_sum2};
}

// Over a whole row in vector registers: slack > 0 where a position may score above a floor
// f > 0, that is where num > 0 and num^2 >= f^2 diff2 norm^2 (floor2, with a margin below the
// floor so no position the exact score ranks above it is passed over).
// slack > 0 exactly where num > 0 and num^2 > floor2 diff2. No trapping maths: the selects
// below may then run as blends (the values are the same).
QV_AVX2_CLONES __attribute__((optimize("O3", "no-trapping-math"))) void slack_of_row(
    const float* __restrict corr, const double* __restrict ps, const double* __restrict pq, int tw, int n,
    double inv_area, double mean, double floor2, double* __restrict slack) {
    for (int j = 0; j < n; ++j) {
        const double t = ps[j + tw] - ps[j];
        const double window_sum2 = pq[j + tw] - pq[j];
        const double num = static_cast<double>(corr[j]) - t * mean;
        const double spread = window_sum2 - t * t * inv_area;
        const double diff2 = spread > 0. ? spread : 0.;
        const double positive = num > 0. ? num : 0.;
        slack[j] = positive * positive - floor2 * diff2;
    }
}

// The best score of one row above floor and its first column; column -1 when none is above it.
std::pair<float, int> best_in_row(const float* corr, const double* ps, const double* pq, int tw, int n,
                                  const match_plan& plan, float floor, std::vector<double>& slack) {
    float best = floor;
    int column = -1;
    const auto score_at = [&](int j) {
        const window_terms w = terms_at(corr, ps, pq, tw, j, plan.inv_area, plan.mean);
        const float score = normed_score(w.num, w.diff2, w.window_sum2, plan.norm);
        if (score > best) {
            best = score;
            column = j;
        }
    };
    if (!(floor > 0)) {
        for (int j = 0; j < n; ++j) score_at(j);
        return {best, column};
    }
    if (slack.size() < static_cast<std::size_t>(n)) slack.resize(static_cast<std::size_t>(n));
    const double floor2 = static_cast<double>(floor) * floor * plan.norm * plan.norm * (1 - 1e-6);
    slack_of_row(corr, ps, pq, tw, n, plan.inv_area, plan.mean, floor2, slack.data());
    for (int j = 0; j < n; ++j) {
        if (slack[static_cast<std::size_t>(j)] > 0) score_at(j);
    }
    return {best, column};
}

// Correlation of one tile through the kept spectrum, then matchTemplate's normalisation on
// exact window sums, keeping the tile's first maximum.
tile_best match_tile(const match_plan& plan, const cv::Mat& grey, int tile) {
    const int tw = plan.templ.width, th = plan.templ.height;
    const int x0 = (tile % plan.cut.nx) * plan.cut.block.width;
    const int y0 = (tile / plan.cut.nx) * plan.cut.block.height;
    const cv::Size outputs(std::min(plan.cut.block.width, plan.corr.width - x0),
                           std::min(plan.cut.block.height, plan.corr.height - y0));
    const cv::Size inputs(outputs.width + tw - 1, outputs.height + th - 1);
    const cv::Size& dft = plan.cut.dft;

    thread_local cv::Mat buffer;
    buffer.create(dft, CV_32F);
    if (inputs.width < dft.width) buffer(cv::Rect(inputs.width, 0, dft.width - inputs.width, inputs.height)).setTo(0);
    if (inputs.height < dft.height) buffer.rowRange(inputs.height, dft.height).setTo(0);
    cv::Mat corner = buffer(cv::Rect(cv::Point(0, 0), inputs));
    grey(cv::Rect(cv::Point(x0, y0), inputs)).convertTo(corner, CV_32F);
    cv::dft(buffer, buffer, 0, inputs.height);
    cv::mulSpectrums(buffer, plan.spectrum, buffer, 0, true);
    cv::dft(buffer, buffer, cv::DFT_INVERSE | cv::DFT_SCALE, outputs.height);

    thread_local std::vector<std::int32_t> column_sum;
    thread_local std::vector<std::int32_t> column_squares;
    column_sum.assign(static_cast<std::size_t>(inputs.width), 0);
    column_squares.assign(static_cast<std::size_t>(inputs.width), 0);
    std::int32_t* cs = column_sum.data();
    std::int32_t* cq = column_squares.data();
    for (int r = 0; r < th; ++r) {
        const uchar* row = grey.ptr<uchar>(y0 + r) + x0;
        for (int c = 0; c < inputs.width; ++c) {
            cs[c] += row[c];
            cq[c] += row[c] * row[c];
        }
    }

    // Prefix sums of the column sums along the row, in doubles: integers far below 2^53, so
    // exact, and the window terms below run in vector registers.
    thread_local std::vector<double> prefix_sum;
    thread_local std::vector<double> prefix_squares;
    thread_local std::vector<double> slack;
    prefix_sum.resize(static_cast<std::size_t>(inputs.width) + 1);
    prefix_squares.resize(static_cast<std::size_t>(inputs.width) + 1);
    tile_best best;
    for (int i = 0; i < outputs.height; ++i) {
        if (i > 0) {
            slide_columns(grey.ptr<uchar>(y0 + i - 1) + x0, grey.ptr<uchar>(y0 + i + th - 1) + x0, cs, cq,
                          inputs.width);
        }
        double* ps = prefix_sum.data();
        double* pq = prefix_squares.data();
        ps[0] = 0;
        pq[0] = 0;
        for (int c = 0; c < inputs.width; ++c) {
            ps[c + 1] = ps[c] + cs[c];
            pq[c + 1] = pq[c] + cq[c];
        }
        const auto [row_best, column] = best_in_row(buffer.ptr<float>(i), ps, pq, tw, outputs.width, plan, best.score, slack);
        if (column >= 0) {
            best.score = row_best;
            best.location = {x0 + column, y0 + i};
        }
    }
    return best;
}

match_result run_tiles(const match_plan& plan, const cv::Mat& grey) {
    const int tiles = plan.cut.nx * plan.cut.ny;
    std::vector<tile_best> results(static_cast<std::size_t>(tiles));
    if (plan.parallel && tiles > 1) {
        std::vector<std::function<void()>> jobs;
        jobs.reserve(results.size());
        for (int i = 0; i < tiles; ++i) {
            jobs.emplace_back([&, i] { results[static_cast<std::size_t>(i)] = match_tile(plan, grey, i); });
        }
        band_pool::instance().run_all(jobs);
    } else {
        for (int i = 0; i < tiles; ++i) results[static_cast<std::size_t>(i)] = match_tile(plan, grey, i);
    }
    // The first maximum in row-major order over the whole score image, as minMaxLoc gives it.
    tile_best best = results.front();
    for (const auto& r : results) {
        if (r.score > best.score ||
            (r.score == best.score && std::pair(r.location.y, r.location.x) < std::pair(best.location.y, best.location.x))) {
            best = r;
        }
    }
    return {static_cast<double>(best.score), best.location};
}

// Masks rows [first, end) of the capture into the same rows of grey.
void mask_part(const cv::Mat& capture, hsv_bound lower, cv::Mat& grey, int first, int end) {
    const cv::Mat in = capture.rowRange(first, end);
    cv::Mat out = grey.rowRange(first, end);
    if (!fused_masked_grey(in, lower, out)) masked_grey(in, lower).copyTo(out);
}

}  // namespace

bool uses_pool(const match_plan& plan) { return plan.parallel && plan.cut.nx * plan.cut.ny > 1; }

std::shared_ptr<const match_plan> match_plans::get(const cv::Mat& grey_template, const cv::Size& capture) {
    std::lock_guard lock(mutex);
    for (const auto& p : made) {
        if (p->capture == capture && p->templ == grey_template.size() && p->templ_pixels == grey_template.data) return p;
    }
    auto plan = make_plan(grey_template, capture);
    if (made.size() >= PLANS_KEPT) made.erase(made.begin());
    made.push_back(plan);
    return plan;
}

bool fused_masked_grey(const cv::Mat& image, hsv_bound lower, cv::Mat& grey) {
    if (lower.h > 0 || lower.s < 0 || lower.s > 255 || lower.v < 0 || lower.v > 255) return false;
    if (image.depth() != CV_8U || (image.channels() != 3 && image.channels() != 4)) return false;
    if (!grey_formula_holds()) return false;
    const saturation_table* table = saturation_table_for(lower.s);
    if (table == nullptr) return false;
    grey.create(image.size(), CV_8UC1);
    const bool arithmetic = image.channels() == 4 && spread_rule_holds_for(*table, lower.s, lower.v);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* in = image.ptr<uchar>(y);
        uchar* out = grey.ptr<uchar>(y);
        if (arithmetic) {
            mask_bgra_row(in, out, image.cols, lower.v, 2 * lower.s - 1);
        } else if (image.channels() == 4) {
            mask_row<4>(in, out, image.cols, lower.v, table->least_spread.data());
        } else {
            mask_row<3>(in, out, image.cols, lower.v, table->least_spread.data());
        }
    }
    return true;
}

namespace {

std::shared_ptr<const match_plan> plan_for(const masked_template& templ, const cv::Size& capture) {
    if (templ.plans) return templ.plans->get(templ.grey, capture);
    match_plans once;  // a template without its store (moved from): plan for this call only
    return once.get(templ.grey, capture);
}

}  // namespace

match_result tiled_match_colour(const cv::Mat& capture, hsv_bound lower, const masked_template& templ) {
    const auto plan = plan_for(templ, capture.size());
    // Kept per calling thread and size: a wait polls one region again and again.
    thread_local cv::Mat grey_buffer;
    grey_buffer.create(capture.size(), CV_8UC1);
    cv::Mat& grey = grey_buffer;
    if (plan->parallel) {
        const int parts = std::min(band_pool::instance().width(), capture.rows);
        std::vector<std::function<void()>> jobs;
        jobs.reserve(static_cast<std::size_t>(parts));
        for (int i = 0; i < parts; ++i) {
            const int first = static_cast<int>(static_cast<long long>(capture.rows) * i / parts);
            const int end = static_cast<int>(static_cast<long long>(capture.rows) * (i + 1) / parts);
            jobs.emplace_back([&, first, end] { mask_part(capture, lower, grey, first, end); });
        }
        band_pool::instance().run_all(jobs);
    } else {
        mask_part(capture, lower, grey, 0, capture.rows);
    }
    return run_tiles(*plan, grey);
}

match_result tiled_match_grey(const cv::Mat& grey_capture, const masked_template& templ) {
    const auto plan = plan_for(templ, grey_capture.size());
    return run_tiles(*plan, grey_capture);
}

}  // namespace tiles
}  // namespace source::utility::template_::pipeline
