/*
 * Starts each vision test from a known state and lets it see what the code under test did. A test
 * draws a cv::Mat, hands it to show() or write_template(), runs the code and then looks at
 * captures() or records_at(). The installed desktop, the current directory and the seams belong to
 * the whole process, so tests on this fixture cannot run side by side in one process.
 */
#pragma once
// A fake desktop that also records every capture rectangle, a private working folder with
// json_files/ and assets/, and helpers to draw screens and templates with OpenCV.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/fake.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/vision_seams.hpp"

namespace vision_test {

namespace fs = std::filesystem;
namespace tpl = source::utility::template_;
namespace seams = source::utility::vision_seams;
namespace logs = source::logs::dudezlogs;

class recording_desktop : public platform::fake::desktop {
public:
    // The rectangle is noted first, so a capture that throws is still recorded, and the lock is
    // released before the base class works, so a slow capture does not hold up captures().
    platform::image capture_region(int left, int top, int width, int height) override {
        {
            std::lock_guard lock(captures_mutex_);
            captures_.push_back({left, top, width, height});
        }
        return desktop::capture_region(left, top, width, height);
    }
    // Returns a copy made under the lock, so the caller can walk through it while other threads go
    // on capturing.
    std::vector<cv::Rect> captures() const {
        std::lock_guard lock(captures_mutex_);
        return captures_;
    }
    void clear_captures() {
        std::lock_guard lock(captures_mutex_);
        captures_.clear();
    }

private:
    // Mutable so that the const captures() can lock it.
    mutable std::mutex captures_mutex_;
    std::vector<cv::Rect> captures_;
};

// A BGR (or BGRA) picture as the fake desktop's frame.
inline platform::image to_frame(const cv::Mat& picture) {
    platform::image frame(picture.cols, picture.rows);
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x) {
            // The step follows the channel count: pixel 2 starts at byte 6 in BGR and at byte 8 in
            // BGRA. Channels must be 8 bits wide, and a source alpha is replaced by 255.
            const auto* src = picture.ptr<std::uint8_t>(y) + static_cast<std::size_t>(x) * picture.channels();
            auto* dst = frame.pixel(x, y);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
    }
    return frame;
}

// Noise that survives the bright-colour mask in places and is smooth enough to match.
inline cv::Mat noise(int width, int height, unsigned seed) {
    cv::Mat out(height, width, CV_8UC3);
    cv::RNG rng(seed);
    // The upper bound is exclusive, so bytes run from 0 to 255; the same seed gives the same
    // picture again.
    rng.fill(out, cv::RNG::UNIFORM, 0, 256);
    return out;
}

class vision_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto fresh = std::make_unique<recording_desktop>();
        // Taken before the move, which leaves fresh empty. The fixture does not own the desktop
        // through this pointer.
        desk = fresh.get();
        platform::install(std::move(fresh));
        previous_dir = fs::current_path();
        std::random_device rd;
        work_dir = fs::temp_directory_path() /
                   ("quorvel-vision-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(work_dir / "json_files");
        // Relative paths resolve in the private folder from here on, so this precedes every step
        // that writes or loads files by such a path.
        fs::current_path(work_dir);
        seams::set_lag_offset(1.0);
        seams::set_click_handler({});
        seams::set_pixel_loc_handler({});
        seams::set_line_sink({});
        use_size(2560, 1440);
        tpl::pipeline::clear_template_cache();
        write_console_bounds(40, 50);
        tpl::load();
        // Drops what the set-up itself logged, so records_at() starts from nothing.
        logs::clear_captured_records();
    }

    // Leaves the folder before removing it, as Windows requires; the error code keeps a failed
    // removal from throwing.
    void TearDown() override {
        fs::current_path(previous_dir);
        std::error_code ec;
        fs::remove_all(work_dir, ec);
        seams::clear_geometry();
    }

    // The window size and a desktop that holds it.
    void use_size(int width, int height) {
        seams::set_geometry(width, height);
        // The monitor never gets smaller than 2560x1440: a 1920x1080 window sits on a 2560x1440
        // monitor, a 3440x1440 one on a monitor of its own size.
        desk->set_monitors({platform::monitor{0, 0, std::max(width, 2560), std::max(height, 1440)}});
    }

    void show(const cv::Mat& picture) { desk->set_screen(to_frame(picture)); }

    // Follows the current geometry, so call use_size() before writing templates for another size.
    std::string icon_folder() const {
        return "assets/icons" + seams::screen_resolution().text();
    }

    // Writes assets/icons<res>/<name>.png for the current size.
    fs::path write_template(const std::string& name, const cv::Mat& picture) {
        fs::create_directories(icon_folder());
        const fs::path path = fs::path(icon_folder()) / (name + ".png");
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(cv::imwrite(path.string(), picture));
        return path;
    }

    void write_file(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Takes the lower bound first although the file lists the upper one first: (40, 50) writes
    // upper_bound 50 and lower_bound 40.
    void write_console_bounds(int lower, int upper) {
        write_file("json_files/console.json", "[{\"upper_bound\": " + std::to_string(upper) +
                                                  ", \"lower_bound\": " + std::to_string(lower) + "}]");
    }

    // Matches the level exactly; records of higher levels are left out.
    std::vector<logs::captured_record> records_at(int level) const {
        std::vector<logs::captured_record> out;
        for (auto& r : logs::captured_records()) {
            if (r.level == level) out.push_back(r);
        }
        return out;
    }

    recording_desktop* desk = nullptr;
    fs::path previous_dir;
    fs::path work_dir;
};

}  // namespace vision_test
