// Screen capture through MIT-SHM against plain XGetImage: a full 2560x1440 frame and the
// 300x300 region of a template wait, each beside a memcpy of the same bytes (the floor: one
// copy of the pixels). Wall time, and the process's CPU time beside it (the X server's own
// work is not in it). Uses $DISPLAY, or starts its own Xvfb when it is unset.
//   bench_capture [--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "x11/capture.hpp"

namespace {

using platform::x11::capture_method;
using platform::x11::capturer;

std::string display_name;

// Our own Xvfb for the run; it picks a free display and says which once it is ready.
class private_server {
public:
    private_server() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        const std::string fd = std::to_string(ready[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 2);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1440x24", "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char chunk[16];
            const auto n = ::read(ready[0], chunk, sizeof chunk);
            if (n <= 0) break;
            number.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(ready[0]);
        if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
    }
    ~private_server() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

void capture(benchmark::State& state, capture_method method, int width, int height) {
    capturer grabber(display_name, method);
    try {
        grabber.grab(0, 0, width, height);  // opens the connection and the shared segment
    } catch (const platform::capture_error& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (grabber.method_used() != method) {
        state.SkipWithError("this server cannot share memory with us");
        return;
    }
    for (auto _ : state) {
        auto shot = grabber.grab(0, 0, width, height);
        benchmark::DoNotOptimize(shot.bgra.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}

// The plain capture for reference: the screen's size and the primary monitor's corner asked
// at every grab, XGetImage, then the pixels copied and the alpha set in a second pass.
void plain_get_image(benchmark::State& state, int width, int height) {
    Display* d = XOpenDisplay(display_name.c_str());
    if (d == nullptr) {
        state.SkipWithError("cannot open the display");
        return;
    }
    const Window root = DefaultRootWindow(d);
    double failed = 0;
    for (auto _ : state) {
        Window root_return = 0;
        int rx = 0, ry = 0;
        unsigned sw = 0, sh = 0, border = 0, depth = 0;
        XGetGeometry(d, root, &root_return, &rx, &ry, &sw, &sh, &border, &depth);
        int count = 0;
        int ox = 0, oy = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(d, root, True, &count)) {
            if (count > 0) ox = list[0].x, oy = list[0].y;
            XRRFreeMonitors(list);
        }
        XImage* img = XGetImage(d, root, ox, oy, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                                ZPixmap);
        if (img == nullptr) {  // counted, not ended: a repetition shorter than the others stops the library
            ++failed;
            continue;
        }
        platform::image out(width, height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(out.pixel(0, y), img->data + static_cast<std::size_t>(y) * img->bytes_per_line,
                        static_cast<std::size_t>(width) * 4);
            for (int x = 0; x < width; ++x) out.pixel(x, y)[3] = 255;
        }
        XDestroyImage(img);
        benchmark::DoNotOptimize(out.bgra.data());
    }
    XCloseDisplay(d);
    if (failed > 0) state.counters["failed"] = failed;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}

void copy(benchmark::State& state, int width, int height) {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// Prints as usual and keeps every repetition's times; the ratios use the medians.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                const std::string name = r.run_name.function_name.substr(0, r.run_name.function_name.find('#'));
                wall[name].push_back(r.GetAdjustedRealTime() * scale(r));
                cpu[name].push_back(r.GetAdjustedCPUTime() * scale(r));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> wall, cpu;

private:
    // Every time in milliseconds, whatever unit the benchmark prints in.
    static double scale(const Run& r) { return r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0; }
};

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<private_server> server;
    const char* env = std::getenv("DISPLAY");
    if (env != nullptr && *env != '\0') {
        display_name = env;
    } else {
        server = std::make_unique<private_server>();
        if (server->display().empty()) {
            std::fprintf(stderr, "bench_capture: DISPLAY is unset and Xvfb did not start\n");
            return 1;
        }
        display_name = server->display();
    }
    // Repetitions are registered here, each its own benchmark of a fixed length ("#k" after the
    // name), and --benchmark_enable_random_interleaving shuffles them all: this version of the
    // library, left to repeat them itself, stops at random on repetitions of unequal length.
    int repetitions = 1;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string flag = "--benchmark_repetitions=";
        if (arg.rfind(flag, 0) == 0) {
            repetitions = std::max(1, std::atoi(arg.c_str() + flag.size()));
        } else {
            args.push_back(argv[i]);
        }
    }
    int args_count = static_cast<int>(args.size());
    benchmark::Initialize(&args_count, args.data());
    struct family {
        const char* name;
        std::function<void(benchmark::State&)> run;
        benchmark::TimeUnit unit;
        benchmark::IterationCount iterations;  // about half a second each on an idle machine
    };
    const family families[] = {
        {"capture/full_shm", [](benchmark::State& s) { capture(s, capture_method::shared_memory, 2560, 1440); },
         benchmark::kMillisecond, 200},
        {"capture/full_get_image", [](benchmark::State& s) { capture(s, capture_method::get_image, 2560, 1440); },
         benchmark::kMillisecond, 15},
        {"plain_get_image/full_plain", [](benchmark::State& s) { plain_get_image(s, 2560, 1440); },
         benchmark::kMillisecond, 15},
        {"copy/full_memcpy", [](benchmark::State& s) { copy(s, 2560, 1440); }, benchmark::kMillisecond, 300},
        {"capture/region_shm", [](benchmark::State& s) { capture(s, capture_method::shared_memory, 300, 300); },
         benchmark::kMicrosecond, 4000},
        {"capture/region_get_image", [](benchmark::State& s) { capture(s, capture_method::get_image, 300, 300); },
         benchmark::kMicrosecond, 2500},
        {"plain_get_image/region_plain", [](benchmark::State& s) { plain_get_image(s, 300, 300); },
         benchmark::kMicrosecond, 1200},
        {"copy/region_memcpy", [](benchmark::State& s) { copy(s, 300, 300); }, benchmark::kMicrosecond, 100000},
    };
    for (const auto& f : families) {
        for (int k = 1; k <= repetitions; ++k) {
            const std::string name = repetitions == 1 ? std::string(f.name) : std::string(f.name) + "#" + std::to_string(k);
            benchmark::RegisterBenchmark(name.c_str(), f.run)
                ->Unit(f.unit)
                ->MeasureProcessCPUTime()
                ->UseRealTime()
                ->Iterations(f.iterations);
        }
    }
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto med = [&](const std::map<std::string, std::vector<double>>& m, const std::string& name) {
        const auto it = m.find(name);
        return it == m.end() || it->second.empty() ? 0.0 : ratio_reporter::median(it->second);
    };
    std::printf("\n%-16s %10s %10s %10s %10s | cpu %9s %10s %10s %10s\n", "medians, ms", "MIT-SHM", "XGetImage",
                "plain", "memcpy", "MIT-SHM", "XGetImage", "plain", "memcpy");
    for (const char* size : {"full", "region"}) {
        const std::string s(size);
        const std::string label = s == "full" ? "full 2560x1440" : "region 300x300";
        const double shm = med(reporter.wall, "capture/" + s + "_shm");
        const double get_image = med(reporter.wall, "capture/" + s + "_get_image");
        const double plain = med(reporter.wall, "plain_get_image/" + s + "_plain");
        const double floor = med(reporter.wall, "copy/" + s + "_memcpy");
        std::printf("%-16s %10.4f %10.4f %10.4f %10.4f | cpu %9.4f %10.4f %10.4f %10.4f\n", label.c_str(), shm,
                    get_image, plain, floor, med(reporter.cpu, "capture/" + s + "_shm"),
                    med(reporter.cpu, "capture/" + s + "_get_image"), med(reporter.cpu, "plain_get_image/" + s + "_plain"),
                    med(reporter.cpu, "copy/" + s + "_memcpy"));
        if (shm > 0 && floor > 0) {
            std::printf("%s: the plain XGetImage capture takes %.2fx the time of ours with MIT-SHM, our XGetImage "
                        "fallback %.2fx; MIT-SHM takes %.2fx its memcpy floor\n",
                        label.c_str(), plain / shm, get_image / shm, shm / floor);
        }
    }
    benchmark::Shutdown();
    return 0;
}
