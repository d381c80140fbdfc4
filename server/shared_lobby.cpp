/*
 * Keeps rooms in a PostgreSQL database that several servers share, holding an Entry in memory for
 * each room that has a page here. Each change is one statement fenced on the room's version; it
 * raises the version and notifies the other servers on a channel. A notification, a reconnect or a
 * failure marks the entry stale, and pump then reads the room again before it handles the queued
 * wishes one by one. busy keeps a room's reads and changes in order, and the rolls of one loop
 * turn share a single commit. A timer renews the seen time of seated pages and deletes expired
 * rooms, and every callback checks alive_ before touching the lobby.
 */
#include "shared_lobby.h"

#include "player_name.h"
#include "kernel_random.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstdio>

namespace asio = boost::asio;

namespace {

// The tables, made by the first server that finds them missing; the advisory lock keeps two
// servers starting at once from racing. Retired tokens are kept for seats that went on with
// another device.
const char* const kSchema =
    "SET client_min_messages = warning;"
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(1297045586);"
    "CREATE TABLE IF NOT EXISTS rooms("
    " id text PRIMARY KEY, version bigint NOT NULL, game integer NOT NULL, touched bigint NOT NULL,"
    " name1 bytea, token1 text, left1 boolean NOT NULL DEFAULT false,"
    " seen1 bigint, here1 boolean NOT NULL DEFAULT false,"
    " name2 bytea, token2 text, left2 boolean NOT NULL DEFAULT false,"
    " seen2 bigint, here2 boolean NOT NULL DEFAULT false);"
    "CREATE TABLE IF NOT EXISTS rolls("
    " room text NOT NULL REFERENCES rooms(id) ON DELETE CASCADE, game integer NOT NULL,"
    " n integer NOT NULL, die smallint NOT NULL CHECK (die BETWEEN 1 AND 6),"
    " PRIMARY KEY(room, game, n));"
    "CREATE TABLE IF NOT EXISTS retired_tokens("
    " token text PRIMARY KEY, room text NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,"
    " seat smallint NOT NULL, at bigint GENERATED ALWAYS AS IDENTITY);"
    "CREATE INDEX IF NOT EXISTS retired_tokens_room ON retired_tokens(room);"
    "COMMIT;";
// The queries write this channel name literally in their pg_notify calls. Only connection 0
// listens on it.
const char* const kChannel = "mox_rooms";

// Columns in order: 0 version, 1 game, 2 touched, then five per seat starting at 3 and 8 (name as
// hex, token, left, seen, here). Column 13 holds the current game's rolls as "n:die" by n, and
// column 14 the retired tokens as "seat:token" by insertion order. readDone reads them by these
// indexes.
const char* const kReadRoom =
    "SELECT version, game, touched, encode(name1, 'hex'), token1, left1, seen1, here1,"
    " encode(name2, 'hex'), token2, left2, seen2, here2,"
    " (SELECT string_agg(n || ':' || die, ',' ORDER BY n) FROM rolls WHERE room = r.id AND game = r.game),"
    " (SELECT string_agg(seat || ':' || token, ',' ORDER BY at) FROM retired_tokens WHERE room = r.id)"
    " FROM rooms r WHERE id = $1";
// When the id already exists, ON CONFLICT DO NOTHING inserts nothing and sends no notification.
// change() then gets zero rows and decides again instead of overwriting. The version starts at 1,
// matching e.version = 1 set on success.
const char* const kCreate =
    "WITH ins AS (INSERT INTO rooms(id, version, game, touched, name1, token1, seen1, here1)"
    " VALUES($1, 1, 1, $2, decode($3, 'hex'), $4, $2, true) ON CONFLICT (id) DO NOTHING RETURNING id)"
    " SELECT pg_notify('mox_rooms', id || ' 1') FROM ins";
// The update is fenced on $2, the version this server last read. If another server changed the
// room since, no row is updated and nothing is notified, and the wish is decided again after a
// fresh read.
const char* const kJoin =
    "WITH upd AS (UPDATE rooms SET name2 = decode($3, 'hex'), token2 = $4, touched = $5, seen2 = $5,"
    " here2 = true, version = version + 1 WHERE id = $1 AND version = $2 RETURNING id, version)"
    " SELECT pg_notify('mox_rooms', id || ' ' || version) FROM upd";
// The rolls of one turn of the loop, each room's fenced on its own: a room whose version moved
// is left out (and read again), the others are stored in one commit.
const char* const kRolls =
    "WITH input AS (SELECT * FROM unnest($1::text[], $2::bigint[], $3::integer[], $4::integer[], $5::smallint[])"
    " AS t(id, version, game, n, die)),"
    " upd AS (UPDATE rooms r SET touched = $6, version = r.version + 1 FROM input i"
    " WHERE r.id = i.id AND r.version = i.version RETURNING r.id, r.version),"
    " ins AS (INSERT INTO rolls(room, game, n, die) SELECT i.id, i.game, i.n, i.die"
    " FROM input i JOIN upd u ON u.id = i.id RETURNING room)"
    " SELECT u.id, pg_notify('mox_rooms', u.id || ' ' || u.version) FROM upd u JOIN ins ON ins.room = u.id";
// Rolls of earlier games are deleted only when the update hit (room IN upd), so a stale wish
// neither starts a game nor deletes anything.
const char* const kNewGame =
    "WITH upd AS (UPDATE rooms SET game = $3, touched = $4, version = version + 1"
    " WHERE id = $1 AND version = $2 RETURNING id, version),"
    " del AS (DELETE FROM rolls WHERE room IN (SELECT id FROM upd) AND game < $3)"
    " SELECT pg_notify('mox_rooms', id || ' ' || version) FROM upd";
// There is one statement per seat because the column names differ; it is indexed by seat - 1.
// Clearing here means kExpire no longer counts the leaving seat as connected.
const char* const kLeave[2] = {
    "WITH upd AS (UPDATE rooms SET left1 = true, here1 = false, seen1 = $3, touched = $3,"
    " version = version + 1 WHERE id = $1 AND version = $2 RETURNING id, version)"
    " SELECT pg_notify('mox_rooms', id || ' ' || version) FROM upd",
    "WITH upd AS (UPDATE rooms SET left2 = true, here2 = false, seen2 = $3, touched = $3,"
    " version = version + 1 WHERE id = $1 AND version = $2 RETURNING id, version)"
    " SELECT pg_notify('mox_rooms', id || ' ' || version) FROM upd"};
// A resume hands out a fresh token and retires the one it used, fenced like every change.
const char* const kResume[2] = {
    "WITH upd AS (UPDATE rooms SET token1 = $3, here1 = true, seen1 = $5, version = version + 1"
    " WHERE id = $1 AND version = $2 AND token1 = $4 RETURNING id, version),"
    " ins AS (INSERT INTO retired_tokens(token, room, seat) SELECT $4, id, 1 FROM upd)"
    " SELECT pg_notify('mox_rooms', id || ' ' || version) FROM upd",
    "WITH upd AS (UPDATE rooms SET token2 = $3, here2 = true, seen2 = $5, version = version + 1"
    " WHERE id = $1 AND version = $2 AND token2 = $4 RETURNING id, version),"
    " ins AS (INSERT INTO retired_tokens(token, room, seat) SELECT $4, id, 2 FROM upd)"
    " SELECT pg_notify('mox_rooms', id || ' ' || version) FROM upd"};
// These updates carry no fence, no version bump and no notification: seen and here change no game,
// so no other server rereads the room for them.
const char* const kSeen[2] = {"UPDATE rooms SET seen1 = $2, here1 = $3 WHERE id = $1",
                              "UPDATE rooms SET seen2 = $2, here2 = $3 WHERE id = $1"};
// Renews one seat's seen for many rooms at once. $1 is an array literal such as {a,b} that sweep
// builds.
const char* const kStillHere[2] = {"UPDATE rooms SET seen1 = $2, here1 = true WHERE id = ANY($1::text[])",
                                   "UPDATE rooms SET seen2 = $2, here2 = true WHERE id = ANY($1::text[])"};
// A room nobody is connected to, on any server, whose keep has run out; a page's server
// renews its seat's seen every sweep, so a seat seen within three sweeps is connected.
const char* const kExpire =
    "DELETE FROM rooms WHERE id IN (SELECT id FROM rooms WHERE"
    " touched < CASE WHEN token2 IS NULL THEN $1::bigint ELSE $2::bigint END"
    " AND NOT (here1 AND coalesce(seen1, 0) >= $3::bigint) AND NOT (here2 AND coalesce(seen2, 0) >= $3::bigint)"
    " AND id <> ALL($4::text[]) LIMIT 100) RETURNING id";
// Fenced on the version the leave reached, so a room changed by another server after the leave is
// kept. Its rolls and retired tokens go with it through ON DELETE CASCADE.
const char* const kRemove = "DELETE FROM rooms WHERE id = $1 AND version = $2";

constexpr std::chrono::seconds kSweep(60);
// WebSocket's "Try Again Later": the page reconnects and keeps its seat and its wish.
constexpr uint16_t kTryAgainLater = 1013;
// This is three sweeps of kSweep. A seat marked here by another server counts as present for this
// long after its last renewal.
constexpr int64_t kHereSeconds = 180;
// Commits of rolls on their way at once.
constexpr int kRollCommits = 2;

// Names travel as lowercase hex and are decoded into bytea in SQL, so any byte fits inside a text
// parameter. For example, the byte 0xE9 becomes "e9".
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reads the lowercase digits that encode(..., 'hex') returns; the i + 1 bound drops a trailing odd
// digit. For example, "e9" gives 14 * 16 + 9 = 233.
std::string unhex(const std::string& text)
{
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += char(value(text[i]) * 16 + value(text[i + 1]));
    return out;
}

// The items of a comma-separated list as the room's query aggregates them.
std::vector<std::string> items(const std::string& list)
{
    std::vector<std::string> out;
    // Splits at every comma, so "1:4,2:6" gives "1:4" and "2:6". An empty list gives no items.
    for (size_t at = 0; at < list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos)
            comma = list.size();
        out.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

int64_t number(const std::optional<std::string>& text)
{
    // A SQL NULL arrives as an empty optional and counts as 0, the value Presence uses for a seat
    // never seen.
    return text ? std::atoll(text->c_str()) : 0;
}

bool sameSeats(const Room& a, const Room& b)
{
    // Retired tokens are left out of the comparison. tellChanges sends the short rolled or new
    // messages only when the seats are unchanged, and the full state otherwise.
    for (int i = 0; i < 2; ++i)
        if (a.seats[i].taken != b.seats[i].taken || a.seats[i].left != b.seats[i].left ||
            a.seats[i].name != b.seats[i].name || a.seats[i].token != b.seats[i].token)
            return false;
    return true;
}

}  // namespace

SharedLobby::SharedLobby(asio::io_context& io, const std::string& conninfo, const Board& board, Clock now, Die die,
                         KeepRules keep, size_t connections)
    : io_(io), board_(board), now_(std::move(now)), die_(std::move(die)), keep_(keep), sweepTimer_(std::make_unique<asio::steady_timer>(io))
{
    // startedAt_ starts the grace period during which sweep removes no rooms.
    startedAt_ = now_();
    // Only connection 0 listens and reports reconnects, so healthy() and storeUp follow that
    // connection alone. The others only carry queries.
    for (size_t i = 0; i < connections; ++i) {
        auto c = std::make_unique<PgConnection>(io, conninfo);
        // Every connection runs the schema when it comes up; the advisory lock inside makes
        // servers that start together create the tables one after the other.
        c->setupSql = kSchema;
        if (i == 0) {
            c->setupSql += std::string("LISTEN ") + kChannel + ";";
            c->onUp = [this] { reconnected(); };
            c->onNotify = [this](const std::string&, const std::string& payload) { notified(payload); };
        }
        c->onDown = [this, i](const std::string& why) {
            std::fprintf(stderr, "mox-server: database connection %zu lost: %s", i, why.c_str());
            if (i == 0 && metrics_) {
                metrics_->storeUp = false;
                ++metrics_->storeFailures;
            }
        };
        connections_.push_back(std::move(c));
    }
}

SharedLobby::~SharedLobby()
{
    *alive_ = false;
}

void SharedLobby::stop()
{
    // Destroying the timer cancels its pending wait, and sweep() sees the null pointer and does
    // not rearm.
    sweepTimer_.reset();
    for (auto& c : connections_)
        c->stop();
}

void SharedLobby::start()
{
    for (auto& c : connections_)
        c->start();
    // The first sweep runs at once; after that it runs every kSweep.
    sweep();
}

bool SharedLobby::healthy()
{
    // Health depends on the listening connection alone, since without it the notifications of
    // other servers are missed.
    bool up = connections_.front()->up();
    if (metrics_)
        metrics_->storeUp = up;
    return up;
}

// Picks the least-queued connection that is up. When none is up, the first connection still takes
// the query.
PgConnection& SharedLobby::pick()
{
    PgConnection* best = nullptr;
    for (auto& c : connections_)
        if (c->up() && (!best || c->queued() < best->queued()))
            best = c.get();
    return best ? *best : *connections_.front();
}

bool SharedLobby::alive(const Wish& w) const
{
    // closed() erases the peer and open() hands out a new serial, so a wish from a closed page, or
    // from an earlier life of the same Peer, fails here.
    auto it = live_.find(w.peer);
    return it != live_.end() && it->second == w.serial;
}

Presence SharedLobby::presenceOf(const Entry& e) const
{
    Presence p;
    p.now = now_();
    // A page counts as present when it is seated here, or when another server marked it here and
    // renewed seen within kHereSeconds. At now 1000 the limit is 820, so seen 900 counts and seen
    // 800 does not.
    for (int i = 0; i < 2; ++i) {
        // A device connected to another server keeps its seat's seen fresh.
        p.present[i] = e.peers[i] != nullptr || (e.here[i] && e.seen[i] >= p.now - kHereSeconds);
        p.seen[i] = e.seen[i];
    }
    return p;
}

void SharedLobby::open(Peer& peer)
{
    live_[&peer] = ++serial_;
    Entry& e = rooms_[peer.room];
    e.id = peer.room;
    e.pages.push_back(&peer);
    // A hello goes out at once only from a settled entry. Otherwise the page waits in greet for
    // the read that pump starts, and readDone greets it.
    if (e.known != Known::Not && !e.stale && !e.busy) {
        peer.send(frame(helloMessage(e.id, e.known == Known::Present ? &e.room : nullptr, boardDigest, presenceOf(e))));
        return;
    }
    e.greet.push_back(&peer);
    pump(e);
}

void SharedLobby::receive(Peer& peer, std::string_view text)
{
    // The arrival time feeds answered()'s latency measure.
    auto asked = std::chrono::steady_clock::now();
    std::optional<ClientMessage> m = parseClientMessage(text);
    // A page that is not live gets serial 0, and alive() drops its wish later anyway.
    Wish w{&peer, live_.count(&peer) ? live_[&peer] : 0, m ? *m : ClientMessage(), asked};
    if (!m)
        return refuse(w, Refusal::Bad);
    // A ping is answered at once, bypassing the queue and the store.
    if (m->kind == ClientMessage::Kind::Ping)
        return peer.send(frame(pongMessage()));
    auto it = rooms_.find(peer.room);
    if (it == rooms_.end())
        return refuse(w, Refusal::Store);
    it->second.wishes.push_back(std::move(w));
    pump(it->second);
}

void SharedLobby::closed(Peer& peer)
{
    // Erasing first makes every queued or in-flight wish of this page fail alive(), so none of
    // them is applied or answered.
    live_.erase(&peer);
    auto it = rooms_.find(peer.room);
    if (it == rooms_.end())
        return;
    Entry& e = it->second;
    auto drop = [&](std::vector<Peer*>& v) { v.erase(std::remove(v.begin(), v.end(), &peer), v.end()); };
    drop(e.pages);
    drop(e.greet);
    int s = peer.seat;
    peer.seat = 0;
    // Only the page that holds the seat frees it. A page whose seat went to another device changes
    // nothing.
    if (s != 0 && e.peers[s - 1] == &peer) {
        e.peers[s - 1] = nullptr;
        e.seen[s - 1] = now_();
        e.here[s - 1] = false;
        writeSeen(e, s, false);
        tell(e, presenceMessage(e.room, presenceOf(e)));
    }
    forgetIfIdle(e.id);
}

void SharedLobby::writeSeen(Entry& e, int seat, bool here)
{
    // Only when a page was last connected depends on it: a failure loses no game.
    pick().query(kSeen[seat - 1], {e.id, std::to_string(now_()), here ? "true" : "false"}, [](PgAnswer&) {});
}

// An entry stays while pages are connected, a query is out, wishes wait or a roll is in doubt.
// Otherwise it is dropped, and the next open reads the room afresh.
void SharedLobby::forgetIfIdle(const std::string& id)
{
    auto it = rooms_.find(id);
    if (it == rooms_.end())
        return;
    Entry& e = it->second;
    if (e.pages.empty() && !e.busy && e.wishes.empty() && !e.doubt)
        rooms_.erase(it);
}

void SharedLobby::pump(Entry& e)
{
    // Every read, change and roll sets busy, and its answer clears it and calls pump again, so one
    // room's queries run one at a time.
    while (!e.busy) {
        // A read comes first when nothing is known, when the entry is stale, or when pages wait
        // for a hello about a room last found missing.
        if (e.known == Known::Not || e.stale || (!e.greet.empty() && e.known == Known::Absent))
            return read(e);
        if (e.wishes.empty())
            return forgetIfIdle(e.id);
        Wish w = std::move(e.wishes.front());
        e.wishes.pop_front();
        // Wishes of closed pages are dropped unanswered.
        if (!alive(w))
            continue;
        // A wish for a room read as missing is answered after reading it again: another
        // server may have made it since.
        if (e.known == Known::Absent && w.m.kind != ClientMessage::Kind::Create && !w.retried) {
            w.retried = true;
            e.wishes.push_front(std::move(w));
            e.stale = true;
            continue;
        }
        handle(e, w);
    }
}

void SharedLobby::read(Entry& e)
{
    e.busy = true;
    // The callback carries the id, not the entry, and readDone looks the entry up again.
    std::string id = e.id;
    std::weak_ptr<bool> alive = alive_;
    pick().query(kReadRoom, {id}, [this, alive, id](PgAnswer& a) {
        if (!alive.expired())
            readDone(id, a);
    });
}

void SharedLobby::readDone(const std::string& id, PgAnswer& a)
{
    auto it = rooms_.find(id);
    if (it == rooms_.end())
        return;
    Entry& e = it->second;
    e.busy = false;
    std::string fault;
    Room fresh;
    Known known = Known::Absent;
    // A failed query and a stored roll that does not fit both lead to the fault path below.
    if (!a.ok) {
        fault = a.error;
    } else if (a.rows() == 1) {
        known = Known::Present;
        fresh.id = id;
        fresh.game = int32_t(number(a.text(0, 1)));
        fresh.touched = number(a.text(0, 2));
        for (int i = 0; i < 2; ++i) {
            // Seat i's five columns start at 3 + 5i: name, token, left, seen, here. For seat 2
            // that is 8.
            int c = 3 + 5 * i;
            Seat& s = fresh.seats[i];
            auto token = a.text(0, c + 1);
            // A seat is taken exactly when its token column is not NULL.
            s.taken = token.has_value();
            s.token = token.value_or("");
            s.name = unhex(a.text(0, c).value_or(""));
            // PostgreSQL returns booleans as the text "t" or "f".
            s.left = a.text(0, c + 2) == std::optional<std::string>("t");
        }
        // The dice are replayed by the rules, numbered from 1 without a gap.
        for (const std::string& one : items(a.text(0, 13).value_or(""))) {
            // Each item is "n:die", so "3:5" gives n 3 and die 5. storedRollFault checks it
            // against the dice replayed so far.
            int64_t n = std::atoll(one.c_str());
            int64_t die = std::atoll(one.substr(one.find(':') + 1).c_str());
            std::string why = storedRollFault(fresh, n, die);
            if (!why.empty()) {
                fault = "room " + id + ": " + why;
                break;
            }
            fresh.addDie(board_, int32_t(die));
        }
        // The tokens each seat held before, oldest first; the last few are known.
        for (const std::string& one : items(a.text(0, 14).value_or(""))) {
            // Each item is "seat:token", so the token starts at index 2. Seat '2' maps to index 1
            // and anything else to index 0.
            int seat = one[0] == '2' ? 1 : 0;
            auto& list = fresh.seats[size_t(seat)].retired;
            list.push_back(one.substr(2));
            // Items come in identity order, so dropping the front keeps the newest kRetiredTokens,
            // as rotateToken does.
            if (list.size() > kRetiredTokens)
                list.erase(list.begin());
        }
    }
    // The entry is left stale, so the next wish or open reads the room again. Pages awaiting a
    // hello get 1013 and reconnect.
    if (!fault.empty()) {
        // Nothing is said about the room: its pages try again.
        std::fprintf(stderr, "mox-server: store: %s\n", fault.c_str());
        if (metrics_)
            ++metrics_->storeFailures;
        for (Peer* p : e.greet)
            p->close(kTryAgainLater);
        e.greet.clear();
        for (Wish& w : e.wishes)
            if (alive(w))
                refuse(w, Refusal::Store);
        e.wishes.clear();
        e.stale = true;
        return forgetIfIdle(id);
    }
    // The old copy lets tellChanges tell the pages only what differs from what they were told.
    Room before = e.room;
    Known knownBefore = e.known;
    e.known = known;
    if (known == Known::Present) {
        e.room = std::move(fresh);
        // The version is column 0; seen and here sit at 6 and 7 for seat 1 and at 11 and 12 for
        // seat 2.
        e.version = number(a.text(0, 0));
        for (int i = 0; i < 2; ++i) {
            e.seen[i] = number(a.text(0, 6 + 5 * i));
            e.here[i] = a.text(0, 7 + 5 * i) == std::optional<std::string>("t");
        }
    } else {
        e.room = Room();
        e.version = 0;
    }
    // A change announced while this read was on its way may be newer than what it found.
    e.stale = e.announced > e.version;
    e.announced = 0;
    // Differences go to seated pages before the waiting pages are greeted and the queue resumes.
    tellChanges(e, before, knownBefore);
    auto p = presenceOf(e);
    for (Peer* page : e.greet)
        page->send(frame(helloMessage(e.id, e.known == Known::Present ? &e.room : nullptr, boardDigest, p)));
    e.greet.clear();
    pump(e);
}

void SharedLobby::tellChanges(Entry& e, const Room& before, Known knownBefore)
{
    if (e.doubt) {
        // A roll whose commit was cut off: in the room now, it is told below with the others;
        // else it was not stored, and the page sends its wish again.
        Wish w = std::move(*e.doubt);
        e.doubt.reset();
        // The roll counts as stored when the room is in the wish's game and holds at least n dice.
        // A wish for roll 5 of game 2 counts once game 2 has five or more dice, and its rolled
        // message then goes out below.
        bool stored = e.known == Known::Present && e.room.game == w.m.game && int32_t(e.room.dice().size()) >= w.m.n;
        if (!stored && alive(w))
            refuse(w, Refusal::Store);
    }
    // Pages can only be told differences from a room they already knew.
    if (knownBefore != Known::Present)
        return;
    if (e.known != Known::Present) {
        // Removed by another server while nobody was connected there.
        for (Peer* p : std::vector<Peer*>(e.pages)) {
            p->seat = 0;
            p->close(kClosedRoomRemoved);
        }
        e.peers[0] = e.peers[1] = nullptr;
        return;
    }
    // A seat taken elsewhere with another token is no longer this page's.
    for (int i = 0; i < 2; ++i)
        if (e.peers[i] && e.room.seats[i].token != before.seats[i].token) {
            e.peers[i]->seat = 0;
            e.peers[i]->close(kClosedSeatTakenElsewhere);
            e.peers[i] = nullptr;
        }
    const auto& now = e.room.dice();
    const auto& was = before.dice();
    // The dice extend when the game is the same and the old dice are a prefix of the new. For
    // example, [3,5] becoming [3,5,2,6] sends rolls 3 and 4; anything that is neither this nor a
    // plain next game sends the whole state.
    bool extends = e.room.game == before.game && now.size() >= was.size() && std::equal(was.begin(), was.end(), now.begin());
    if (sameSeats(before, e.room) && extends) {
        for (size_t k = was.size(); k < now.size(); ++k)
            tell(e, rolledMessage(e.room.game, int32_t(k + 1), now[k]));
    } else if (sameSeats(before, e.room) && e.room.game == before.game + 1 && now.empty()) {
        tell(e, newGameMessage(e.room.game));
    } else {
        tell(e, stateMessage(e.room, presenceOf(e)));
    }
}

// Returns true when a query was started for the wish. Every refusal and every dropped stale wish
// returns false.
bool SharedLobby::handle(Entry& e, Wish& w)
{
    Peer& peer = *w.peer;
    const ClientMessage& m = w.m;
    int64_t now = now_();
    using Kind = ClientMessage::Kind;
    if (m.kind == Kind::Create) {
        if (peer.seat != 0)
            return refuse(w, Refusal::Bad), false;
        // Create on a room known present is Full. For an absent room, the insert itself still
        // guards against another server creating it first.
        if (e.known == Known::Present)
            return refuse(w, Refusal::Full), false;
        std::string name = playerName(m.name);
        // A name that shows nothing but '?' and blanks is as good as none.
        if (!showsSomething(m.name))
            return refuse(w, Refusal::Bad), false;
        // A retried create already asked the limiter on its first pass.
        if (!w.retried && !creations_.allow(peer.address, now))
            return refuse(w, Refusal::Rate), false;
        std::string token = randomToken();
        // The parameters are $1 id, $2 time (used for both touched and seen1), $3 hex name and $4
        // token.
        change(e, std::move(w), kCreate, {e.id, std::to_string(now), hex(name), token},
               [this, name, token, now](Entry& e, Wish& w) {
                   e.known = Known::Present;
                   e.version = 1;
                   e.room = Room();
                   e.room.id = e.id;
                   e.room.touched = now;
                   e.room.seats[0].taken = true;
                   e.room.seats[0].name = name;
                   e.room.seats[0].token = token;
                   e.here[0] = true;
                   e.seen[0] = now;
                   if (metrics_)
                       ++metrics_->roomsCreated;
                   seat(e, *w.peer, 1);
               });
        return true;
    }
    // Every other wish needs the room read as present.
    if (e.known != Known::Present)
        return refuse(w, Refusal::Unknown), false;
    switch (m.kind) {
    case Kind::Join: {
        if (peer.seat != 0)
            return refuse(w, Refusal::Bad), false;
        if (e.room.seats[1].taken)
            return refuse(w, Refusal::Full), false;
        std::string name = playerName(m.name);
        // A name that shows nothing but '?' and blanks is as good as none.
        if (!showsSomething(m.name))
            return refuse(w, Refusal::Bad), false;
        std::string token = randomToken();
        // $2 is the fence version; $5 sets both touched and seen2.
        change(e, std::move(w), kJoin,
               {e.id, std::to_string(e.version), hex(name), token, std::to_string(now)},
               [this, name, token, now](Entry& e, Wish& w) {
                   Seat& s = e.room.seats[1];
                   s.taken = true;
                   s.name = name;
                   s.token = token;
                   e.room.touched = now;
                   e.here[1] = true;
                   e.seen[1] = now;
                   seat(e, *w.peer, 2);
               });
        return true;
    }
    case Kind::Resume: {
        // A token no seat holds now is told apart: Left when its seat was left, Moved when it was
        // retired from a seat still in play, and Unknown otherwise.
        int s = e.room.seatOfToken(m.token);
        if (s == 0) {
            if (e.room.leftWith(m.token))
                return refuse(w, Refusal::Left), false;
            int before = e.room.seatThatHeld(m.token);
            if (before == 0)
                return refuse(w, Refusal::Unknown), false;
            return refuse(w, e.room.seats[size_t(before - 1)].left ? Refusal::Left : Refusal::Moved), false;
        }
        // A page that already holds a seat may resume only that seat.
        if (peer.seat != 0 && peer.seat != s)
            return refuse(w, Refusal::Bad), false;
        std::string fresh = randomToken();
        std::string used = m.token;
        // kResume also requires the used token to still be current, so when two devices resume
        // with the same token only the first gets the seat.
        change(e, std::move(w), kResume[s - 1], {e.id, std::to_string(e.version), fresh, used, std::to_string(now)},
               [this, s, fresh, now](Entry& e, Wish& w) {
                   e.room.rotateToken(s, fresh);
                   Peer* old = e.peers[s - 1];
                   // Another page of this server that holds the seat is closed; the resuming page
                   // takes it.
                   if (old && old != w.peer) {
                       old->seat = 0;
                       e.peers[s - 1] = nullptr;
                       old->close(kClosedSeatTakenElsewhere);
                   }
                   e.here[s - 1] = true;
                   e.seen[s - 1] = now;
                   seat(e, *w.peer, s);
               });
        return true;
    }
    case Kind::Roll: {
        Refusal why = e.room.checkRoll(peer.seat, m.game, m.n);
        // The roll another server stored for the same wish was told already.
        if (why == Refusal::Stale && w.retried)
            return false;
        if (why != Refusal::None)
            return refuse(w, why), false;
        // Stored with the other rolls of this turn of the loop, in one commit.
        e.busy = true;
        // The first roll of a loop turn posts storeRolls, and later rolls join rolls_ and go with
        // it, so rolls of many rooms share one commit. busy holds this room's next wish until
        // rollDone.
        if (rolls_.empty()) {
            std::weak_ptr<bool> alive = alive_;
            asio::post(io_, [this, alive] {
                if (!alive.expired())
                    storeRolls();
            });
        }
        // The die is drawn before it is stored, so the die told is the die stored. The version is
        // this room's fence.
        rolls_.push_back({e.id, e.version, die_(), now, std::move(w)});
        return true;
    }
    case Kind::New: {
        Refusal why = e.room.checkNewGame(peer.seat, m.game);
        // A stale new-game wish is dropped unanswered, because the room has already moved on.
        if (why == Refusal::Stale)
            return false;
        if (why != Refusal::None)
            return refuse(w, why), false;
        // The wish names the game just finished, so at game 3 the new game is 4.
        int32_t game = m.game + 1;
        change(e, std::move(w), kNewGame, {e.id, std::to_string(e.version), std::to_string(game), std::to_string(now)},
               [this, game, now](Entry& e, Wish&) {
                   e.room.startGame(game);
                   e.room.touched = now;
                   tell(e, newGameMessage(game));
               });
        return true;
    }
    case Kind::Leave: {
        int s = peer.seat;
        // Only the page that actually holds the seat may leave it.
        if (s == 0 || e.peers[s - 1] != &peer)
            return refuse(w, Refusal::Bad), false;
        change(e, std::move(w), kLeave[s - 1], {e.id, std::to_string(e.version), std::to_string(now)},
               [this, s, now](Entry& e, Wish& w) {
                   e.room.seats[s - 1].left = true;
                   e.room.touched = now;
                   e.peers[s - 1] = nullptr;
                   e.here[s - 1] = false;
                   e.seen[s - 1] = now;
                   w.peer->seat = 0;
                   tell(e, presenceMessage(e.room, presenceOf(e)));
                   // The leaving page is no longer seated, so tell() skips it and it gets the
                   // presence directly.
                   w.peer->send(frame(presenceMessage(e.room, presenceOf(e))));
                   // Once neither seat can play again, the room is deleted.
                   auto gone = [](const Seat& seat) { return seat.left || !seat.taken; };
                   if (gone(e.room.seats[0]) && gone(e.room.seats[1]))
                       pick().query(kRemove, {e.id, std::to_string(e.version)}, [](PgAnswer&) {});
               });
        return true;
    }
    default:
        return false;
    }
}

void SharedLobby::change(Entry& e, Wish w, std::string sql, std::vector<PgConnection::Param> params,
                         std::function<void(Entry&, Wish&)> applied)
{
    e.busy = true;
    std::string id = e.id;
    std::weak_ptr<bool> alive = alive_;
    // The wish moves into a shared_ptr so that the copyable callback can carry it.
    auto wish = std::make_shared<Wish>(std::move(w));
    pick().query(std::move(sql), std::move(params), [this, alive, id, wish, applied](PgAnswer& a) {
        if (alive.expired())
            return;
        auto it = rooms_.find(id);
        if (it == rooms_.end())
            return;
        Entry& e = it->second;
        e.busy = false;
        Wish& w = *wish;
        if (a.ok && a.rows() == 1) {
            // The statement raised the stored version by one, so the local copy follows without a
            // read, and notified() then ignores the matching notification.
            ++e.version;
            if (this->alive(w))
                applied(e, w);
            else if (w.m.kind != ClientMessage::Kind::Create)
                e.stale = true;  // stored, but its page is gone: read it back for the others
            // A stored change counts as answered even when its page is gone.
            answered(w);
        } else if (a.unknown) {
            // Cut off during its commit: nothing is told before the room is read again.
            std::fprintf(stderr, "mox-server: store: outcome unknown: %s", a.error.c_str());
            if (metrics_)
                ++metrics_->storeFailures;
            e.stale = true;
            if (w.m.kind == ClientMessage::Kind::Roll)
                e.doubt = std::move(w);
            else if (this->alive(w))
                refuse(w, Refusal::Store);
        } else if (a.ok || a.sqlState == "23505") {
            // Zero rows means the fence or the insert found the room changed. 23505 is
            // PostgreSQL's unique violation. Either way the room is read again and the wish
            // decided anew.
            decideAgain(e, std::move(w));
        } else {
            changeFailed(e, w, a.error);
        }
        // Each answer resumes the room's queue.
        pump(e);
    });
}

void SharedLobby::storeRolls()
{
    // While commits are on their way, the rolls that arrive wait and go together in the next:
    // the slower the database, the larger each commit, rather than the longer the queue.
    if (rolls_.empty() || rollCommits_ >= kRollCommits)
        return;
    // rollCommits_ counts the commits out. Each answer lowers it and calls storeRolls again, which
    // sends whatever gathered meanwhile.
    ++rollCommits_;
    std::vector<Roll> rolls = std::move(rolls_);
    rolls_.clear();
    // Builds five parallel array literals, one element per roll, for unnest in kRolls. For
    // example, two rolls give ids {a,b} and dice {4,6}.
    std::string ids = "{", versions = "{", games = "{", ns = "{", dice = "{";
    for (const Roll& r : rolls) {
        auto add = [&](std::string& list, const std::string& v) { list += (list.size() > 1 ? "," : "") + v; };
        add(ids, r.room);
        add(versions, std::to_string(r.version));
        add(games, std::to_string(r.wish.m.game));
        add(ns, std::to_string(r.wish.m.n));
        add(dice, std::to_string(r.die));
    }
    std::weak_ptr<bool> alive = alive_;
    auto held = std::make_shared<std::vector<Roll>>(std::move(rolls));
    int64_t now = now_();
    pick().query(kRolls, {ids + "}", versions + "}", games + "}", ns + "}", dice + "}", std::to_string(now)},
                 [this, alive, held](PgAnswer& a) {
                     if (alive.expired())
                         return;
                     --rollCommits_;
                     std::unordered_map<std::string, bool> stored;
                     // Each returned row names a room whose fenced update and roll insert both
                     // took effect.
                     for (int i = 0; i < a.rows(); ++i)
                         stored[a.text(i, 0).value_or("")] = true;
                     // rollDone runs for every roll, stored or not, so each room's busy is cleared
                     // and its queue pumped.
                     for (Roll& r : *held)
                         rollDone(r, a, stored.count(r.room) > 0);
                     storeRolls();
                 });
}

void SharedLobby::decideAgain(Entry& e, Wish&& w)
{
    // Another server changed the room first: read it again and decide once more.
    e.stale = true;
    // retried makes a roll that then reads as Stale be dropped, lets a create skip the rate limit,
    // and stops an absent-room wish from being reread twice.
    w.retried = true;
    e.wishes.push_front(std::move(w));
}

void SharedLobby::changeFailed(Entry& e, Wish& w, const std::string& error)
{
    std::fprintf(stderr, "mox-server: store: %s", error.c_str());
    if (metrics_)
        ++metrics_->storeFailures;
    // The next pass reads the room rather than trusting the local copy.
    e.stale = true;
    if (alive(w))
        refuse(w, Refusal::Store);
}

void SharedLobby::rollDone(Roll& r, PgAnswer& a, bool stored)
{
    auto it = rooms_.find(r.room);
    if (it == rooms_.end())
        return;
    Entry& e = it->second;
    e.busy = false;
    Wish& w = r.wish;
    if (a.ok && stored) {
        // The die is applied locally as kRolls stored it, in step with the version raised there.
        ++e.version;
        e.room.addDie(board_, r.die);
        e.room.touched = r.touched;
        tell(e, rolledMessage(w.m.game, w.m.n, r.die));
        if (metrics_)
            ++metrics_->rolls;
        answered(w);
    } else if (a.unknown) {
        // Cut off during its commit: nothing is told before the room is read again.
        if (metrics_)
            ++metrics_->storeFailures;
        e.stale = true;
        // tellChanges settles the doubt after the read and refuses the roll only if it did not
        // land.
        e.doubt = std::move(w);
    } else if (a.ok) {
        // The commit worked but this room's fence failed: its version had moved.
        decideAgain(e, std::move(w));
    } else {
        changeFailed(e, w, a.error);
    }
    pump(e);
}

void SharedLobby::reconnected()
{
    // Notifications sent while this server was away are lost: every room in use is read again.
    if (metrics_)
        metrics_->storeUp = true;
    for (auto& [id, e] : rooms_) {
        e.stale = true;
        pump(e);
    }
}

void SharedLobby::notified(const std::string& payload)
{
    size_t space = payload.find(' ');
    auto it = rooms_.find(payload.substr(0, space));
    if (it == rooms_.end())
        return;
    Entry& e = it->second;
    // The payload is "id version", so "abc 7" while e.version is 7 is this server's own change or
    // one already read, and is ignored.
    int64_t version = space == std::string::npos ? 0 : std::atoll(payload.c_str() + space + 1);
    if (e.known == Known::Present && version <= e.version)
        return;  // our own change, or one we have read
    // While a query is out, the highest announced version is kept so that readDone knows whether
    // its answer is already old.
    if (e.busy)
        e.announced = std::max(e.announced, version);
    e.stale = true;
    pump(e);
}

void SharedLobby::sweep()
{
    int64_t now = now_();
    std::string here[2] = {"{", "{"};
    std::string inUse = "{";
    // Only rooms with a page here are listed. kExpire spares them, and seats held by a page here
    // get seen renewed.
    for (auto& [id, e] : rooms_) {
        if (e.pages.empty())
            continue;
        inUse += (inUse.size() > 1 ? "," : "") + id;
        for (int i = 0; i < 2; ++i)
            if (e.peers[i])
                here[i] += (here[i].size() > 1 ? "," : "") + id;
    }
    for (int i = 0; i < 2; ++i)
        if (here[i].size() > 1)
            pick().query(kStillHere[i], {here[i] + "}", std::to_string(now)}, [](PgAnswer&) {});
    // No room is removed until graceSeconds after start. With the default of 300 s, the first
    // removals come at the first sweep after five minutes.
    if (now >= startedAt_ + keep_.graceSeconds) {
        std::weak_ptr<bool> alive = alive_;
        // $1 is the invitation cut-off, used for rooms without a second token; $2 is the game
        // cut-off, $3 the presence cut-off and $4 the ids in use here.
        pick().query(kExpire,
                     {std::to_string(now - keep_.inviteSeconds), std::to_string(now - keep_.gameSeconds),
                      std::to_string(now - kHereSeconds), inUse + "}"},
                     [alive](PgAnswer& a) {
                         if (!alive.expired() && a.ok && a.rows() > 0)
                             std::fprintf(stderr, "mox-server: removed %d idle rooms\n", a.rows());
                     });
    }
    if (!sweepTimer_)
        return;
    std::weak_ptr<bool> alive = alive_;
    sweepTimer_->expires_after(kSweep);
    sweepTimer_->async_wait([this, alive](boost::system::error_code ec) {
        if (!ec && !alive.expired())
            sweep();
    });
}

void SharedLobby::seat(Entry& e, Peer& peer, int s)
{
    e.peers[s - 1] = &peer;
    peer.seat = s;
    // Only the seated page receives its token; every seated page, this one included, then gets the
    // full state.
    peer.send(frame(seatMessage(s, e.room.seats[s - 1].token)));
    tell(e, stateMessage(e.room, presenceOf(e)));
}

void SharedLobby::tell(Entry& e, const std::string& text)
{
    // The frame is built once and shared by all recipients. Pages that only opened the room hear
    // nothing from tell().
    auto shared = frame(text);
    for (Peer* p : e.peers)
        if (p)
            p->send(shared);
}

void SharedLobby::refuse(Wish& w, Refusal why)
{
    if (metrics_)
        metrics_->refused(why);
    if (why == Refusal::Store) {
        // Both seats hear of it, as with the other store.
        auto it = rooms_.find(w.peer->room);
        if (it != rooms_.end())
            for (Peer* p : it->second.peers)
                if (p && p != w.peer)
                    p->send(frame(errorMessage(why)));
    }
    w.peer->send(frame(errorMessage(why)));
    // Every refusal counts as an answer for the latency metric.
    answered(w);
}

void SharedLobby::answered(const Wish& w)
{
    if (metrics_)
        metrics_->answered(std::chrono::steady_clock::now() - w.asked);
}
