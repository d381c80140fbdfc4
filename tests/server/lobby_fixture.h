// A lobby on a real store in a fresh folder, on the repository's board, with a die and a
// clock the test sets, and pages that record what they are sent.
#pragma once

#include "board_files.h"
#include "lobby.h"
#include "store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct FakePeer : Peer {
    std::vector<std::string> got;
    uint16_t closedWith = 0;

    void send(std::shared_ptr<const std::string> text) override { got.push_back(*text); }
    void close(uint16_t code) override { closedWith = code; }
    std::string last() const { return got.empty() ? std::string() : got.back(); }
    // What arrived since the last call, and forgets it.
    std::vector<std::string> take() { return std::exchange(got, {}); }
    std::string token() const
    {
        const std::string key = R"("token":")";
        for (const std::string& text : got) {
            size_t at = text.find(key);
            if (at != std::string::npos)
                return text.substr(at + key.size(), 32);
        }
        return {};
    }
};

class LobbyTest : public testing::Test {
protected:
    static constexpr const char* kRoom = "0123456789abcdef0123456789abcdef";

    void SetUp() override
    {
        ASSERT_EQ(loadBoard(MOX_SOURCE_DIR, board), "");
        char folder[] = "/tmp/mox-lobby-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        dir_ = folder;
        open();
    }
    void TearDown() override
    {
        lobby.reset();
        store.reset();
        std::system(("rm -rf " + dir_).c_str());
    }

    void open(Store::Options options = {})
    {
        options.path = dir_ + "/rooms.sqlite";
        store = std::make_unique<Store>(options, board);
        lobby = std::make_unique<Lobby>(*store, board, [this] { return now; }, [this] {
            int d = dice.empty() ? 1 : dice.front();
            if (!dice.empty())
                dice.pop_front();
            return d;
        });
        lobby->load();
    }
    // The server killed and started again on the same store: what the pages held is gone.
    void restart(Store::Options options = {})
    {
        lobby.reset();
        store.reset();
        peers_.clear();
        open(options);
    }

    FakePeer& connect(const std::string& room = kRoom)
    {
        peers_.push_back(std::make_unique<FakePeer>());
        FakePeer& p = *peers_.back();
        p.room = room;
        lobby->open(p);
        return p;
    }
    void say(FakePeer& p, const std::string& json) { lobby->receive(p, json); }
    void roll(FakePeer& p, int game, int n)
    {
        say(p, R"({"t":"roll","game":)" + std::to_string(game) + R"(,"n":)" + std::to_string(n) + "}");
    }

    // Seat 1 named Anna and seat 2 named Ben in kRoom.
    std::pair<FakePeer*, FakePeer*> twoSeats()
    {
        FakePeer& a = connect();
        say(a, R"({"t":"create","name":"Anna"})");
        FakePeer& b = connect();
        say(b, R"({"t":"join","name":"Ben"})");
        EXPECT_EQ(a.seat, 1);
        EXPECT_EQ(b.seat, 2);
        return {&a, &b};
    }
    const Room& room() { return *lobby->find(kRoom); }

    Board board;
    int64_t now = 1700000000;
    std::deque<int> dice;
    std::unique_ptr<Store> store;
    std::unique_ptr<Lobby> lobby;
    std::string dir_;

private:
    std::vector<std::unique_ptr<FakePeer>> peers_;
};
