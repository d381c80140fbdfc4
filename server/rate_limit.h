// Messages a connection may send: a bucket of kRateBurst that refills at kRatePerSecond.
#pragma once

#include <chrono>

inline constexpr double kRatePerSecond = 20;
inline constexpr double kRateBurst = 20;

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    // True when one more message is allowed now.
    bool allow(Clock::time_point now = Clock::now())
    {
        if (last_ != Clock::time_point()) {
            double seconds = std::chrono::duration<double>(now - last_).count();
            tokens_ = std::min(kRateBurst, tokens_ + seconds * kRatePerSecond);
        }
        last_ = now;
        if (tokens_ < 1)
            return false;
        tokens_ -= 1;
        return true;
    }

private:
    double tokens_ = kRateBurst;
    Clock::time_point last_;
};
