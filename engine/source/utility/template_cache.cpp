// Decoded, masked templates, kept per file version so a poll does not read and decode the
// PNG again; the file's size and modification time are checked at every call.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "common/paths.hpp"
#include "platform/files.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"

namespace source::utility::template_::pipeline {
namespace {

namespace fs = std::filesystem;

// The bound belongs to the key because the stored image is already masked: one PNG asked for with
// two different bounds makes two entries.
struct cache_key {
    std::string path;  // absolute, so a change of working directory cannot mix two folders
    hsv_bound lower;
    bool operator<(const cache_key& other) const {
        return std::tie(path, lower.h, lower.s, lower.v) <
               std::tie(other.path, other.lower.h, other.lower.s, other.lower.v);
    }
};

// Size and write time together; a difference in either makes find_template decode the file again.
struct file_version {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const file_version&) const = default;
};

// The shared pointer lets a poll go on matching with a template whose entry has just been replaced
// or erased.
struct cache_entry {
    file_version version;
    std::shared_ptr<const masked_template> templ;
};

struct template_cache {
    std::mutex mutex;
    std::map<cache_key, cache_entry> entries;
};

template_cache& cache() {
    static template_cache c;
    return c;
}

// Takes the path twice: path as the caller wrote it, for error texts, and identity as the absolute
// form, by which the flat-template warning is given once.
std::shared_ptr<const masked_template> decode(const std::string& path, const std::string& identity,
                                              hsv_bound lower) {
    const cv::Mat image = read_image_file(path);
    if (image.empty()) throw template_image_error("template image cannot be decoded: " + path);
    auto templ = std::make_shared<masked_template>();
    templ->grey = masked_grey(image, lower);
    double low = 0;
    double high = 0;
    cv::minMaxLoc(templ->grey, &low, &high);
    // Equal minimum and maximum mean the mask left a single grey level; the matcher then skips
    // scoring, as such an image has no variance to correlate.
    templ->flat = low == high;
    templ->path = path;
    templ->identity = identity;
    return templ;
}

}  // namespace

// Gives an empty image for a file that is missing, unreadable, empty or not decodable, so callers
// must test empty(). IMREAD_COLOR makes the result three-channel BGR whatever the file holds.
cv::Mat read_image_file(const std::string& path) {
    std::ifstream in(common::path_from_utf8(path), std::ios::binary);
    if (!in) return {};
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) return {};
    return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// A null result means the file's size or write time could not be read; a file that is there but
// cannot be decoded throws from decode instead.
std::shared_ptr<const masked_template> find_template(const std::string& path, hsv_bound lower) {
    std::error_code ec;
    const fs::path file = common::path_from_utf8(path);
    const fs::path absolute = fs::absolute(file, ec);
    cache_key key{ec ? path : common::path_to_utf8(absolute.lexically_normal()), lower};
    file_version version;
    version.size = fs::file_size(file, ec);
    if (!ec) version.modified = platform::write_stamp(file, ec);
    auto& c = cache();
    if (ec) {
        std::lock_guard lock(c.mutex);
        c.entries.erase(key);
        return nullptr;
    }
    {
        std::lock_guard lock(c.mutex);
        if (const auto it = c.entries.find(key); it != c.entries.end() && it->second.version == version) {
            return it->second.templ;
        }
    }
    // Decoding runs outside the lock so other lookups do not wait for it; two threads may both
    // decode and the later store wins. The version was read beforehand, so a file replaced in
    // between no longer matches at the next call and is decoded again.
    auto templ = decode(path, key.path, lower);
    std::lock_guard lock(c.mutex);
    c.entries[std::move(key)] = cache_entry{version, templ};
    return templ;
}

std::shared_ptr<const masked_template> load_template(const std::string& path, hsv_bound lower) {
    auto templ = find_template(path, lower);
    if (!templ) throw template_image_error("template image not found: " + path);
    return templ;
}

void clear_template_cache() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.entries.clear();
}

}  // namespace source::utility::template_::pipeline
