// Idle pages are pinged and dead ones closed by one timer for all connections, instead of a
// timer each: every interval, a page heard from since the last sweep is fine, one that is
// not is pinged, and one that answered nothing for a whole interval after its ping is closed.
#pragma once

class WsConnection;

// main's timer calls tick(); the sweep itself outlives the loop, so that the connections the
// loop's end destroys can still leave it.
class PingSweep {
public:
    // The connections register once open and leave in their destructor.
    void add(WsConnection& connection);
    void remove(WsConnection& connection);
    void tick();

private:
    WsConnection* first_ = nullptr;  // a list through the connections' own links: no memory of its own
};
