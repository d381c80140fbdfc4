/*
 * Gathers the server's counters, refusals by cause and a histogram of answer times, and renders
 * them as Prometheus text. Callers bump the public counters directly, refused and answered each
 * fold in one event, and render reads everything in one pass, taking the room count and store size
 * as arguments.
 */
#include "metrics.h"

#include "server_message.h"

#include <cstdio>

namespace {

// Up to nine significant digits, so bounds print as 0.0005 or 2.5 and a whole value as 1, with no
// trailing point.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Each family is preceded by its HELP and TYPE lines, as the text format expects.
void family(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void Metrics::answered(std::chrono::steady_clock::duration took)
{
    double seconds = std::chrono::duration<double>(took).count();
    // Buckets are cumulative: an answer of 0.003 s lies at or below 0.005 and every larger bound,
    // so it raises counts_ at indexes 3 through 11 and leaves the first three alone.
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i])
            ++counts_[i];
    ++answers_;
    seconds_ += seconds;
}

std::string Metrics::render(size_t rooms, int64_t storeBytes) const
{
    std::string out;
    family(out, "mox_rooms", "gauge", "Rooms the server holds.");
    out += "mox_rooms " + std::to_string(rooms) + "\n";
    family(out, "mox_connections", "gauge", "Open WebSocket connections of pages.");
    out += "mox_connections " + std::to_string(connections) + "\n";
    family(out, "mox_rooms_created_total", "counter", "Rooms created.");
    out += "mox_rooms_created_total " + std::to_string(roomsCreated) + "\n";
    family(out, "mox_rolls_total", "counter", "Rolls stored and told to both seats.");
    out += "mox_rolls_total " + std::to_string(rolls) + "\n";
    family(out, "mox_refusals_total", "counter", "Wishes refused, by their error code.");
    // Only causes refused at least once appear, in the map's order of Refusal.
    for (auto [why, count] : refusals_)
        out += std::string("mox_refusals_total{code=\"") + errorCode(why) + "\"} " + std::to_string(count) + "\n";
    family(out, "mox_store_failures_total", "counter", "Store commits that failed.");
    out += "mox_store_failures_total " + std::to_string(storeFailures) + "\n";
    family(out, "mox_store_up", "gauge", "1 while the store answers, 0 while it cannot be reached.");
    out += std::string("mox_store_up ") + (storeUp ? "1" : "0") + "\n";
    family(out, "mox_store_bytes", "gauge", "The store file and its write-ahead log.");
    out += "mox_store_bytes " + std::to_string(storeBytes) + "\n";
    family(out, "mox_answer_seconds", "histogram", "Time from a page's wish to its answer.");
    for (size_t i = 0; i < kBuckets.size(); ++i)
        out += "mox_answer_seconds_bucket{le=\"" + number(kBuckets[i]) + "\"} " + std::to_string(counts_[i]) + "\n";
    // The +Inf bucket counts every answer, so it equals the total.
    out += "mox_answer_seconds_bucket{le=\"+Inf\"} " + std::to_string(answers_) + "\n";
    out += "mox_answer_seconds_sum " + number(seconds_) + "\n";
    out += "mox_answer_seconds_count " + std::to_string(answers_) + "\n";
    return out;
}
