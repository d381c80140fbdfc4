// The rooms kept in a PostgreSQL database that several servers share, any of them serving any
// room. A room is read when a page opens it and forgotten when its last page has gone. Each
// change is one statement: a compare-and-set on the room's version together with the change
// itself (rolls are unique by room, game and number), so of two servers that change a room at
// once one wins; the other reads the room again, tells its pages what happened and throws its
// own die away unseen. Each change is announced (NOTIFY), so a room whose pages sit on two
// servers is told every roll on both. A page is told nothing before the database answered, and
// `unknown` only when it answered that the room does not exist.
#pragma once

#include "client_message.h"
#include "creation_limit.h"
#include "metrics.h"
#include "pg_connection.h"
#include "room.h"
#include "room_service.h"
#include "server_message.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class SharedLobby : public RoomService {
public:
    using Clock = std::function<int64_t()>;
    using Die = std::function<int()>;

    SharedLobby(boost::asio::io_context& io, const std::string& conninfo, const Board& board, Clock now, Die die,
                KeepRules keep, size_t connections = 4);
    ~SharedLobby() override;

    // Connects; pages are answered 1013 or `store` until the database answers.
    void start();
    // Lets go of the database and the loop's timers, before the loop ends.
    void stop();
    void setMetrics(Metrics* metrics) { metrics_ = metrics; }
    std::string boardDigest;

    void open(Peer& peer) override;
    void receive(Peer& peer, std::string_view text) override;
    void closed(Peer& peer) override;
    size_t size() const override { return rooms_.size(); }
    bool healthy() override;
    int64_t storeBytes() const override { return 0; }

private:
    struct Wish {
        Peer* peer;
        uint64_t serial;
        ClientMessage m;
        std::chrono::steady_clock::time_point asked;
        bool retried = false;  // once more after the room was read again
    };
    enum class Known { Not, Absent, Present };
    struct Entry {
        std::string id;
        Known known = Known::Not;
        bool stale = false;   // to be read again before the next wish
        bool busy = false;    // a read or a change is on its way
        Room room;
        int64_t version = 0;
        int64_t seen[2] = {0, 0};
        bool here[2] = {false, false};  // in the database: a device connected (maybe elsewhere)
        Peer* peers[2] = {nullptr, nullptr};
        std::vector<Peer*> pages;  // every open page of the room, seated or not
        std::vector<Peer*> greet;  // pages waiting for their hello
        std::deque<Wish> wishes;
        std::optional<Wish> doubt;  // a roll whose commit was cut off
    };

    struct Roll {
        std::string room;
        int64_t version;
        int32_t die;
        int64_t touched;
        Wish wish;
    };

    bool alive(const Wish& w) const;
    void storeRolls();
    void rollDone(Roll& r, PgAnswer& a, bool stored);
    PgConnection& pick();
    void pump(Entry& e);
    void read(Entry& e);
    void readDone(const std::string& id, PgAnswer& a);
    void tellChanges(Entry& e, const Room& before, Known knownBefore);
    bool handle(Entry& e, Wish& w);  // true: a change is on its way
    void change(Entry& e, Wish w, std::string sql, std::vector<PgConnection::Param> params,
                std::function<void(Entry&, Wish&)> applied);
    void forgetIfIdle(const std::string& id);
    void reconnected();
    void notified(const std::string& payload);
    void sweep();
    void writeSeen(Entry& e, int seat, bool here);

    void seat(Entry& e, Peer& peer, int s);
    void tell(Entry& e, const std::string& text);
    Presence presenceOf(const Entry& e) const;
    void refuse(Wish& w, Refusal why);
    void answered(const Wish& w);

    boost::asio::io_context& io_;
    const Board& board_;
    Clock now_;
    Die die_;
    KeepRules keep_;
    int64_t startedAt_;
    std::vector<std::unique_ptr<PgConnection>> connections_;  // the first also listens
    std::unordered_map<std::string, Entry> rooms_;
    std::unordered_map<Peer*, uint64_t> live_;
    std::vector<Roll> rolls_;  // waiting for the end of this turn of the loop, or for a commit
    int rollCommits_ = 0;      // on their way
    uint64_t serial_ = 0;
    CreationLimit creations_;
    Metrics* metrics_ = nullptr;
    std::unique_ptr<boost::asio::steady_timer> sweepTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
