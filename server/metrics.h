// The server's counters for /metrics, in Prometheus' text format: what an operator graphs
// and alerts on. Counted on the server's one thread.
#pragma once

#include "room.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

class Metrics {
public:
    int64_t connections = 0;      // open WebSockets
    uint64_t rolls = 0;           // rolls stored and told
    uint64_t roomsCreated = 0;
    uint64_t storeFailures = 0;   // commits that failed (a group of rolls is one)
    bool storeUp = true;          // the store answers (a shared database can be away)

    void refused(Refusal why) { ++refusals_[why]; }
    // The time from a wish's arrival to its answer (a granted roll's, once it is stored).
    void answered(std::chrono::steady_clock::duration took);

    // The text of /metrics; rooms and store bytes as they are now.
    std::string render(size_t rooms, int64_t storeBytes) const;

private:
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05, 0.1, 0.25, 0.5, 1, 2.5};
    std::array<uint64_t, kBuckets.size()> counts_{};
    uint64_t answers_ = 0;
    double seconds_ = 0;
    std::map<Refusal, uint64_t> refusals_;
};
