#include "discord/rate_limits.hpp"

#include <algorithm>
#include <cctype>

namespace discord {

namespace {

std::optional<double> number_header(const std::string& text) {
    if (text.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == 0 || !(value >= 0.0) || value > 1e7) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr std::size_t buckets_kept_before_pruning = 512;

}  // namespace

rate_limit_headers read_rate_limit_headers(const std::function<std::string(const std::string& name)>& header) {
    rate_limit_headers result;
    result.bucket = header("X-RateLimit-Bucket");
    if (auto v = number_header(header("X-RateLimit-Limit"))) result.limit = static_cast<int>(*v);
    if (auto v = number_header(header("X-RateLimit-Remaining"))) result.remaining = static_cast<int>(*v);
    result.reset_after = number_header(header("X-RateLimit-Reset-After"));
    result.retry_after = number_header(header("Retry-After"));
    result.global = lower(header("X-RateLimit-Global")) == "true";
    result.scope = lower(header("X-RateLimit-Scope"));
    return result;
}

std::string rate_limits::bucket_id(const std::string& route_key, const std::string& major) const {
    auto it = bucket_of_route_.find(route_key);
    return (it == bucket_of_route_.end() ? route_key : it->second) + "|" + major;
}

double rate_limits::wait_before(const std::string& route_key, const std::string& major, double now) const {
    double wait = std::max(0.0, global_until_ - now);
    auto it = buckets_.find(bucket_id(route_key, major));
    if (it != buckets_.end() && it->second.remaining <= 0 && it->second.reset_at > now) {
        wait = std::max(wait, it->second.reset_at - now);
    }
    return wait;
}

void rate_limits::on_sent(const std::string& route_key, const std::string& major, double now) {
    auto it = buckets_.find(bucket_id(route_key, major));
    if (it == buckets_.end()) return;
    if (it->second.reset_at <= now) {
        buckets_.erase(it);  // the window has passed: the next answer tells the new state
        return;
    }
    --it->second.remaining;
}

void rate_limits::on_answer(const std::string& route_key, const std::string& major, const rate_limit_headers& headers,
                            double now) {
    if (!headers.bucket.empty()) bucket_of_route_[route_key] = headers.bucket;
    if (!headers.remaining || !headers.reset_after) return;
    if (buckets_.size() > buckets_kept_before_pruning) forget_expired(now);
    auto& state = buckets_[bucket_id(route_key, major)];
    state.remaining = *headers.remaining;
    state.reset_at = now + *headers.reset_after;
}

void rate_limits::on_too_many_requests(const std::string& route_key, const std::string& major, double retry_after,
                                       bool global, double now) {
    const double until = now + std::max(0.0, retry_after);
    if (global) {
        global_until_ = std::max(global_until_, until);
        return;
    }
    auto& state = buckets_[bucket_id(route_key, major)];
    state.remaining = 0;
    state.reset_at = std::max(state.reset_at, until);
}

void rate_limits::forget_expired(double now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        it = it->second.reset_at <= now ? buckets_.erase(it) : std::next(it);
    }
}

}  // namespace discord
