#include "lobby.h"

#include "kernel_random.h"
#include "player_name.h"
#include "server_message.h"

#include <cstdio>
#include <vector>

Lobby::Lobby(Store& store, const Board& board, Clock now, Die die)
    : store_(store), board_(board), now_(std::move(now)), die_(std::move(die))
{
    startedAt_ = now_();
}

Presence Lobby::presenceOf(const Entry& e) const
{
    Presence p;
    for (int i = 0; i < 2; ++i) {
        p.present[i] = e.peers[i] != nullptr;
        p.seen[i] = e.seen[i];
    }
    p.now = now_();
    return p;
}

void Lobby::load()
{
    for (Room& room : store_.load()) {
        std::string id = room.id;
        rooms_[id].room = std::move(room);
    }
}

const Room* Lobby::find(const std::string& id) const
{
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second.room;
}

void Lobby::open(Peer& peer)
{
    auto it = rooms_.find(peer.room);
    Presence p;
    p.now = now_();
    if (it != rooms_.end())
        p = presenceOf(it->second);
    peer.send(frame(helloMessage(peer.room, it == rooms_.end() ? nullptr : &it->second.room, boardDigest, p)));
}

void Lobby::receive(Peer& peer, std::string_view text)
{
    asked_ = std::chrono::steady_clock::now();
    answerLater_ = false;
    handle(peer, text);
    if (metrics_ && !answerLater_)
        metrics_->answered(std::chrono::steady_clock::now() - asked_);
}

void Lobby::handle(Peer& peer, std::string_view text)
{
    std::optional<ClientMessage> m = parseClientMessage(text);
    if (!m)
        return refuse(peer, Refusal::Bad);
    // The page's heartbeat: answered whether or not the room exists, and reads nothing.
    if (m->kind == ClientMessage::Kind::Ping) {
        peer.heartbeat = true;
        return peer.send(frame(pongMessage()));
    }
    // Any other wish may read or write what the waiting rolls changed: they are stored first.
    if (m->kind != ClientMessage::Kind::Roll)
        commitRolls();
    if (m->kind == ClientMessage::Kind::Create)
        return create(peer, *m);
    auto it = rooms_.find(peer.room);
    if (it == rooms_.end())
        return refuse(peer, Refusal::Unknown);
    Entry& e = it->second;
    switch (m->kind) {
    case ClientMessage::Kind::Create:
    case ClientMessage::Kind::Ping: break;
    case ClientMessage::Kind::Join: return join(peer, e, *m);
    case ClientMessage::Kind::Resume: return resume(peer, e, *m);
    case ClientMessage::Kind::Roll: return roll(peer, e, *m);
    case ClientMessage::Kind::New: return newGame(peer, e, *m);
    case ClientMessage::Kind::Leave: return leave(peer, e);
    }
}

void Lobby::create(Peer& peer, const ClientMessage& m)
{
    if (peer.seat != 0)
        return refuse(peer, Refusal::Bad);
    if (rooms_.count(peer.room))
        return refuse(peer, Refusal::Full);
    Room room;
    room.id = peer.room;
    room.touched = now_();
    Seat& first = room.seats[0];
    first.name = playerName(m.name);
    // A name that shows nothing but '?' and blanks is as good as none.
    if (!showsSomething(m.name))
        return refuse(peer, Refusal::Bad);
    first.taken = true;
    first.token = randomToken();
    if (maxRooms_ && rooms_.size() >= maxRooms_)
        return refuse(peer, Refusal::Busy);
    if (!creations_.allow(peer.address, room.touched))
        return refuse(peer, Refusal::Rate);
    if (!store_.createRoom(room))
        return storeFailed(peer, nullptr);
    if (metrics_)
        ++metrics_->roomsCreated;
    Entry& e = rooms_[room.id];
    e.room = std::move(room);
    seat(peer, e, 1);
}

void Lobby::join(Peer& peer, Entry& e, const ClientMessage& m)
{
    if (peer.seat != 0)
        return refuse(peer, Refusal::Bad);
    if (e.room.seats[1].taken)
        return refuse(peer, Refusal::Full);
    Seat second;
    second.name = playerName(m.name);
    if (!showsSomething(m.name))
        return refuse(peer, Refusal::Bad);
    second.taken = true;
    second.token = randomToken();
    int64_t now = now_();
    if (!store_.takeSeat(e.room.id, 2, second, now))
        return storeFailed(peer, &e);
    e.room.seats[1] = std::move(second);
    e.room.touched = now;
    seat(peer, e, 2);
}

void Lobby::resume(Peer& peer, Entry& e, const ClientMessage& m)
{
    int s = e.room.seatOfToken(m.token);
    if (s == 0) {
        if (e.room.leftWith(m.token))
            return refuse(peer, Refusal::Left);
        int before = e.room.seatThatHeld(m.token);
        if (before == 0)
            return refuse(peer, Refusal::Unknown);
        return refuse(peer, e.room.seats[size_t(before - 1)].left ? Refusal::Left : Refusal::Moved);
    }
    if (peer.seat != 0 && peer.seat != s)
        return refuse(peer, Refusal::Bad);
    // Every resume hands out a fresh token and voids the one it used, so that a leaked seat
    // link stops working once its player comes back. Stored first: a token told and then lost
    // in a restart would make the page forget its seat.
    std::string fresh = randomToken();
    int64_t now = now_();
    if (!store_.rotateToken(e.room.id, s, m.token, fresh, now))
        return storeFailed(peer, nullptr);
    e.room.rotateToken(s, std::move(fresh));
    e.room.touched = now;
    Peer* old = e.peers[s - 1];
    if (old && old != &peer) {
        // Another device or tab held the seat: the newer connection wins, the older is told
        // not to come back.
        old->seat = 0;
        e.peers[s - 1] = nullptr;
        old->close(kClosedSeatTakenElsewhere);
    }
    seat(peer, e, s);
}

void Lobby::roll(Peer& peer, Entry& e, const ClientMessage& m)
{
    // A full group is stored first, and the wish checked against what that leaves.
    if (store_.transactionFull())
        commitRolls();
    Refusal why = e.room.checkRoll(peer.seat, m.game, m.n);
    if (why != Refusal::None)
        return refuse(peer, why);
    if (!store_.inTransaction()) {
        if (!store_.begin())
            return storeFailed(peer, &e);
        if (later_)
            later_([this] { commitRolls(); });
    }
    int32_t die = die_();
    int64_t now = now_();
    // The room goes on at once, so that the next wish in this turn is checked against it,
    // but nobody hears of the roll before it is stored; a failed commit puts it back.
    group_.before.try_emplace(e.room.id, e.room);
    if (!store_.addRoll(e.room.id, m.game, m.n, die, now)) {
        store_.rollback();
        if (metrics_)
            metrics_->refused(Refusal::Store);
        ++failedWishes_;
        return failRolls(group_);
    }
    e.room.addDie(board_, die);
    e.room.touched = now;
    group_.told.push_back({e.room.id, rolledMessage(m.game, m.n, die), asked_});
    answerLater_ = true;
    if (!later_)
        commitRolls();
}

void Lobby::commitRolls()
{
    if (!store_.inTransaction())
        return;
    Group group = std::move(group_);
    group_ = Group();
    if (!store_.commit())
        return failRolls(group);
    auto now = std::chrono::steady_clock::now();
    for (const Told& t : group.told) {
        auto it = rooms_.find(t.room);
        if (it != rooms_.end())
            tell(it->second, t.text);
        if (metrics_) {
            ++metrics_->rolls;
            metrics_->answered(now - t.asked);
        }
    }
}

void Lobby::failRolls(Group& group)
{
    reportStoreFailure(group.told.size());
    if (metrics_)
        ++metrics_->storeFailures;
    auto text = frame(errorMessage(Refusal::Store));
    for (auto& [id, before] : group.before) {
        auto it = rooms_.find(id);
        if (it == rooms_.end())
            continue;
        it->second.room = std::move(before);
        for (Peer* p : it->second.peers)
            if (p)
                p->send(text);
    }
    auto now = std::chrono::steady_clock::now();
    for (const Told& t : group.told)
        if (metrics_) {
            metrics_->refused(Refusal::Store);
            metrics_->answered(now - t.asked);
        }
    group = Group();
}

void Lobby::newGame(Peer& peer, Entry& e, const ClientMessage& m)
{
    Refusal why = e.room.checkNewGame(peer.seat, m.game);
    if (why == Refusal::Stale)
        return;  // both pressed "Neues Spiel": the second wish is already granted
    if (why != Refusal::None)
        return refuse(peer, why);
    int64_t now = now_();
    if (!store_.startGame(e.room.id, m.game + 1, now))
        return storeFailed(peer, &e);
    e.room.startGame(m.game + 1);
    e.room.touched = now;
    tell(e, newGameMessage(e.room.game));
}

void Lobby::leave(Peer& peer, Entry& e)
{
    int s = peer.seat;
    // Only the connection that holds the seat gives it up: never a page it was taken from.
    if (s == 0 || e.peers[s - 1] != &peer)
        return refuse(peer, Refusal::Bad);
    int64_t now = now_();
    if (!store_.leaveSeat(e.room.id, s, now))
        return storeFailed(peer, &e);
    e.room.seats[s - 1].left = true;
    e.room.touched = now;
    e.peers[s - 1] = nullptr;
    e.seen[s - 1] = now;
    peer.seat = 0;
    tellPresence(e);
    peer.send(frame(presenceMessage(e.room, presenceOf(e))));
    // A seat nobody took is as gone as one that was left: an inviter who stops waiting ends
    // the room, so the friend's link no longer leads into a game nobody can roll in.
    auto gone = [](const Seat& seat) { return seat.left || !seat.taken; };
    if (gone(e.room.seats[0]) && gone(e.room.seats[1]) && store_.removeRoom(e.room.id))
        rooms_.erase(e.room.id);
}

void Lobby::closed(Peer& peer)
{
    if (peer.seat == 0)
        return;
    auto it = rooms_.find(peer.room);
    int s = peer.seat;
    peer.seat = 0;
    if (it == rooms_.end() || it->second.peers[s - 1] != &peer)
        return;
    it->second.peers[s - 1] = nullptr;
    it->second.seen[s - 1] = now_();
    tellPresence(it->second);
}

size_t Lobby::removeIdle(size_t most)
{
    commitRolls();
    int64_t now = now_();
    // The pages of a restarted server come back first: their rooms are in use.
    if (now < startedAt_ + keep_.graceSeconds)
        return 0;
    std::vector<std::string> idle;
    for (auto& [id, e] : rooms_) {
        if (idle.size() >= most)
            break;
        if (e.peers[0] || e.peers[1])
            continue;
        int64_t keep = e.room.seats[1].taken ? keep_.gameSeconds : keep_.inviteSeconds;
        if (e.room.touched < now - keep)
            idle.push_back(id);
    }
    // A room the store still holds would come back at the next start: keep it until the
    // store lets it go.
    idle.resize(store_.removeRooms(idle));
    size_t removed = 0;
    for (const std::string& id : idle) {
        Entry& e = rooms_[id];
        for (Peer*& p : e.peers)
            if (p) {
                p->seat = 0;
                p->close(kClosedRoomRemoved);
                p = nullptr;
            }
        rooms_.erase(id);
        ++removed;
    }
    return removed;
}

void Lobby::seat(Peer& peer, Entry& e, int s)
{
    e.peers[s - 1] = &peer;
    peer.seat = s;
    peer.send(frame(seatMessage(s, e.room.seats[s - 1].token)));
    // The friend learns the name and the presence at once from the whole state.
    tell(e, stateMessage(e.room, presenceOf(e)));
}

void Lobby::tell(Entry& e, const std::string& text, Peer* besides)
{
    auto shared = frame(text);
    for (Peer* p : e.peers)
        if (p && p != besides)
            p->send(shared);
}

void Lobby::tellPresence(Entry& e)
{
    tell(e, presenceMessage(e.room, presenceOf(e)));
}

void Lobby::refuse(Peer& peer, Refusal why)
{
    if (metrics_)
        metrics_->refused(why);
    peer.send(frame(errorMessage(why)));
}

void Lobby::reportStoreFailure(size_t wishes, bool final)
{
    failedWishes_ += wishes;
    auto now = std::chrono::steady_clock::now();
    if (failedWishes_ == 0 || (!final && now - lastFailureLine_ < std::chrono::seconds(1)))
        return;
    std::fprintf(stderr, "mox-server: store: %s (wishes failed since the last line: %zu)\n", store_.lastError().c_str(),
                 failedWishes_);
    lastFailureLine_ = now;
    failedWishes_ = 0;
}

void Lobby::storeFailed(Peer& peer, Entry* e)
{
    reportStoreFailure(1);
    if (metrics_) {
        ++metrics_->storeFailures;
        metrics_->refused(Refusal::Store);
    }
    auto text = frame(errorMessage(Refusal::Store));
    bool told = false;
    if (e)
        for (Peer* p : e->peers)
            if (p) {
                p->send(text);
                told = told || p == &peer;
            }
    if (!told)
        peer.send(text);
}
