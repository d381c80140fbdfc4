// Rooms through the lobby: seats, turns, resumes, new games and leaving, each wish checked
// against the room, answered, and never changing it when refused.
#include "lobby_fixture.h"


namespace {

// The three refusals: turn when no roll may be made by this asker now, stale when the game or roll
// number is not the current one, bad for malformed or disallowed wishes.
const std::string kRefusedTurn = R"({"t":"error","code":"turn"})";
const std::string kRefusedStale = R"({"t":"error","code":"stale"})";
const std::string kRefusedBad = R"({"t":"error","code":"bad"})";

TEST_F(LobbyTest, SeatsAreTakenOnceAndAThirdDeviceOnlyHearsThatTheRoomIsFull)
{
    FakePeer& a = connect();
    // Before any seat the room does not exist yet: no names, turn and last are 0, and now echoes
    // the fixture's clock.
    EXPECT_EQ(a.last(), R"({"t":"hello","room":")" + std::string(kRoom) + R"(","names":[null,null],"full":false,"left":[false,false],"turn":0,"last":0,"seen":[null,null],"now":1700000000})");
    say(a, R"({"t":"create","name":"Anna"})");
    auto got = a.take();
    // Create answers with three messages; only the seat with its token and the state are checked
    // here.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], R"({"t":"seat","seat":1,"token":")" + room().seats[0].token + R"("})");
    EXPECT_EQ(got[2], R"({"t":"state","game":1,"dice":[],"names":["Anna",null],"present":[true,false],"left":[false,false],"seen":[null,null],"now":1700000000})");

    FakePeer& b = connect();
    // last now carries the clock at the moment Anna created the room.
    EXPECT_EQ(b.last(), R"({"t":"hello","room":")" + std::string(kRoom) + R"(","names":["Anna",null],"full":false,"left":[false,false],"turn":0,"last":1700000000,"seen":[null,null],"now":1700000000})");
    say(b, R"({"t":"join","name":"Ben"})");
    const std::string both = R"({"t":"state","game":1,"dice":[],"names":["Anna","Ben"],"present":[true,true],"left":[false,false],"seen":[null,null],"now":1700000000})";
    EXPECT_EQ(b.last(), both);
    b.take();
    // Anna hears Ben's arrival as the same single state message, nothing more.
    EXPECT_EQ(a.take(), std::vector<std::string>{both});
    EXPECT_NE(room().seats[0].token, room().seats[1].token);

    FakePeer& c = connect();
    EXPECT_NE(c.last().find(R"("full":true)"), std::string::npos);
    // Once both seats are taken, create and join alike are refused full.
    for (const char* wish : {R"({"t":"join","name":"Cleo"})", R"({"t":"create","name":"Cleo"})"}) {
        say(c, wish);
        EXPECT_EQ(c.last(), R"({"t":"error","code":"full"})");
    }
    // A seatless connection's roll is refused turn and neither seat hears of it.
    roll(c, 1, 1);
    EXPECT_EQ(c.last(), kRefusedTurn);
    EXPECT_EQ(c.seat, 0);
    EXPECT_TRUE(room().dice().empty());
    EXPECT_TRUE(a.take().empty());
    EXPECT_TRUE(b.take().empty());
}

// kRoom was never created, so each wish is answered unknown and none of them makes a room.
TEST_F(LobbyTest, AWishForAnUnknownRoomIsAnsweredUnknown)
{
    FakePeer& a = connect();
    for (const char* wish : {R"({"t":"join","name":"Ben"})", R"({"t":"resume","token":"00000000000000000000000000000000"})",
                             R"({"t":"roll","game":1,"n":1})", R"({"t":"leave"})"}) {
        say(a, wish);
        EXPECT_EQ(a.last(), R"({"t":"error","code":"unknown"})") << wish;
    }
    EXPECT_EQ(lobby->size(), 0u);
}

TEST_F(LobbyTest, NamesAreSentBackAsTheUtf8OfTheirBytesAndAnEmptyOneIsRefused)
{
    FakePeer& a = connect();
    // Each name has no visible character: a line end, an ideographic space, a zero-width space
    // with a no-break space.
    for (const char* wish : {R"({"t":"create","name":"\r\n"})", R"({"t":"create","name":"\u3000"})",
                             R"({"t":"create","name":"\u200b\u00a0"})"}) {
        say(a, wish);
        EXPECT_EQ(a.last(), kRefusedBad) << wish;
    }
    EXPECT_EQ(lobby->size(), 0u);
    // The stored name is Windows-1252 bytes: the accented letter becomes one byte, the snowman,
    // missing from the code page, becomes '?', and the trailing line end is gone; the reply
    // encodes the byte back as two UTF-8 bytes.
    say(a, R"({"t":"create","name":"Zo\u00eb \u2603 <b>\"x\"\n"})");
    EXPECT_EQ(room().seats[0].name, "Zo\xeb ? <b>\"x\"");
    EXPECT_NE(a.last().find(R"("names":["Zo)" "\xc3\xab" R"( ? <b>\"x\"",null])"), std::string::npos) << a.last();
}

TEST_F(LobbyTest, OnlyTheSeatWhoseTurnItIsRollsTheCurrentRoll)
{
    FakePeer& a = connect();
    say(a, R"({"t":"create","name":"Anna"})");
    roll(a, 1, 1);
    // A single seat cannot roll: the friend is needed first.
    EXPECT_EQ(a.last(), kRefusedTurn) << "nobody rolls before the friend joined";
    FakePeer& b = connect();
    say(b, R"({"t":"join","name":"Ben"})");
    a.take();
    b.take();

    struct Wish { FakePeer* who; int game, n; std::string answer; } wishes[] = {
        {&b, 1, 1, kRefusedTurn},   // seat 1 opens the game
        {&a, 1, 2, kRefusedStale},  // not the current roll
        {&a, 2, 1, kRefusedStale},  // not the current game
        {&a, 0, 1, kRefusedStale},
        {&a, 1, 1, R"({"t":"rolled","game":1,"n":1,"die":3})"},
        {&a, 1, 1, kRefusedStale},  // the same wish again: a replay
        {&a, 1, 2, kRefusedTurn},   // twice in a row
        {&b, 1, 2, R"({"t":"rolled","game":1,"n":2,"die":5})"},
        {&b, 1, 3, kRefusedTurn},
        {&a, 1, 3, R"({"t":"rolled","game":1,"n":3,"die":4})"},
    };
    // The fixture's die pops these in order and only granted rolls take one, so the three grants
    // get 3, 5 and 4 whatever was refused between them.
    dice = {3, 5, 4};
    for (const Wish& w : wishes) {
        size_t before = room().dice().size();
        roll(*w.who, w.game, w.n);
        FakePeer& other = w.who == &a ? b : a;
        EXPECT_EQ(w.who->take(), std::vector<std::string>{w.answer}) << w.game << "/" << w.n;
        bool granted = w.answer.find("rolled") != std::string::npos;
        // A granted roll reaches both seats as the same text; a refusal reaches the asker alone,
        // and the dice grow by exactly one per grant.
        EXPECT_EQ(other.take(), granted ? std::vector<std::string>{w.answer} : std::vector<std::string>{});
        EXPECT_EQ(room().dice().size(), before + (granted ? 1 : 0));
    }
    EXPECT_EQ(room().dice(), (std::vector<int32_t>{3, 5, 4}));
    EXPECT_EQ(room().field(1), 5) << "3, then 4 onto the red field 7, back to 5";
    EXPECT_EQ(room().field(2), 5);
}

TEST_F(LobbyTest, MalformedWishesAreRefusedAndChangeNothing)
{
    auto [a, b] = twoSeats();
    a->take();
    b->take();
    // Each is refused bad: not JSON or not an object, a wrong or missing type, numbers that are
    // not plain non-negative integers or too large, a repeated key, trailing text, arrays or
    // objects as values, a lone surrogate or a cut escape, a raw tab inside a string, missing
    // fields, a create from a seat holder, and a game that is not a number.
    const char* texts[] = {
        "", "{", "[]", "null", "{}", R"({"t":1})", R"({"t":"fly"})", R"({"t":"roll"})",
        R"({"t":"roll","game":"1","n":1})", R"({"t":"roll","game":1.0,"n":1})",
        R"({"t":"roll","game":1e0,"n":1})", R"({"t":"roll","game":-1,"n":1})",
        R"({"t":"roll","game":01,"n":1})", R"({"t":"roll","game":9999999999,"n":1})",
        R"({"t":"roll","game":1,"n":1,"n":1})", R"({"t":"roll","game":1,"n":1} x)",
        R"({"t":"roll","game":1,"n":[1]})", R"({"t":"roll","game":1,"n":{"a":1}})",
        R"({"t":"create","name":"\ud800"})", R"({"t":"create","name":"a\u00"})",
        R"({"t":"create","name":"tab	raw"})", R"({"t":"join"})", R"({"t":"resume","token":5})",
        R"({"t":"create","name":"Anna"})",  // a seat already held
        R"({"t":"new","game":true})",
    };
    for (const char* text : texts) {
        say(*a, text);
        EXPECT_EQ(a->take(), std::vector<std::string>{kRefusedBad}) << text;
    }
    EXPECT_TRUE(b->take().empty());
    EXPECT_TRUE(room().dice().empty());
    EXPECT_EQ(room().seats[0].name, "Anna");
    // After all those refusals the room still plays: one die for roll 1.
    dice = {4};
    roll(*a, 1, 1);
    EXPECT_EQ(b->last(), R"({"t":"rolled","game":1,"n":1,"die":4})") << "the room still plays";
}

TEST_F(LobbyTest, AResumeTakesBackTheSeatOfItsTokenOnly)
{
    auto [a, b] = twoSeats();
    // token reads the 32 characters after the first token key each peer received, which is its
    // seat message.
    std::string tokenA = a->token(), tokenB = b->token();
    b->take();
    // Closing marks seat 1 absent and stamps its seen time with the clock.
    lobby->closed(*a);
    EXPECT_EQ(b->take(), std::vector<std::string>{R"({"t":"presence","present":[false,true],"left":[false,false],"seen":[1700000000,null],"now":1700000000})"});

    FakePeer& stranger = connect();
    // A token that matches no seat is answered like a missing room.
    say(stranger, R"({"t":"resume","token":"ffffffffffffffffffffffffffffffff"})");
    EXPECT_EQ(stranger.last(), R"({"t":"error","code":"unknown"})");
    EXPECT_EQ(stranger.seat, 0);

    FakePeer& again = connect();
    say(again, R"({"t":"resume","token":")" + tokenA + R"("})");
    EXPECT_EQ(again.seat, 1);
    EXPECT_NE(again.last().find(R"("present":[true,true])"), std::string::npos);
    EXPECT_NE(b->last().find(R"("present":[true,true])"), std::string::npos);

    // The same device again while its old connection lingers: the newer one holds the seat.
    FakePeer& reload = connect();
    say(reload, R"({"t":"resume","token":")" + tokenB + R"("})");
    EXPECT_EQ(reload.seat, 2);
    EXPECT_EQ(b->seat, 0);
    // The older connection is closed with kClosedSeatTakenElsewhere and its seat cleared to 0.
    EXPECT_EQ(b->closedWith, kClosedSeatTakenElsewhere);
    dice = {2};
    roll(again, 1, 1);
    EXPECT_EQ(reload.last(), R"({"t":"rolled","game":1,"n":1,"die":2})");
    // b's last message stays whatever it held before it was replaced.
    EXPECT_NE(b->last(), reload.last()) << "the replaced connection hears nothing more";
}

TEST_F(LobbyTest, ANewGameStartsOnlyAfterAWinAndForBothSeats)
{
    auto [a, b] = twoSeats();
    say(*a, R"({"t":"new","game":1})");
    EXPECT_EQ(a->last(), kRefusedTurn);
    // Every die is a six and the seats alternate, with n + 1 as the roll number; ASSERT_LT stops
    // the loop after 40 rolls if nobody wins.
    int n = 0;
    while (room().winner() == 0) {
        dice = {6};
        roll(*(n % 2 == 0 ? a : b), 1, n + 1);
        ++n;
        ASSERT_LT(n, 40);
    }
    EXPECT_EQ(room().winner(), 1);
    // Seat 1 wins standing on field 18.
    EXPECT_EQ(room().field(1), 18);
    roll(*b, 1, n + 1);
    EXPECT_EQ(b->last(), kRefusedTurn) << "nobody rolls after a win";
    say(*b, R"({"t":"new","game":1})");
    // One new wish from either seat after a win starts game 2 for both.
    EXPECT_EQ(a->last(), R"({"t":"new","game":2})");
    EXPECT_EQ(b->last(), R"({"t":"new","game":2})");
    a->take();
    say(*a, R"({"t":"new","game":1})");
    // A new wish that still names game 1 after game 2 began gets no answer at all, not a refusal.
    EXPECT_TRUE(a->take().empty()) << "both pressed it: the older wish is ignored";
    EXPECT_EQ(room().game, 2);
    EXPECT_TRUE(room().dice().empty());
    EXPECT_EQ(room().field(1), 0);
    dice = {1};
    roll(*a, 2, 1);
    EXPECT_EQ(b->last(), R"({"t":"rolled","game":2,"n":1,"die":1})") << "seat 1 opens every game";
}

TEST_F(LobbyTest, EveryResumeRotatesTheTokenAndARetiredOneIsToldTheSeatMoved)
{
    auto [a, b] = twoSeats();
    std::string first = b->token();
    FakePeer& phone = connect();
    // The phone takes seat 2 with b's first token, retiring it.
    say(phone, R"({"t":"resume","token":")" + first + R"("})");
    std::string second = phone.token();
    EXPECT_EQ(phone.seat, 2);
    EXPECT_NE(second, first) << "a fresh token for every resume";
    EXPECT_EQ(b->closedWith, kClosedSeatTakenElsewhere);

    // The device that lost the seat, on this server and after a restart: moved, not unknown.
    for (bool restarted : {false, true}) {
        // The second pass checks that retired tokens are kept in the store, not only in memory.
        if (restarted)
            restart();
        FakePeer& old = connect();
        say(old, R"({"t":"resume","token":")" + first + R"("})");
        EXPECT_EQ(old.last(), R"({"t":"error","code":"moved"})") << restarted;
        EXPECT_EQ(old.seat, 0);
    }
    FakePeer& again = connect();
    say(again, R"({"t":"resume","token":")" + second + R"("})");
    EXPECT_EQ(again.seat, 2) << "the fresh token holds the seat, also after a restart";

    // A seat keeps only its last retired tokens: the oldest is then unknown.
    for (size_t i = 0; i < kRetiredTokens; ++i) {
        FakePeer& next = connect();
        // Each resume uses the seat's current token and so retires one more; after kRetiredTokens
        // of them, first is older than every token still kept.
        say(next, R"({"t":"resume","token":")" + room().seats[1].token + R"("})");
        ASSERT_EQ(next.seat, 2);
    }
    restart();
    // The cap still holds after a restart.
    EXPECT_EQ(room().seats[1].retired.size(), kRetiredTokens);
    FakePeer& oldest = connect();
    say(oldest, R"({"t":"resume","token":")" + first + R"("})");
    EXPECT_EQ(oldest.last(), R"({"t":"error","code":"unknown"})");
}

TEST_F(LobbyTest, LeavingEndsTheSeatForGoodAndTheLastToLeaveRemovesTheRoom)
{
    auto [a, b] = twoSeats();
    std::string tokenA = a->token();
    b->take();
    // Leaving is told to both connections as a presence with left set for seat 1, and the leaver
    // loses its seat.
    say(*a, R"({"t":"leave"})");
    const std::string left = R"({"t":"presence","present":[false,true],"left":[true,false],"seen":[1700000000,null],"now":1700000000})";
    EXPECT_EQ(b->take(), std::vector<std::string>{left});
    EXPECT_EQ(a->last(), left);
    EXPECT_EQ(a->seat, 0);

    FakePeer& back = connect();
    say(back, R"({"t":"resume","token":")" + tokenA + R"("})");
    // A left seat's token is answered left, and the seat cannot be rejoined: the room counts as
    // full.
    EXPECT_EQ(back.last(), R"({"t":"error","code":"left"})") << "told it left, not that the room is full";
    roll(*b, 1, 1);
    // A seat that left blocks all rolling.
    EXPECT_EQ(b->last(), kRefusedTurn) << "nobody plays against a seat that left";
    say(back, R"({"t":"join","name":"Cleo"})");
    EXPECT_EQ(back.last(), R"({"t":"error","code":"full"})");

    say(*b, R"({"t":"leave"})");
    // The last leave removes the room, and the restart shows it is gone from the store too.
    EXPECT_EQ(lobby->find(kRoom), nullptr);
    restart();
    EXPECT_EQ(lobby->find(kRoom), nullptr) << "nor in the store";
}

TEST_F(LobbyTest, OnlyTheConnectionHoldingASeatLeavesItAndALeftSeatsTokenIsToldSo)
{
    auto [a, b] = twoSeats();
    std::string tokenB = b->token();
    // The same player in a second tab: the first tab's connection no longer holds the seat.
    FakePeer& live = connect();
    say(live, R"({"t":"resume","token":")" + tokenB + R"("})");
    a->take();
    live.take();
    // Both the replaced connection and a fresh one are refused bad, even after setting seat to 2
    // by hand, so the lobby checks which connection holds the seat, not what the peer claims.
    for (FakePeer* stale : {b, &connect()}) {
        say(*stale, R"({"t":"leave"})");
        EXPECT_EQ(stale->last(), kRefusedBad);
        stale->seat = 2;  // even a connection that believes it holds the seat
        say(*stale, R"({"t":"leave"})");
        EXPECT_EQ(stale->last(), kRefusedBad);
    }
    // The seat stays held and the other seat hears nothing.
    EXPECT_FALSE(room().seats[1].left);
    EXPECT_TRUE(a->take().empty()) << "the friend hears of no change";
    EXPECT_EQ(live.seat, 2);
    dice = {3};
    roll(*a, 1, 1);
    EXPECT_EQ(live.last(), R"({"t":"rolled","game":1,"n":1,"die":3})");

    // Only the connection that now holds the seat can leave it.
    say(live, R"({"t":"leave"})");
    EXPECT_TRUE(room().seats[1].left);
    FakePeer& again = connect();
    say(again, R"({"t":"resume","token":")" + tokenB + R"("})");
    EXPECT_EQ(again.last(), R"({"t":"error","code":"left"})");
    EXPECT_EQ(again.seat, 0);
}

TEST_F(LobbyTest, NoNewGameStartsAfterAPlayerLeft)
{
    auto [a, b] = twoSeats();
    for (int n = 0; room().winner() == 0; ++n) {
        dice = {6};
        roll(*(n % 2 == 0 ? a : b), 1, n + 1);
        ASSERT_LT(n, 40);
    }
    say(*b, R"({"t":"leave"})");
    // With a seat left, a new game is refused turn even after a win, and the game number stays 1.
    say(*a, R"({"t":"new","game":1})");
    EXPECT_EQ(a->last(), kRefusedTurn) << "a board nobody could play on";
    EXPECT_EQ(room().game, 1);
}

TEST_F(LobbyTest, APingIsAnsweredInAndOutsideARoomAndChangesNothing)
{
    FakePeer& outside = connect();
    say(outside, R"({"t":"ping"})");
    EXPECT_EQ(outside.last(), R"({"t":"pong"})");
    EXPECT_EQ(lobby->size(), 0u);
    auto [a, b] = twoSeats();
    b->take();
    // An extra key does not spoil a ping, which changes no room and reaches only the asker.
    say(*a, R"({"t":"ping","extra":1})");
    EXPECT_EQ(a->last(), R"({"t":"pong"})");
    EXPECT_TRUE(b->take().empty()) << "the friend hears nothing of it";
    EXPECT_TRUE(room().dice().empty());
}

TEST_F(LobbyTest, ANameOfBlanksIsRefusedLikeAnEmptyOne)
{
    FakePeer& a = connect();
    // Blanks here include a tab and a no-break space besides plain spaces.
    for (const char* wish : {R"({"t":"create","name":"   "})", R"({"t":"create","name":" \t\u00a0 "})"}) {
        say(a, wish);
        EXPECT_EQ(a.last(), kRefusedBad) << wish;
    }
    EXPECT_EQ(lobby->size(), 0u);
    say(a, R"({"t":"create","name":"Anna"})");
    FakePeer& b = connect();
    // Joining with a blank name is refused too, leaving seat 2 free.
    say(b, R"({"t":"join","name":"  "})");
    EXPECT_EQ(b.last(), kRefusedBad);
    EXPECT_FALSE(room().seats[1].taken);
}

TEST_F(LobbyTest, AnInviterWhoStopsWaitingEndsTheRoomBeforeAFriendJoins)
{
    FakePeer& a = connect();
    say(a, R"({"t":"create","name":"Anna"})");
    FakePeer& friendOfA = connect();
    // The inviter leaving alone removes the room at once, so the friend connected earlier is told
    // unknown on joining.
    say(a, R"({"t":"leave"})");
    EXPECT_EQ(lobby->find(kRoom), nullptr);
    say(friendOfA, R"({"t":"join","name":"Bert"})");
    EXPECT_EQ(friendOfA.last(), R"({"t":"error","code":"unknown"})");
    restart();
    EXPECT_EQ(lobby->find(kRoom), nullptr) << "nor in the store";
}

}  // namespace
