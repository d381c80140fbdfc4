// All rooms of this server and the pages in them: it reads each page's wishes, checks them
// against the room, stores the change and only then applies it and tells both seats. Called
// by the WebSocket connections, on the server's one thread.
#pragma once

#include "client_message.h"
#include "peer.h"
#include "room.h"
#include "store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// A room nobody changed or resumed for this long is removed.
inline constexpr int64_t kIdleRoomSeconds = 24 * 60 * 60;

class Lobby {
public:
    using Clock = std::function<int64_t()>;  // seconds since the epoch
    using Die = std::function<int()>;

    // The rooms play on board, which outlives the lobby.
    Lobby(Store& store, const Board& board, Clock now, Die die);

    // The rooms as stored; once, before the first page connects.
    void load();

    // A page's connection has opened: it is told the room's names (hello).
    void open(Peer& peer);
    // One text frame from a page.
    void receive(Peer& peer, std::string_view text);
    // A page's connection has ended: its seat is free for a resume, the friend is told.
    void closed(Peer& peer);
    // Removes the rooms idle for kIdleRoomSeconds, from the store and then from memory; their
    // pages are closed. Returns how many.
    size_t removeIdle();

    const Room* find(const std::string& id) const;
    size_t size() const { return rooms_.size(); }

private:
    struct Entry {
        Room room;
        Peer* peers[2] = {nullptr, nullptr};
    };

    void create(Peer& peer, const ClientMessage& m);
    void join(Peer& peer, Entry& e, const ClientMessage& m);
    void resume(Peer& peer, Entry& e, const ClientMessage& m);
    void roll(Peer& peer, Entry& e, const ClientMessage& m);
    void newGame(Peer& peer, Entry& e, const ClientMessage& m);
    void leave(Peer& peer, Entry& e);

    void seat(Peer& peer, Entry& e, int seat);
    void tell(Entry& e, const std::string& text, Peer* besides = nullptr);
    void tellPresence(Entry& e);
    void refuse(Peer& peer, Refusal why);
    // A failed store write changed nothing; both seats and the asking page hear of it.
    void storeFailed(Peer& peer, Entry* e);

    Store& store_;
    const Board& board_;
    Clock now_;
    Die die_;
    std::unordered_map<std::string, Entry> rooms_;
};
