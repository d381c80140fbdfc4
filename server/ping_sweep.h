// Idle pages are pinged and dead ones closed by one timer for all connections, instead of a
// timer each: every interval, a page heard from since the last sweep is fine, one that is
// not is pinged, and one that answered nothing for a whole interval after its ping is closed.
#pragma once

class WsSession;

// main's timer calls tick(); the sweep itself outlives the loop, so that the sessions the
// loop's end destroys can still leave it.
class PingSweep {
public:
    // The sessions register once open and leave in their destructor.
    void add(WsSession& session);
    void remove(WsSession& session);
    void tick();

private:
    WsSession* first_ = nullptr;  // a list through the sessions' own links: no memory of its own
};
