// Screen capture through MIT-SHM against plain XGetImage: a full 2560x1440 frame and the
// 300x300 region of a template wait. Uses $DISPLAY, or starts its own Xvfb when it is unset.
//   bench_capture [benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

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

BENCHMARK_CAPTURE(capture, full_shm, capture_method::shared_memory, 2560, 1440)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(capture, full_get_image, capture_method::get_image, 2560, 1440)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(capture, region_shm, capture_method::shared_memory, 300, 300)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(capture, region_get_image, capture_method::get_image, 300, 300)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each run's time, for the ratio at the end.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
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
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"full", "region"}) {
        const auto shm = reporter.times.find(std::string("capture/") + size + "_shm");
        const auto plain = reporter.times.find(std::string("capture/") + size + "_get_image");
        if (shm != reporter.times.end() && plain != reporter.times.end() && shm->second > 0) {
            std::printf("%s capture: XGetImage takes %.2fx the time of MIT-SHM\n",
                        size == std::string("full") ? "full 2560x1440" : "300x300 region", plain->second / shm->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
