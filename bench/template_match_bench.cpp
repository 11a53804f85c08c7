// One template poll at 2560x1440 for every region of the table that can hold its template:
// the literal pipeline (template read and converted at every call, one matchTemplate) against
// ours (cached template, tiled match). Checks that both give the same answer, then prints per
// region the ratio of wall times and, beside it, the CPU time of a poll summed over all threads
// (the process's CPU clock) for both, with the smallest ratios and the largest CPU ratio.
//
//   build/bench/template_match_bench [--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/fake.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/band_pool.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/vision_seams.hpp"

namespace {

namespace fs = std::filesystem;
namespace tpl = source::utility::template_;
namespace pl = tpl::pipeline;

// A region counts as large only when its box reaches both limits: 1200x600 is reported with the
// other regions. The split affects only the summary and the "large" tag, not what is measured.
constexpr int LARGE_WIDTH = 1000;
constexpr int LARGE_HEIGHT = 700;

// `box` is in desktop pixels and reaches only the literal poll and the large/other split; our_poll
// passes just the name. `templ` is kept for the printed label.
struct bench_case {
    std::string name;
    cv::Rect box;
    cv::Size templ;
};

// The Mat built over the shot's bytes owns nothing, so the clone is what keeps the pixels alive
// after `shot` is destroyed on return. No row step is passed, so rows must be packed at width * 4
// bytes.
cv::Mat grab(const cv::Rect& box) {
    const platform::image shot = platform::capture_region(box.x, box.y, box.width, box.height);
    return cv::Mat(shot.height, shot.width, CV_8UC4, const_cast<std::uint8_t*>(shot.bgra.data())).clone();
}

// Takes the 4-channel capture and the 3-channel template alike. Pixels with saturation below 30 or
// value below 200 turn black, the rest keep their grey level: BGR (40, 90, 220) has value 220 and
// saturation about 209 and becomes grey 123, while (210, 210, 210) has saturation 0 and becomes 0.
// Eight-bit hue ends at 179, so the hue bounds exclude nothing.
cv::Mat literal_mask(const cv::Mat& image) {
    cv::Mat hsv, mask, masked, grey;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, cv::Scalar(0, 30, 200), cv::Scalar(255, 255, 255), mask);
    cv::bitwise_and(image, image, masked, mask);
    cv::cvtColor(masked, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// check_template as the plain steps: capture, mask, read and mask the template, match.
pl::match_result literal_poll(const bench_case& c) {
    const cv::Mat grey = literal_mask(grab(c.box));
    // Reading the file inside the poll is deliberate: its cost is part of what the literal
    // pipeline is timed for.
    const cv::Mat templ = literal_mask(cv::imread(tpl::template_path(c.name)));
    cv::Mat scores;
    cv::matchTemplate(grey, templ, scores, cv::TM_CCOEFF_NORMED);
    double low = 0, high = 0;
    cv::Point low_at, high_at;
    // With TM_CCOEFF_NORMED the best match is the maximum. Its location is the template's top-left
    // corner relative to the box, not to the desktop.
    cv::minMaxLoc(scores, &low, &high, &low_at, &high_at);
    return {high, high_at};
}

pl::match_result our_poll(const bench_case& c) { return pl::run({c.name, c.name, c.name, pl::bright_colour}); }

// Keeps every repetition's wall and CPU time; the ratios use the medians, which a shared
// machine disturbs least.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    // Aggregate rows such as mean and median are left out, or they would be counted as extra
    // samples. The key is the name given at registration, which main uses again to look up the
    // results.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                wall[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
                cpu[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    static std::map<std::string, double> medians(const std::map<std::string, std::vector<double>>& samples) {
        std::map<std::string, double> out;
        // `times` is a copy, so sorting leaves the caller's samples in order. ReportRuns creates
        // an entry only by pushing into it, so n is at least 1. For 4, 1, 3, 2 the median is (2 +
        // 3) / 2 = 2.5.
        for (auto [name, times] : samples) {
            std::sort(times.begin(), times.end());
            const std::size_t n = times.size();
            out[name] = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        }
        return out;
    }

    std::map<std::string, std::vector<double>> wall;
    std::map<std::string, std::vector<double>> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);

    auto& desk = platform::fake::install();
    // Has to agree with the size of the fake screen drawn below and with the bounds test on each
    // box.
    source::utility::vision_seams::set_geometry(2560, 1440);
    const fs::path work = fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(work / "assets/icons1440");
    // Relative paths resolve inside the scratch folder from here on, so this comes before any
    // template is written or read.
    fs::current_path(work);

    // Noise of which about half survives the bright-colour mask, like a busy game screen.
    cv::Mat screen(1440, 2560, CV_8UC3);
    // The fixed seed gives the same screen on every run, and the same template positions too,
    // since they are drawn later from the same generator.
    cv::RNG rng(2024);
    rng.fill(screen, cv::RNG::UNIFORM, 0, 256);
    platform::image frame(screen.cols, screen.rows);
    for (int y = 0; y < screen.rows; ++y) {
        for (int x = 0; x < screen.cols; ++x) {
            const auto& p = screen.at<cv::Vec3b>(y, x);
            auto* d = frame.pixel(x, y);
            d[0] = p[0], d[1] = p[1], d[2] = p[2], d[3] = 255;
        }
    }
    desk.set_screen(std::move(frame));

    std::vector<bench_case> cases;
    for (const auto& [name, row] : tpl::roi_region_rows) {
        const cv::Rect box(row.start_x, row.start_y, row.width, row.height);
        // A tenth of the box, but at least 24 pixels a side: a 300x200 box gets a 30x24 template.
        // A box smaller than 24 in either direction cannot hold it and is passed over without a
        // message.
        const cv::Size templ(std::max(24, box.width / 10), std::max(24, box.height / 10));
        if (templ.width > box.width || templ.height > box.height) continue;
        // The intersection equals the box only when the box lies wholly on the desktop.
        if ((box & cv::Rect(0, 0, 2560, 1440)) != box) {
            std::printf("skipped %s: its box leaves the 2560x1440 desktop\n", std::string(name).c_str());
            continue;
        }
        // uniform excludes its upper bound, hence the + 1: a 30-wide template in a 300-wide box
        // may start at offsets 0 to 270.
        const int x = box.x + rng.uniform(0, box.width - templ.width + 1);
        const int y = box.y + rng.uniform(0, box.height - templ.height + 1);
        // Cut from the screen inside the box, so both polls have a real match to find.
        cv::imwrite(tpl::template_path(std::string(name)), screen(cv::Rect(x, y, templ.width, templ.height)));
        cases.push_back({std::string(name), box, templ});
    }

    // Each poll once, timed, to fix the iteration counts (about a third of a second each): with
    // random interleaving this version of the library otherwise sizes each repetition anew and
    // then refuses repetitions of different lengths.
    const auto iterations_for = [](const auto& poll) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(poll());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A 15 ms poll gets 20 iterations, a 200 ms one is raised from 1.5 to 3, and a 5 us one is
        // cut from 60000 to 20000.
        return static_cast<benchmark::IterationCount>(std::clamp(0.3 / std::max(seconds, 1e-6), 3.0, 20000.0));
    };
    std::map<std::string, benchmark::IterationCount> iterations;
    int disagreements = 0;
    double largest_difference = 0;
    for (const auto& c : cases) {
        // Comparing before timing also keeps first-call costs, such as filling our template cache,
        // out of the iteration estimates.
        const auto literal = literal_poll(c);
        const auto ours = our_poll(c);
        iterations["literal/" + c.name] = iterations_for([&] { return literal_poll(c); });
        iterations["ours/" + c.name] = iterations_for([&] { return our_poll(c); });
        largest_difference = std::max(largest_difference, std::abs(literal.score - ours.score));
        // The location must match exactly; the score may differ by 1e-5 for rounding.
        if (literal.location != ours.location || std::abs(literal.score - ours.score) > 1e-5) {
            ++disagreements;
            std::printf("DIFFERENT %s: literal %.9f at (%d, %d), ours %.9f at (%d, %d)\n", c.name.c_str(), literal.score,
                        literal.location.x, literal.location.y, ours.score, ours.location.x, ours.location.y);
        }
    }
    std::printf("%zu regions, %d with a different answer; largest score difference %.3g\n", cases.size(),
                disagreements, largest_difference);

    for (const auto& c : cases) {
        // The case is captured by value because the lambda runs later, in RunSpecifiedBenchmarks.
        // Process CPU time covers the worker threads, which the calling thread's clock would miss.
        benchmark::RegisterBenchmark(("literal/" + c.name).c_str(), [c](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(literal_poll(c));
        })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(iterations["literal/" + c.name]);
        benchmark::RegisterBenchmark(("ours/" + c.name).c_str(), [c](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(our_poll(c));
        })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(iterations["ours/" + c.name]);
    }
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-40s %11s %11s %8s %12s %12s %9s\n", "region (template)", "literal ms", "ours ms", "ratio",
                "literal cpu", "ours cpu", "cpu ours");
    const auto times = ratio_reporter::medians(reporter.wall);
    const auto cpu = ratio_reporter::medians(reporter.cpu);
    // Zero stands for "no region seen yet", so a group without regions prints 0.00x.
    double smallest_large = 0;
    double smallest_small = 0;
    double largest_cpu_large = 0;
    for (const auto& c : cases) {
        const auto literal = times.find("literal/" + c.name);
        const auto ours = times.find("ours/" + c.name);
        // A benchmark filter can leave one or both polls of a region without samples.
        if (literal == times.end() || ours == times.end()) continue;
        // The two ratios run opposite ways: wall times of 12 ms literal and 4 ms ours give 3x,
        // while CPU times of 12 ms and 18 ms give 1.5x, more work spread over threads.
        const double ratio = literal->second / ours->second;
        const double literal_cpu = cpu.at("literal/" + c.name);
        const double ours_cpu = cpu.at("ours/" + c.name);
        const double cpu_ratio = ours_cpu / literal_cpu;
        const bool large = c.box.width >= LARGE_WIDTH && c.box.height >= LARGE_HEIGHT;
        // A reference, so the update below lands in the total of the region's own group.
        double& smallest = large ? smallest_large : smallest_small;
        smallest = smallest == 0 ? ratio : std::min(smallest, ratio);
        if (large) largest_cpu_large = std::max(largest_cpu_large, cpu_ratio);
        const std::string label = c.name + " (" + std::to_string(c.templ.width) + "x" + std::to_string(c.templ.height) + ")";
        std::printf("%-40s %11.3f %11.3f %7.2fx %12.3f %12.3f %8.2fx%s\n", label.c_str(), literal->second, ours->second,
                    ratio, literal_cpu, ours_cpu, cpu_ratio, large ? "  large" : "");
    }
    std::printf("smallest ratio, regions of %dx%d or more: %.2fx\n", LARGE_WIDTH, LARGE_HEIGHT, smallest_large);
    std::printf("smallest ratio, other regions: %.2fx\n", smallest_small);
    std::printf("largest CPU time of ours over the literal poll's, regions of %dx%d or more: %.2fx\n", LARGE_WIDTH,
                LARGE_HEIGHT, largest_cpu_large);
    std::printf("threads for a tiled match: %d\n", pl::band_pool::instance().width());

    benchmark::Shutdown();
    // Step out of the scratch folder before deleting it. The error_code overload keeps a failed
    // cleanup from throwing and changing the exit status.
    fs::current_path(fs::temp_directory_path());
    std::error_code ec;
    fs::remove_all(work, ec);
    // Only differing answers fail the run; slow ratios do not.
    return disagreements == 0 ? 0 : 1;
}
