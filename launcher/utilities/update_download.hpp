#pragma once
// The update archive fetched to a file: one GET, streamed to disk in reads of 256 KiB, with a
// whole-number percentage reported each time it changes. Blocks for the exchange; worker
// threads only.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace launcher {

inline constexpr int UPDATE_DOWNLOAD_TIMEOUT_MS = 60000;  // of inactivity: connecting and each read
inline constexpr long long UPDATE_READ_SIZE = 262144;

// Any failure of the exchange or the file (no connection, time-out, an error status, a
// malformed length, disk full); what() is the text shown after the failure notice.
class update_download_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct download_outcome {
    long long total = 0;  // the declared length, 0 without one
    long long done = 0;   // the bytes written
    bool complete() const { return total == 0 || done == total; }
};

// Writes the body of `url` to `file`, truncated once the server has answered. Only the
// User-Agent and an identity encoding are asked for, so the bytes counted are the server's.
// A body that ends before its declared length is an outcome, not an error.
download_outcome download_update_archive(const std::string& url, const std::filesystem::path& file,
                                         const std::function<void(int percent)>& progress,
                                         int timeout_ms = UPDATE_DOWNLOAD_TIMEOUT_MS);

// The Content-Length value as a count; 0 when absent or empty. Throws update_download_error
// for anything but decimal digits.
long long declared_length(const std::string& header);

}  // namespace launcher
