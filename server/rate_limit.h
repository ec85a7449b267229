#pragma once
// Token buckets by name (an address, a key): `per_minute` requests a minute on
// average, bursts of up to `burst`. Kept in this process's memory: each API
// process behind the proxy counts for itself.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pbs {

class rate_limiter {
public:
    rate_limiter(double per_minute, double burst) : rate_(per_minute / 60.0), burst_(burst) {}
    // True when `who` may make one more request now.
    bool allow(const std::string& who) {
        using clock = std::chrono::steady_clock;
        if (rate_ <= 0) return true;
        const double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
        std::lock_guard lock(m_);
        if (buckets_.size() > 100000) forget_idle(now);
        auto [it, fresh] = buckets_.try_emplace(who, bucket{burst_, now});
        bucket& b = it->second;
        if (!fresh) {
            b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
            b.at = now;
        }
        if (b.tokens < 1.0) return false;
        b.tokens -= 1.0;
        return true;
    }

private:
    struct bucket { double tokens; double at; };
    void forget_idle(double now) {
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = (now - it->second.at) * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    double rate_, burst_;
    std::mutex m_;
    std::unordered_map<std::string, bucket> buckets_;
};

}  // namespace pbs
