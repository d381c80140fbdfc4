// The rooms on disk, in SQLite: every change is committed before the lobby applies it or
// tells a page, so a restarted server (even one killed with SIGKILL) resumes every room as
// it stood. One server owns its store file at a time, and it only ever writes to a file that
// is a sound store of its own or a new one (store_check.h).
#pragma once

#include "room.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;
class Checkpointer;

class Store {
public:
    struct Options {
        std::string path;
        // FULL: fsync() on every commit, which also survives a power cut; NORMAL (the
        // default) leaves the write-ahead log to the kernel, which survives the server's own
        // death at any moment and costs a write() instead of a disk flush per roll.
        bool syncEveryCommit = false;
        // The bound in bytes of the store file and its write-ahead log together (0: none); a
        // write beyond it fails as on a full disk.
        int64_t maxBytes = 0;
    };

    // Checks the file and its write-ahead log, reads every room (its dice replayed by the
    // rules on board), and only then opens it for writing. Throws std::runtime_error naming
    // the file and the cause when the file is not a sound store, its log is not sound or not
    // its own, this user cannot write it, or another server holds it; the file and its log
    // are then left as they were, and nothing is left beside them.
    Store(const Options& options, const Board& board);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Every room as read at the start; once.
    std::vector<Room> load();

    // Each write is one transaction, or part of the open one (begin()); false when it failed
    // (nothing of it is then stored) with lastError() saying why.
    bool createRoom(const Room& room);
    bool takeSeat(const std::string& room, int seat, const Seat& s, int64_t touched);
    bool addRoll(const std::string& room, int32_t game, int32_t n, int32_t die, int64_t touched);
    bool startGame(const std::string& room, int32_t game, int64_t touched);
    bool leaveSeat(const std::string& room, int seat, int64_t touched);
    // The seat's token becomes fresh; the one it replaces is kept among the seat's retired
    // tokens (the last kRetiredTokens of them), so that a device still holding it can be told
    // that the seat went on elsewhere.
    bool rotateToken(const std::string& room, int seat, const std::string& retired, const std::string& fresh,
                     int64_t touched);
    bool touch(const std::string& room, int64_t touched);
    bool removeRoom(const std::string& room);
    // Removes the first of rooms in one transaction, as many as the log has room for; how
    // many (0: it failed).
    size_t removeRooms(const std::vector<std::string>& rooms);

    // A transaction that the following writes join, so that many changes cost one commit
    // (and one flush); false when it cannot begin.
    bool begin();
    bool commit();
    void rollback();
    bool inTransaction() const { return open_; }
    // The open transaction has as many changes as one should hold: commit it first.
    bool transactionFull() const;

    // The last write was stored, or a test commit succeeds now; never once the store's path
    // names another file than the one locked at start.
    bool writable();
    // The store file and its write-ahead log, in bytes.
    int64_t bytesOnDisk() const;

    const std::string& lastError() const { return error_; }

private:
    sqlite3_stmt* prepare(const char* sql);
    bool exec(const char* sql);
    bool step(sqlite3_stmt* statement);
    // Runs the statements of one change in a transaction of its own or in the open one.
    template <class Steps> bool transaction(Steps steps);
    // Whether the log holds `changes` more within its share of the limit, after a checkpoint
    // on this thread when the helper has not kept up.
    bool makeRoom(size_t changes);
    static int onCommit(void* self, sqlite3* db, const char* name, int frames);
    // Whether the store's path still names the file locked at start (device and inode): a file
    // renamed over it would lose every commit made to the old one. Once not, never again.
    bool sameFile();

    std::string path_;
    std::string versionPragma_;  // sets the store's version as it is
    int lockFd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool replaced_ = false;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::map<const char*, sqlite3_stmt*> statements_;  // by the address of their SQL literal
    std::vector<Room> rooms_;
    std::string error_;
    bool open_ = false;         // a transaction begun by begin()
    size_t changes_ = 0;        // in it
    bool lastWriteOk_ = true;
    int64_t frameBytes_ = 4096 + 24;
    int64_t logFrames_ = 0;     // in the log since it last started anew, as the last commit left it
    int64_t logBudget_ = 0;     // frames the log may hold
    int64_t checkpointAt_ = 0;  // frames at which the helper is asked for a checkpoint
};
