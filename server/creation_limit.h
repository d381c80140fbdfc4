// Rooms one address may create: a bucket of kCreateBurst that refills at kCreatesPerMinute,
// so that one machine cannot fill the server with rooms while a household that starts a few
// games an evening (or several players behind one router) never meets it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

inline constexpr double kCreatesPerMinute = 10;
inline constexpr double kCreateBurst = 20;

class CreationLimit {
public:
    // True when address may create one more room at now (seconds), which is then counted.
    bool allow(const std::string& address, int64_t now);

private:
    struct Bucket {
        double tokens = kCreateBurst;
        int64_t last = 0;
    };
    double refilled(const Bucket& b, int64_t now) const;

    std::unordered_map<std::string, Bucket> buckets_;
    int64_t pruned_ = 0;
};
