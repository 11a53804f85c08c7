#pragma once
// Whether a newer release exists: the version the maker's update page shows now, and version
// texts as number sequences that compare numerically. The probe blocks for one HTTP exchange
// and runs on worker threads only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

inline constexpr int UPDATE_PROBE_TIMEOUT_MS = 15000;  // per network wait, not for the whole exchange
inline constexpr long long UPDATE_PAGE_LIMIT = 200000;  // bytes of the page that are read

// The version of UPDATE_PAGE_URL's first marker, or nothing: when the build sets no address,
// on any failure of the exchange and when the page has no marker.
std::optional<std::string> fetch_latest_version();
std::optional<std::string> fetch_latest_version_from(const std::string& page_url,
                                                     int timeout_ms = UPDATE_PROBE_TIMEOUT_MS);

// The first `<span class="ver">v?([0-9][0-9.]*)</span>` of the page, its version part as found.
std::optional<std::string> find_version_marker(std::string_view page);

// The first four runs of decimal digits. Sequences compare element by element, a leading
// part being the smaller. A run too long for 64 bits counts as the largest number.
using version_numbers = std::vector<std::uint64_t>;
version_numbers version_tuple(std::string_view version);

}  // namespace launcher
