// The rooms' store: a restart replays every room as it stood, idle rooms go, a failed write
// changes nothing, and one store has one server; the rolls of one loop turn share a commit,
// the store and its log stay within their bound, and one address cannot fill the server.
#include "lobby_fixture.h"

#include "failing_disk.h"
#include "server_message.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

TEST_F(LobbyTest, ARestartResumesEveryRoomAsItStood)
{
    // twoSeats gives two pages seated in one room, and their tokens are kept so the seats can be
    // resumed from new pages after the restart.
    auto [a, b] = twoSeats();
    std::string tokenA = a->token(), tokenB = b->token();
    // The fake dice give these values in order, as the replayed state below shows. Roll n goes to
    // seat a when n is odd and to seat b when it is even.
    dice = {3, 5, 4, 6};
    for (int n = 1; n <= 4; ++n)
        roll(*(n % 2 ? a : b), 1, n);
    // A second room under another id, so the restart has to bring back more than one room.
    FakePeer& other = connect("fedcba9876543210fedcba9876543210");
    say(other, R"({"t":"create","name":"Cleo"})");
    // before is a copy, not a reference, so it still holds the old state after restart replaces
    // the lobby.
    const Room before = room();

    restart();
    const Room& after = room();
    EXPECT_EQ(after.dice(), before.dice());
    EXPECT_EQ(after.field(1), before.field(1));
    EXPECT_EQ(after.field(2), before.field(2));
    EXPECT_EQ(after.seats[0].name, "Anna");
    EXPECT_EQ(after.seats[1].token, tokenB);
    ASSERT_NE(lobby->find("fedcba9876543210fedcba9876543210"), nullptr);

    FakePeer& a2 = connect();
    // A new page hears the room list before it resumes anything, with both names and full set to
    // true.
    EXPECT_NE(a2.last().find(R"("names":["Anna","Ben"],"full":true)"), std::string::npos);
    say(a2, R"({"t":"resume","token":")" + tokenA + R"("})");
    // Only the seat that has resumed shows as present. The dice come back as they stood before the
    // restart.
    EXPECT_EQ(a2.last(), R"({"t":"state","game":1,"dice":[3,5,4,6],"names":["Anna","Ben"],"present":[true,false],"left":[false,false],"seen":[null,null],"now":1700000000})");
    FakePeer& b2 = connect();
    say(b2, R"({"t":"resume","token":")" + tokenB + R"("})");
    dice = {2};
    roll(a2, 1, 5);
    // Roll number 5 follows the four replayed ones, so the count goes on from the store.
    EXPECT_EQ(b2.last(), R"({"t":"rolled","game":1,"n":5,"die":2})") << "the game goes on where it stood";
}

TEST_F(LobbyTest, ARestartKeepsTheCurrentGameOnly)
{
    auto [a, b] = twoSeats();
    // Each turn rolls a 6, with n alternating the seats, until the room reports a winner.
    for (int n = 1; room().winner() == 0; ++n) {
        dice = {6};
        roll(*(n % 2 ? a : b), 1, n);
    }
    // Asks for the game after game 1. The roll that follows belongs to game 2 and is its roll
    // number 1.
    say(*a, R"({"t":"new","game":1})");
    dice = {2};
    roll(*a, 2, 1);
    restart();
    // Only game 2 and its single roll come back. The finished game's dice and winner are not
    // replayed.
    EXPECT_EQ(room().game, 2);
    EXPECT_EQ(room().dice(), std::vector<int32_t>{2});
    EXPECT_EQ(room().winner(), 0);
}

TEST_F(LobbyTest, GamesNobodyIsConnectedToAreRemovedAfterTheirKeepFromMemoryAndStore)
{
    const KeepRules keep;
    auto [a, b] = twoSeats();
    FakePeer& busy = connect("fedcba9876543210fedcba9876543210");
    say(busy, R"({"t":"create","name":"Cleo"})");
    std::string busyToken = busy.token();

    // Moves the clock 10 seconds past the default keep for games.
    now += keep.gameSeconds + 10;
    EXPECT_EQ(lobby->removeIdle(), 0u) << "connected pages keep their rooms";
    // Closing both pages of kRoom leaves it with nobody connected.
    lobby->closed(*a);
    lobby->closed(*b);
    FakePeer& back = connect("fedcba9876543210fedcba9876543210");
    // Reconnecting and resuming renews Cleo's room, so kRoom is the only idle room.
    say(back, R"({"t":"resume","token":")" + busyToken + R"("})");  // a resume counts as use
    EXPECT_EQ(lobby->removeIdle(), 1u);
    EXPECT_EQ(lobby->find(kRoom), nullptr);
    // The sweep does not close the page that still uses a room.
    EXPECT_EQ(back.closedWith, 0);

    // The restart shows the removal also reached the store, while the renewed room stays.
    restart();
    EXPECT_EQ(lobby->find(kRoom), nullptr);
    EXPECT_NE(lobby->find("fedcba9876543210fedcba9876543210"), nullptr);
}

// Every wish that writes, refused by a full disk: each seat and the asker hear "store", and
// neither memory nor the store changes; once there is room again the same wish is granted.
TEST_F(LobbyTest, AFailedWriteIsToldToBothSeatsAndChangesNothing)
{
    // The failing disk is installed before the restart, so the reopened store writes through it.
    installFailingDisk();
    restart();
    auto [a, b] = twoSeats();
    // The first two rolls succeed and are the base that every refused wish must leave unchanged.
    dice = {6, 6};
    roll(*a, 1, 1);
    roll(*b, 1, 2);
    const std::string stored = R"({"t":"error","code":"store"})";

    // Each wish pairs the action with a check of whether it took effect. Both lambdas capture by
    // reference, so they see the room as it is when called.
    struct Wish { const char* name; std::function<void()> ask; std::function<bool()> granted; } wishes[] = {
        {"roll", [&] { roll(*a, 1, 3); }, [&] { return room().dice().size() == 3; }},
        {"leave", [&] { say(*b, R"({"t":"leave"})"); }, [&] { return room().seats[1].left; }},
    };
    for (const Wish& w : wishes) {
        const Room before = room();
        // take drains what each page got so far, so the checks below see only this wish's answer.
        a->take();
        b->take();
        // The disk is full only while the wish is asked.
        setDiskFull(true);
        dice = {5};
        w.ask();
        setDiskFull(false);
        EXPECT_EQ(a->take(), std::vector<std::string>{stored}) << w.name;
        EXPECT_EQ(b->take(), std::vector<std::string>{stored}) << w.name;
        EXPECT_EQ(room().dice(), before.dice()) << w.name;
        EXPECT_FALSE(w.granted()) << w.name;
        // The same wish asked again, with the disk no longer full, must now be granted.
        w.ask();
        EXPECT_TRUE(w.granted()) << w.name << " once the disk has room";
    }
    // Three rolls: the two base ones and the one granted on retry.
    const std::vector<int32_t> played = room().dice();

    // Wishes of pages without a seat: the asker alone hears it.
    FakePeer& c = connect("fedcba9876543210fedcba9876543210");
    setDiskFull(true);
    say(c, R"({"t":"create","name":"Cleo"})");
    setDiskFull(false);
    EXPECT_EQ(c.last(), stored);
    // Seat 0 means the page got no seat, and no room was made under its id.
    EXPECT_EQ(c.seat, 0);
    EXPECT_EQ(lobby->find("fedcba9876543210fedcba9876543210"), nullptr);

    restart();
    // The replay holds the three rolls and the leave, and no trace of the refused create.
    EXPECT_EQ(room().dice(), played) << "the store holds exactly the granted rolls";
    EXPECT_TRUE(room().seats[1].left);
    EXPECT_EQ(lobby->find("fedcba9876543210fedcba9876543210"), nullptr);
}

// The rolls stored so far, as another program reading the file sees them.
int storedRolls(const std::string& path)
{
    // A separate read-only connection sees only committed rows. It returns -1 when the count query
    // gives no row.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM rolls", -1, &s, nullptr);
    int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return count;
}

int64_t fileSize(const std::string& path)
{
    struct stat st;
    // A missing file counts as 0 bytes, so an absent -wal log adds nothing to the sum.
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

TEST_F(LobbyTest, RollsOfOneTurnShareOneCommitAndAreToldOnlyOnceItIsStored)
{
    installFailingDisk();
    restart();
    std::vector<std::function<void()>> later;
    // The scheduler only queues the commit work, so the test decides when it runs and with what
    // disk state.
    lobby->commitRollsLater([&](std::function<void()> work) { later.push_back(std::move(work)); });
    auto [a, b] = twoSeats();
    // A second room, created by Cleo and joined by Dora, so one turn holds rolls of two rooms.
    FakePeer& c = connect("fedcba9876543210fedcba9876543210");
    say(c, R"({"t":"create","name":"Cleo"})");
    FakePeer& d = connect("fedcba9876543210fedcba9876543210");
    say(d, R"({"t":"join","name":"Dora"})");
    const std::string path = dir_ + "/rooms.sqlite";
    const std::string stored = R"({"t":"error","code":"store"})";

    // The first round fails the commit on a full disk. The second round repeats the same rolls
    // with room on the disk.
    for (bool diskFull : {true, false}) {
        for (FakePeer* p : {a, b, &c, &d})
            p->take();
        // a's roll takes 4 and c's takes 2, as the rolled messages below show.
        dice = {4, 2};
        roll(*a, 1, 1);
        roll(c, 1, 1);
        // a repeats roll 1 before the commit. It is checked against the room as it was before the
        // first roll, so it is refused as stale.
        roll(*a, 1, 1);  // the same wish again in the same turn: checked against the roll before
        EXPECT_EQ(a->take(), std::vector<std::string>{R"({"t":"error","code":"stale"})"});
        EXPECT_TRUE(b->got.empty() && c.got.empty() && d.got.empty()) << "nobody hears of a roll before it is stored";
        EXPECT_EQ(storedRolls(path), 0);
        // Three rolls in two rooms give a single queued commit.
        ASSERT_EQ(later.size(), 1u) << "one commit for the turn";
        setDiskFull(diskFull);
        // The work is moved out and the queue cleared before running, so a new round starts from
        // an empty queue.
        auto commit = std::move(later.front());
        later.clear();
        commit();
        setDiskFull(false);
        if (diskFull) {
            // Each page of both rooms, asker or not, hears store once.
            for (FakePeer* p : {a, b, &c, &d})
                EXPECT_EQ(p->take(), std::vector<std::string>{stored});
            EXPECT_TRUE(room().dice().empty()) << "a failed commit changes nothing in memory";
            EXPECT_TRUE(lobby->find("fedcba9876543210fedcba9876543210")->dice().empty());
        } else {
            EXPECT_EQ(b->take(), std::vector<std::string>{R"({"t":"rolled","game":1,"n":1,"die":4})"});
            EXPECT_EQ(d.take(), std::vector<std::string>{R"({"t":"rolled","game":1,"n":1,"die":2})"});
        }
        // The second round stores one roll per room: 2 rows.
        EXPECT_EQ(storedRolls(path), diskFull ? 0 : 2);
    }
    restart();
    // Only kRoom's roll of 4 comes back, since the failed round left nothing.
    EXPECT_EQ(room().dice(), std::vector<int32_t>{4});
}

TEST_F(LobbyTest, TheBoundHoldsForTheStoreAndItsLogTogether)
{
    // The bound of 262144 bytes is passed in the options and covers the database and its -wal log
    // together.
    const int64_t limit = 262144;
    restart(Store::Options{"", false, limit});
    Room r;
    r.seats[0].taken = true;
    // A 64-byte name makes each stored room larger, so the bound is reached in fewer rooms.
    r.seats[0].name = std::string(64, 'x');
    int created = 0;
    int64_t largest = 0;
    for (int i = 0; i < 20000; ++i) {
        char id[33];
        // Room ids are i written as 32 hex digits. The token is the same string with its first
        // digit replaced by f, so for i = 0 it is f followed by 31 zeros.
        std::snprintf(id, sizeof id, "%032x", i);
        r.id = id;
        r.seats[0].token = std::string(id).replace(0, 1, "f");
        // The loop stops at the first room the store refuses.
        if (!store->createRoom(r))
            break;
        ++created;
        const std::string path = dir_ + "/rooms.sqlite";
        // After each room, the sizes of the file and its -wal log are summed and the largest sum
        // is kept.
        largest = std::max(largest, fileSize(path) + fileSize(path + "-wal"));
    }
    EXPECT_LT(created, 20000) << "the store filled up";
    EXPECT_GT(created, 100);
    EXPECT_LE(largest, limit);
    restart();
    // Every room the store accepted before the refusal is replayed.
    EXPECT_EQ(lobby->size(), size_t(created)) << "every room the store took is there";
}

TEST_F(LobbyTest, OneAddressCreatesRoomsAtItsRateAndTheServerAtMostItsBound)
{
    auto create = [&](const std::string& address) {
        // next is static, so each call gets a new page id.
        static int next = 0;
        char id[33];
        std::snprintf(id, sizeof id, "%032x", ++next);
        FakePeer& p = connect(id);
        p.address = address;
        say(p, R"({"t":"create","name":"X"})");
        // A seat number of 1 means the create was granted. Otherwise the page's last message is
        // the refusal.
        return p.seat == 1 ? std::string("seat") : p.last();
    };
    const std::string rate = R"({"t":"error","code":"rate"})";
    // kCreateBurst creates in a row from one address are granted, and the next one is refused with
    // rate.
    for (int i = 0; i < int(kCreateBurst); ++i)
        ASSERT_EQ(create("10.0.0.1"), "seat") << i;
    EXPECT_EQ(create("10.0.0.1"), rate);
    EXPECT_EQ(create("10.0.0.2"), "seat") << "another address is not held up";
    // After 60 / kCreatesPerMinute seconds (integer division), exactly one more create is allowed.
    now += int64_t(60 / kCreatesPerMinute);
    EXPECT_EQ(create("10.0.0.1"), "seat");
    EXPECT_EQ(create("10.0.0.1"), rate);

    // The room cap is set to one above the current count, so one more create from a fresh address
    // fits and the next is refused with busy.
    lobby->setMaxRooms(lobby->size() + 1);
    EXPECT_EQ(create("10.0.0.3"), "seat");
    EXPECT_EQ(create("10.0.0.4"), R"({"t":"error","code":"busy"})");
}

TEST_F(LobbyTest, InvitationsNobodyJoinedGoAfterTheirKeepInSmallBatches)
{
    // A joined room, which the sweep must keep.
    twoSeats();
    // Cleo's page stays connected, so her unjoined room also stays.
    FakePeer& waiting = connect("fedcba9876543210fedcba9876543210");
    say(waiting, R"({"t":"create","name":"Cleo"})");
    // 250 unjoined rooms, each from its own address so the rate limit never applies. Each page is
    // closed right away.
    for (int i = 0; i < 250; ++i) {
        char id[33];
        std::snprintf(id, sizeof id, "%032x", i + 1);
        FakePeer& p = connect(id);
        p.address = "10.0.1." + std::to_string(i);
        say(p, R"({"t":"create","name":"X"})");
        lobby->closed(p);
    }
    // One second before the invitation keep ends, nothing goes.
    now += KeepRules().inviteSeconds - 1;
    EXPECT_EQ(lobby->removeIdle(), 0u);
    now += 2;
    // Each sweep removes at most kExpiryBatch rooms. Since 250 = 2 × kExpiryBatch + 50, these
    // expectations hold only for a batch of 100.
    EXPECT_EQ(lobby->removeIdle(), kExpiryBatch);
    EXPECT_EQ(lobby->removeIdle(), kExpiryBatch);
    EXPECT_EQ(lobby->removeIdle(), 50u);
    EXPECT_EQ(lobby->removeIdle(), 0u);
    EXPECT_EQ(lobby->size(), 2u) << "the joined room and the one whose inviter still waits stay";
    restart();
    EXPECT_EQ(lobby->size(), 2u);
}

TEST_F(LobbyTest, TheStoreIsWritableAgainOnceTheDiskHasRoom)
{
    installFailingDisk();
    restart();
    auto [a, b] = twoSeats();
    EXPECT_TRUE(store->writable());
    setDiskFull(true);
    roll(*a, 1, 1);
    // The failed write of the roll marks the store as not writable.
    EXPECT_FALSE(store->writable());
    setDiskFull(false);
    // The store reports writable again as soon as the disk has room, with no further write needed.
    EXPECT_TRUE(store->writable());
}

TEST_F(LobbyTest, ASecondServerCannotTakeTheSameStore)
{
    // The fixture's store already holds this file, so constructing a second Store on the same path
    // throws.
    EXPECT_THROW(Store(Store::Options{dir_ + "/rooms.sqlite"}, board), std::runtime_error);
    auto [a, b] = twoSeats();
    // The first server keeps working after the refused second one.
    EXPECT_EQ(a->seat, 1) << "the first one goes on";
}

}  // namespace
