// Idle pages are pinged and dead ones closed by one timer for all connections, instead of a
// timer each: every interval, a page heard from since the last sweep is fine, one that is
// not is pinged, and one that answered nothing for a whole interval after its ping is closed.
// A page that pings on its own is watched more closely: a second timer closes it once it has
// been silent for kHeartbeatSilence, so that its friend learns of a dead link in seconds.
#pragma once

#include <chrono>

// A page that goes silent while its heartbeat runs every 3 s is gone after this.
inline constexpr std::chrono::seconds kHeartbeatSilence{10};

// What the sweep walks: a connection registers once open and leaves in its destructor. The
// links live in the connection, so the sweep holds no memory of its own.
class Swept {
public:
    // Once an interval.
    virtual void sweep() = 0;
    // Once a second: closes a page that pings on its own once silent for kHeartbeatSilence.
    virtual void checkSilence(std::chrono::steady_clock::time_point now) = 0;

protected:
    ~Swept() = default;

private:
    friend class PingSweep;
    Swept* prev_ = nullptr;
    Swept* next_ = nullptr;
    bool listed_ = false;
};

// main's timers call tick() and checkSilence(); the sweep itself outlives the loop, so that
// the connections the loop's end destroys can still leave it.
class PingSweep {
public:
    void add(Swept& connection);
    void remove(Swept& connection);
    void tick();
    void checkSilence();

private:
    Swept* first_ = nullptr;
};
