#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

// Requests per second by who asks (a player, or an address for sign-ins): a bucket of `burst` requests
// that refills at `perSecond`. Buckets left alone long enough to be full again are forgotten, so the
// memory stays bounded by the callers of the last few seconds.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

    // False when the caller has used up its share; 0 requests a second means no limit.
    bool Allow(const std::string& caller);

private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double tokens = 0.0;
        Clock::time_point updated;
    };
    void ForgetIdle(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_ = Clock::now();
};
