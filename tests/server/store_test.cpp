// The rooms' store: a restart replays every room as it stood, idle rooms go, a failed write
// changes nothing, and one store has one server.
#include "lobby_fixture.h"

#include "failing_disk.h"
#include "server_message.h"

namespace {

TEST_F(LobbyTest, ARestartResumesEveryRoomAsItStood)
{
    auto [a, b] = twoSeats();
    std::string tokenA = a->token(), tokenB = b->token();
    dice = {3, 5, 4, 6};
    for (int n = 1; n <= 4; ++n)
        roll(*(n % 2 ? a : b), 1, n);
    FakePeer& other = connect("fedcba9876543210fedcba9876543210");
    say(other, R"({"t":"create","name":"Cleo"})");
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
    EXPECT_NE(a2.last().find(R"("names":["Anna","Ben"],"full":true)"), std::string::npos);
    say(a2, R"({"t":"resume","token":")" + tokenA + R"("})");
    EXPECT_EQ(a2.last(), R"({"t":"state","game":1,"dice":[3,5,4,6],"names":["Anna","Ben"],"present":[true,false],"left":[false,false]})");
    FakePeer& b2 = connect();
    say(b2, R"({"t":"resume","token":")" + tokenB + R"("})");
    dice = {2};
    roll(a2, 1, 5);
    EXPECT_EQ(b2.last(), R"({"t":"rolled","game":1,"n":5,"die":2})") << "the game goes on where it stood";
}

TEST_F(LobbyTest, ARestartKeepsTheCurrentGameOnly)
{
    auto [a, b] = twoSeats();
    for (int n = 1; room().winner() == 0; ++n) {
        dice = {6};
        roll(*(n % 2 ? a : b), 1, n);
    }
    say(*a, R"({"t":"new","game":1})");
    dice = {2};
    roll(*a, 2, 1);
    restart();
    EXPECT_EQ(room().game, 2);
    EXPECT_EQ(room().dice(), std::vector<int32_t>{2});
    EXPECT_EQ(room().winner(), 0);
}

TEST_F(LobbyTest, RoomsIdleForADayAreRemovedFromMemoryAndStore)
{
    auto [a, b] = twoSeats();
    FakePeer& busy = connect("fedcba9876543210fedcba9876543210");
    say(busy, R"({"t":"create","name":"Cleo"})");
    std::string busyToken = busy.token();

    now += kIdleRoomSeconds - 10;
    FakePeer& back = connect("fedcba9876543210fedcba9876543210");
    say(back, R"({"t":"resume","token":")" + busyToken + R"("})");  // a resume counts as use
    EXPECT_EQ(lobby->removeIdle(), 0u);
    now += 20;
    EXPECT_EQ(lobby->removeIdle(), 1u);
    EXPECT_EQ(lobby->find(kRoom), nullptr);
    EXPECT_EQ(a->closedWith, kClosedRoomRemoved);
    EXPECT_EQ(b->closedWith, kClosedRoomRemoved);
    EXPECT_EQ(back.closedWith, 0);

    restart();
    EXPECT_EQ(lobby->find(kRoom), nullptr);
    EXPECT_NE(lobby->find("fedcba9876543210fedcba9876543210"), nullptr);
}

// Every wish that writes, refused by a full disk: each seat and the asker hear "store", and
// neither memory nor the store changes; once there is room again the same wish is granted.
TEST_F(LobbyTest, AFailedWriteIsToldToBothSeatsAndChangesNothing)
{
    installFailingDisk();
    restart();
    auto [a, b] = twoSeats();
    dice = {6, 6};
    roll(*a, 1, 1);
    roll(*b, 1, 2);
    const std::string stored = R"({"t":"error","code":"store"})";

    struct Wish { const char* name; std::function<void()> ask; std::function<bool()> granted; } wishes[] = {
        {"roll", [&] { roll(*a, 1, 3); }, [&] { return room().dice().size() == 3; }},
        {"leave", [&] { say(*b, R"({"t":"leave"})"); }, [&] { return room().seats[1].left; }},
    };
    for (const Wish& w : wishes) {
        const Room before = room();
        a->take();
        b->take();
        setDiskFull(true);
        dice = {5};
        w.ask();
        setDiskFull(false);
        EXPECT_EQ(a->take(), std::vector<std::string>{stored}) << w.name;
        EXPECT_EQ(b->take(), std::vector<std::string>{stored}) << w.name;
        EXPECT_EQ(room().dice(), before.dice()) << w.name;
        EXPECT_FALSE(w.granted()) << w.name;
        w.ask();
        EXPECT_TRUE(w.granted()) << w.name << " once the disk has room";
    }
    const std::vector<int32_t> played = room().dice();

    // Wishes of pages without a seat: the asker alone hears it.
    FakePeer& c = connect("fedcba9876543210fedcba9876543210");
    setDiskFull(true);
    say(c, R"({"t":"create","name":"Cleo"})");
    setDiskFull(false);
    EXPECT_EQ(c.last(), stored);
    EXPECT_EQ(c.seat, 0);
    EXPECT_EQ(lobby->find("fedcba9876543210fedcba9876543210"), nullptr);

    restart();
    EXPECT_EQ(room().dice(), played) << "the store holds exactly the granted rolls";
    EXPECT_TRUE(room().seats[1].left);
    EXPECT_EQ(lobby->find("fedcba9876543210fedcba9876543210"), nullptr);
}

TEST_F(LobbyTest, ASecondServerCannotTakeTheSameStore)
{
    EXPECT_THROW(Store(Store::Options{dir_ + "/rooms.sqlite"}), std::runtime_error);
    auto [a, b] = twoSeats();
    EXPECT_EQ(a->seat, 1) << "the first one goes on";
}

}  // namespace
