/*
 * Gives each caller a bucket of tokens, topped up by elapsed time when it asks and not by a timer.
 * One mutex guards the buckets and the sweep time.
 */
#include "RateLimiter.h"

#include <algorithm>

bool RateLimiter::Allow(const std::string& caller) {
    if (perSecond_ <= 0.0) return true;
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ > std::chrono::seconds(10)) ForgetIdle(now);
    auto [it, fresh] = buckets_.try_emplace(caller, Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        // With a burst of 10 and 5 a second, 2 tokens become 7 after one second, and 10, not 12,
        // after two.
        bucket.tokens = std::min(burst_, bucket.tokens + elapsed * perSecond_);
        bucket.updated = now;
    }
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

void RateLimiter::ForgetIdle(Clock::time_point now) {
    lastSweep_ = now;
    // Seconds an empty bucket needs to fill, so dropping one idle for longer loses nothing: a new
    // bucket starts full too.
    const double refill = burst_ / perSecond_;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        if (std::chrono::duration<double>(now - it->second.updated).count() > refill) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
}
