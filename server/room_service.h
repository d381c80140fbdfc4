// What the connections ask of the rooms, whichever store keeps them: the lobby on a SQLite
// file of its own (lobby.h) or the shared lobby on a PostgreSQL database that several servers
// use at once (shared_lobby.h).
#pragma once

#include "peer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class RoomService {
public:
    virtual ~RoomService() = default;
    // A page's connection has opened: it is told the room's summary (hello), or closed with
    // 1013 when the room cannot be read now.
    virtual void open(Peer& peer) = 0;
    // One text frame from a page.
    virtual void receive(Peer& peer, std::string_view text) = 0;
    // A page's connection has ended (also one that never opened).
    virtual void closed(Peer& peer) = 0;
    // Rooms held in memory.
    virtual size_t size() const = 0;
    // The store answers and can write: /healthz.
    virtual bool healthy() = 0;
    // The store's bytes on this machine (0: kept elsewhere).
    virtual int64_t storeBytes() const = 0;
};

// How long rooms are kept, in seconds: a game after its last change, an invitation nobody
// joined after its creation, and no removal at all this long after the start, so that the
// pages of a restarted server come back first. A room with a connected page is never removed.
struct KeepRules {
    int64_t gameSeconds = 30 * 24 * 60 * 60;
    int64_t inviteSeconds = 48 * 60 * 60;
    int64_t graceSeconds = 5 * 60;
};
