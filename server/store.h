// The rooms on disk, in SQLite: every change is committed before the lobby applies it or
// tells a page, so a restarted server (even one killed with SIGKILL) resumes every room as
// it stood. One server owns its store file at a time.
#pragma once

#include "room.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class Store {
public:
    struct Options {
        std::string path;
        // FULL: fsync() on every commit, which also survives a power cut; NORMAL (the
        // default) leaves the write-ahead log to the kernel, which survives the server's own
        // death at any moment and costs a write() instead of a disk flush per roll.
        bool syncEveryCommit = false;
        // The store file's bound in bytes (0: none); a write beyond it fails as on a full disk.
        int64_t maxBytes = 0;
    };

    // Opens or creates the store; throws std::runtime_error with SQLite's words when it
    // cannot, or when another server holds it.
    explicit Store(const Options& options);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Every room as stored, its current game's dice played by the rules on board.
    std::vector<Room> load(const Board& board);

    // Each write is one transaction; false when it failed (nothing of it is then stored) with
    // lastError() saying why.
    bool createRoom(const Room& room);
    bool takeSeat(const std::string& room, int seat, const Seat& s, int64_t touched);
    bool addRoll(const std::string& room, int32_t game, int32_t n, int32_t die, int64_t touched);
    bool startGame(const std::string& room, int32_t game, int64_t touched);
    bool leaveSeat(const std::string& room, int seat, int64_t touched);
    bool touch(const std::string& room, int64_t touched);
    bool removeRoom(const std::string& room);

    const std::string& lastError() const { return error_; }

private:
    sqlite3_stmt* prepare(const char* sql);
    bool exec(const char* sql);
    // Runs the statements of one change in a transaction.
    template <class Steps> bool transaction(Steps steps);
    bool step(sqlite3_stmt* statement);

    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_;  // by the address of their SQL literal
    std::string error_;
};
