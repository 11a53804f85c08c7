#pragma once
// Discord's rate limits as the client keeps them: per-route buckets learned from the answer
// headers, the waits a 429 asks for, and the global limit. Pure bookkeeping: the REST client
// asks how long to wait and tells what came back.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace discord {

struct rate_limit_headers {
    std::string bucket;                 // X-RateLimit-Bucket; empty when absent
    std::optional<int> limit;           // X-RateLimit-Limit
    std::optional<int> remaining;       // X-RateLimit-Remaining
    std::optional<double> reset_after;  // X-RateLimit-Reset-After, seconds
    std::optional<double> retry_after;  // Retry-After, seconds
    bool global = false;                // X-RateLimit-Global
    std::string scope;                  // X-RateLimit-Scope: user, global or shared
};

// Reads the headers through a look-up that gives "" for a header that is absent.
rate_limit_headers read_rate_limit_headers(const std::function<std::string(const std::string& name)>& header);

class rate_limits {
public:
    // Seconds before a request on this route (method and pattern) for this major parameter
    // may go; 0 when it may go now.
    double wait_before(const std::string& route_key, const std::string& major, double now) const;
    // Counts a request that is going out against its bucket.
    void on_sent(const std::string& route_key, const std::string& major, double now);
    // What an answer's headers say about the bucket.
    void on_answer(const std::string& route_key, const std::string& major, const rate_limit_headers& headers,
                   double now);
    // A 429: nothing more goes on the bucket (or anywhere, for the global limit) until retry_after.
    void on_too_many_requests(const std::string& route_key, const std::string& major, double retry_after,
                              bool global, double now);

    double global_until() const { return global_until_; }

private:
    struct bucket_state {
        int remaining = 1;
        double reset_at = 0.0;
    };
    std::string bucket_id(const std::string& route_key, const std::string& major) const;
    void forget_expired(double now);

    std::map<std::string, std::string> bucket_of_route_;  // route key -> Discord's bucket hash
    std::map<std::string, bucket_state> buckets_;         // bucket (hash or route key) + major -> state
    double global_until_ = 0.0;
};

}  // namespace discord
