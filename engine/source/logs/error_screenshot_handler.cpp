// The screenshot half of the engine log: a picture of the screen for each error record.
#include <algorithm>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/json_store.hpp"
#include "common/paths.hpp"
#include "platform/clock.hpp"
#include "platform/error_text.hpp"
#include "platform/screen.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::logs::dudezlogs {
namespace fs = std::filesystem;

namespace {

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Upper bound of a slug in characters, which keeps a long message from producing an overlong file
// name.
constexpr std::size_t SLUG_LENGTH = 60;
constexpr int JPEG_QUALITY = 70;

// Half-size JPEG of display monitor 1.
std::vector<unsigned char> monitor_1_jpeg() {
    // A machine without monitor 1 ends the attempt here; emit stores the text for last_error() and
    // the record leaves no image.
    const auto monitor = platform::monitor_at(1);
    if (!monitor) throw std::runtime_error("there is no display monitor 1");
    platform::image grab = platform::capture_region(monitor->left, monitor->top, monitor->width, monitor->height);
    // This Mat borrows the pixels of grab without copying them, so grab has to outlive it. No row
    // stride is passed, which means the rows must follow each other without padding.
    const cv::Mat bgra(grab.height, grab.width, CV_8UC4, grab.bgra.data());
    cv::Mat colour;
    cv::cvtColor(bgra, colour, cv::COLOR_BGRA2BGR);  // the encoder takes blue, green, red
    cv::Mat half;
    // Integer division drops an odd pixel: 1367 wide becomes 683.
    cv::resize(colour, half, cv::Size(grab.width / 2, grab.height / 2), 0, 0, cv::INTER_CUBIC);
    std::vector<unsigned char> jpeg;
    if (!cv::imencode(".jpg", half, jpeg, {cv::IMWRITE_JPEG_QUALITY, JPEG_QUALITY})) {
        throw std::runtime_error("the screenshot could not be encoded as JPEG");
    }
    return jpeg;
}

// The time in the line is taken while writing, so it can be slightly later than the stamp in the
// file name. Function and message are escaped because a raw tab or line break in them would split
// the line into extra fields.
void append_index_line(const fs::path& folder, const log_record& record, const std::string& file_name) {
    const std::string line = platform::format_local_time(platform::time_now(), "%Y-%m-%d %H:%M:%S") + "\t" +
                             record.level_name + "\t" + escape_index_field(record.function) + "\t" +
                             escape_index_field(record.message) + "\t" + file_name + "\r\n";
    // Binary mode keeps the explicit CR LF from being translated a second time on Windows.
    std::ofstream index(folder / "index.txt", std::ios::binary | std::ios::app);
    index.write(line.data(), static_cast<std::streamsize>(line.size()));
    // Flushing before the check brings a write error into the stream state; the destructor would
    // swallow it.
    index.flush();
    if (!index) throw std::runtime_error("cannot append to " + common::path_to_utf8(folder / "index.txt"));
}

// Keeps the newest SCREENSHOT_KEEP images; their names start with the stamp, so name order is
// the order of taking.
void prune(const fs::path& folder) {
    std::vector<std::string> images;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = common::path_to_utf8(entry.path().filename());
        // The suffix test keeps index.txt out of the count and out of the deletion. Index lines of
        // removed images stay.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) images.push_back(name);
    }
    if (images.size() <= SCREENSHOT_KEEP) return;
    std::sort(images.begin(), images.end());
    // With 103 images the surplus is 3, and the three lowest names, the oldest stamps, are
    // removed.
    const std::size_t surplus = images.size() - SCREENSHOT_KEEP;
    for (std::size_t i = 0; i < surplus; ++i) {
        fs::remove(folder / common::path_from_utf8(images[i]));  // throws on failure: the rest wait for the next shot
    }
}

}  // namespace

// Each run of characters other than ASCII letters and digits becomes one underscore: "can't open:
// bed 4" gives "can_t_open_bed_4". A message without a letter or digit gives "error".
std::string screenshot_slug(std::string_view message) {
    std::string slug;
    bool in_run = false;
    for (char c : message) {
        if (ascii_alnum(c)) {
            slug += c;
            in_run = false;
        } else if (!in_run) {
            slug += '_';
            in_run = true;
        }
    }
    // Cutting comes before trimming, so an underscore left at the cut is removed as well.
    if (slug.size() > SLUG_LENGTH) slug.resize(SLUG_LENGTH);
    const auto first = slug.find_first_not_of('_');
    if (first == std::string::npos) return "error";
    const auto last = slug.find_last_not_of('_');
    return slug.substr(first, last - first + 1);
}

// Drops what a file name may not hold: "operator()" becomes "operator", and an empty result
// becomes "module".
std::string screenshot_function_part(std::string_view function) {
    std::string part;
    for (char c : function) {
        if (ascii_alnum(c) || c == '_') part += c;
    }
    return part.empty() ? "module" : part;
}

std::string screenshot_file_name(std::string_view stamp, const log_record& record) {
    // The stamp has to stay in front, since prune relies on name order.
    std::string name(stamp);
    name += "_" + record.level_name + "_" + screenshot_function_part(record.function) + "_" +
            screenshot_slug(record.message) + ".jpg";
    return name;
}

std::string escape_index_field(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // The backslash itself is escaped so that a typed \n in a message stays distinct from
            // a real line break.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

ErrorScreenshotHandler::ErrorScreenshotHandler() : handler(ERROR_LEVEL) {}

// Waits for the handler's lock, so a call made during a shot returns after it. The mutex is not
// recursive: emit and take_shot must read the fields directly.
double ErrorScreenshotHandler::last_attempt() const {
    std::lock_guard lock(handler_lock());
    return _last;
}

// Holds the latest failure; a later successful shot does not clear it.
std::optional<std::string> ErrorScreenshotHandler::last_error() const {
    std::lock_guard lock(handler_lock());
    return last_error_;
}

void ErrorScreenshotHandler::emit(const log_record& record) {
    try {
        // The phrases are tested before the gap, so a success notice does not use up the next
        // shot.
        for (const auto phrase : NOT_A_FAILURE) {
            if (record.message.find(phrase) != std::string::npos) return;
        }
        const double now = platform::time_now();
        // After a shot at second 100, a record at 104.9 is skipped and one at 105 is taken.
        // Skipped records leave _last alone and do not prolong the gap.
        if (now - _last < SCREENSHOT_MIN_GAP) return;
        _last = now;  // a failed attempt holds off the next one too
        take_shot(record, now);
    } catch (const std::exception& e) {
        last_error_ = platform::exception_text(e);
    } catch (...) {
        last_error_ = "unknown error";
    }
}

void ErrorScreenshotHandler::take_shot(const log_record& record, double now) {
    const fs::path folder(SCREENSHOT_DIR);
    fs::create_directories(folder);
    // Every shot has a new name, so the store's clean-up of one target never meets what a
    // killed engine left half written; this handler is the folder's one writer.
    common::remove_leftover_temporaries(folder, true);
    const std::vector<unsigned char> jpeg = monitor_1_jpeg();
    const std::string file_name = screenshot_file_name(platform::format_local_time(now, "%Y%m%d_%H%M%S"), record);
    // The image is written before its index line, so a failed write leaves no line naming an
    // absent file.
    common::write_text_atomically(folder / common::path_from_utf8(file_name), std::string(jpeg.begin(), jpeg.end()));
    append_index_line(folder, record, file_name);
    prune(folder);
}

}  // namespace source::logs::dudezlogs
