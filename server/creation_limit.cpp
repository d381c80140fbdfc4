/*
 * Limits room creation per address with token buckets in a map. Each bucket refills from the
 * seconds elapsed whenever allow is called, and the map is pruned at most every ten minutes.
 */
#include "creation_limit.h"

#include <algorithm>

namespace {

// Full buckets are forgotten this often, so the map holds only addresses that created lately.
constexpr int64_t kPruneSeconds = 600;

}  // namespace

double CreationLimit::refilled(const Bucket& b, int64_t now) const
{
    // Example: 0.5 tokens and 6 seconds later gives 0.5 + 6 * 10 / 60 = 1.5, capped at 20; a clock
    // that goes back adds nothing.
    return std::min(kCreateBurst, b.tokens + double(std::max<int64_t>(0, now - b.last)) * kCreatesPerMinute / 60);
}

bool CreationLimit::allow(const std::string& address, int64_t now)
{
    if (now - pruned_ >= kPruneSeconds) {
        pruned_ = now;
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = refilled(it->second, now) >= kCreateBurst ? buckets_.erase(it) : std::next(it);
    }
    auto [it, fresh] = buckets_.try_emplace(address);
    Bucket& b = it->second;
    b.tokens = fresh ? kCreateBurst : refilled(b, now);
    b.last = now;
    if (b.tokens < 1)
        return false;
    b.tokens -= 1;
    return true;
}
