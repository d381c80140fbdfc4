// All rooms of this server and the pages in them: it reads each page's wishes, checks them
// against the room, stores the change and only then applies it and tells both seats. Called
// by the WebSocket connections, on the server's one thread.
#pragma once

#include "client_message.h"
#include "creation_limit.h"
#include "metrics.h"
#include "peer.h"
#include "room.h"
#include "room_service.h"
#include "server_message.h"
#include "store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Rooms removed at most by one call of removeIdle(): one short transaction.
inline constexpr size_t kExpiryBatch = 100;

class Lobby : public RoomService {
public:
    using Clock = std::function<int64_t()>;  // seconds since the epoch
    using Die = std::function<int()>;
    // Runs work once the loop has handled what has already arrived.
    using Later = std::function<void(std::function<void()>)>;

    // The rooms play on board, which outlives the lobby.
    Lobby(Store& store, const Board& board, Clock now, Die die);

    // With it, the rolls that arrive in one turn of the loop share one commit, and are told
    // once it is stored; without, each roll is committed at once.
    void commitRollsLater(Later later) { later_ = std::move(later); }
    // Rooms at most; beyond, create is refused with "busy" (0: no bound).
    void setMaxRooms(size_t rooms) { maxRooms_ = rooms; }
    void setMetrics(Metrics* metrics) { metrics_ = metrics; }
    // How long rooms nobody is connected to are kept; the grace counts from the lobby's making.
    void setKeep(const KeepRules& keep) { keep_ = keep; }

    // The rooms as stored; once, before the first page connects.
    void load();

    // A page's connection has opened: it is told the room's names (hello).
    void open(Peer& peer) override;
    // One text frame from a page.
    void receive(Peer& peer, std::string_view text) override;
    // A page's connection has ended: its seat is free for a resume, the friend is told.
    void closed(Peer& peer) override;
    bool healthy() override { return store_.writable(); }
    int64_t storeBytes() const override { return store_.bytesOnDisk(); }
    // Removes up to `most` rooms nobody is connected to that outlived the keep rules, from the
    // store and then from memory; none in the grace after the start. Returns how many.
    size_t removeIdle(size_t most = kExpiryBatch);
    // Commits the rolls waiting for their commit and tells them (or their failure).
    void commitRolls();
    // Tells the failed wishes not yet told on stderr: by main's timer once a second, and at
    // the end (final), so that the last count is never lost.
    void tellStoreFailures(bool final) { reportStoreFailure(0, final); }

    const Room* find(const std::string& id) const;

    std::string boardDigest;  // the board's digest (board_digest.h), told in every hello
    size_t size() const override { return rooms_.size(); }

private:
    struct Entry {
        Room room;
        Peer* peers[2] = {nullptr, nullptr};
        int64_t seen[2] = {0, 0};  // when each seat's page was last connected (0: not since the start)
    };
    // The seats' last-seen times as the pages are told them: 0 (null) while connected.
    Presence presenceOf(const Entry& e) const;

    void handle(Peer& peer, std::string_view text);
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
    // Counts failed wishes; one line on stderr at most once a second says why and how many,
    // however many fail.
    void reportStoreFailure(size_t wishes, bool now = false);

    // The rolls of the open transaction: each room as it was before them, and what is told
    // once they are stored.
    struct Told {
        std::string room;
        std::string text;
        std::chrono::steady_clock::time_point asked;
    };
    struct Group {
        std::unordered_map<std::string, Room> before;
        std::vector<Told> told;
    };
    void failRolls(Group& group);

    Store& store_;
    const Board& board_;
    Clock now_;
    Die die_;
    std::unordered_map<std::string, Entry> rooms_;
    Later later_;
    Group group_;
    size_t maxRooms_ = 0;
    CreationLimit creations_;
    Metrics* metrics_ = nullptr;
    KeepRules keep_;
    int64_t startedAt_ = 0;
    std::chrono::steady_clock::time_point asked_;  // of the wish being handled
    bool answerLater_ = false;                     // it waits for the commit
    size_t failedWishes_ = 0;                      // since the last line on stderr
    std::chrono::steady_clock::time_point lastFailureLine_;
};
