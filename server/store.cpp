#include "store.h"

#include "checkpointer.h"
#include "store_check.h"
#include "wal_check.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// What one change and one commit may add to the log at most, in pages: a row inserted or
// deleted with a leaf split, and the room's own row.
constexpr int64_t kFramesPerChange = 6;
constexpr int64_t kFramesPerCommit = 2;
// Without --store-limit: the helper copies the log back once it holds about 512 KiB (so a
// small volume is not filled by the log), and this thread does it itself when the log has
// grown to 64 MiB all the same.
constexpr int64_t kCheckpointFrames = 128;
constexpr int64_t kLogKeptBytes = 1 << 20;
constexpr int64_t kUnboundedLogFrames = 16000;
// Changes one transaction holds at most, so a commit stays short.
constexpr size_t kChangesPerTransaction = 256;

void bindText(sqlite3_stmt* s, int i, const std::string& text)
{
    sqlite3_bind_text(s, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void bindBlob(sqlite3_stmt* s, int i, const std::string& bytes)
{
    sqlite3_bind_blob(s, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

int64_t sizeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

Store::Store(const Options& options, const Board& board)
    : path_(options.path), versionPragma_("PRAGMA user_version=" + std::to_string(kStoreVersion))
{
    // What the checks make beside a store they refuse (SQLite's empty log and index, a new
    // file) goes with it: a refused store is left as it was found.
    bool locked = false, made = false;
    bool hadLog = exists(options.path + "-wal"), hadIndex = exists(options.path + "-shm");
    auto fail = [&](const std::string& why) {
        for (auto& [sql, s] : statements_)
            sqlite3_finalize(s);
        statements_.clear();
        checkpointer_.reset();
        sqlite3_close(db_);
        db_ = nullptr;
        if (locked) {
            if (!hadLog)
                unlink((options.path + "-wal").c_str());
            if (!hadIndex)
                unlink((options.path + "-shm").c_str());
            if (made)
                unlink(options.path.c_str());
        }
        if (lockFd_ >= 0)
            close(lockFd_);
        lockFd_ = -1;
        throw std::runtime_error(options.path + ": " + why);
    };
    // The server's own lock on the file, beside SQLite's: one server per store. A missing
    // file is made here, readable by this user alone (it holds the seats' tokens); nothing
    // else opens for writing before the file has passed its checks.
    lockFd_ = open(options.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (lockFd_ < 0 && errno == ENOENT) {
        lockFd_ = open(options.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0600);
        made = lockFd_ >= 0;
    }
    if (lockFd_ < 0)
        fail(std::string("cannot open: ") + std::strerror(errno));
    struct stat st;
    if (fstat(lockFd_, &st) != 0 || !S_ISREG(st.st_mode))
        fail("not a regular file");
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
        fail(errno == EWOULDBLOCK ? "in use by another mox-server" : std::string("cannot lock: ") + std::strerror(errno));
    locked = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;

    // A store this user cannot write would start and refuse every wish: refused here instead.
    if (faccessat(AT_FDCWD, options.path.c_str(), W_OK, AT_EACCESS) != 0)
        fail("cannot be written by this user (" + std::string(std::strerror(errno)) + ")");
    if (!hadLog) {
        std::string folder = options.path.substr(0, options.path.rfind('/') + 1);
        if (faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            fail("its folder cannot be written by this user, so its write-ahead log cannot be made (" +
                 std::string(std::strerror(errno)) + ")");
    }
    unsigned char header[100];
    if (st.st_size >= 100 && pread(lockFd_, header, sizeof header, 0) == ssize_t(sizeof header) &&
        std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] > 2)
        fail("its header marks it read-only (byte 18, the write version, is " + std::to_string(header[18]) + ")");
    // A rollback journal is rolled back by the first connection that may write: the checks'
    // read-only connection cannot, and must not write before the file has passed them.
    if (sizeOf(options.path + "-journal") > 0)
        fail("a rollback journal left by a crash lies beside it (" + options.path +
             "-journal): open the store once with sqlite3 to roll it back, then start again");
    std::string logFault = checkWriteAheadLog(options.path);
    if (!logFault.empty())
        fail(logFault);

    StoreKind kind = StoreKind::Fresh;
    if (st.st_size > 0) {
        sqlite3* check = nullptr;
        int rc = sqlite3_open_v2(options.path.c_str(), &check, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        std::string why = rc == SQLITE_OK ? checkStore(check, kind) : sqlite3_errstr(rc);
        if (why.empty() && kind != StoreKind::Fresh)
            why = readRooms(check, board, kind == StoreKind::Ours, rooms_);
        sqlite3_close(check);
        if (!why.empty())
            fail(why);
    }

    if (sqlite3_open_v2(options.path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail(std::string("cannot open for writing: ") + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    if (!exec("PRAGMA journal_mode=WAL"))
        fail("cannot use a write-ahead log: " + error_);
    if (!exec(options.syncEveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"))
        fail("cannot set synchronous: " + error_);
    if (kind != StoreKind::Ours) {
        // A new store, or one of an earlier version: tables and mark in one step.
        std::string mark = "PRAGMA application_id=" + std::to_string(kStoreApplicationId) + ";" + versionPragma_ + ";";
        if (!exec("BEGIN IMMEDIATE") || !exec(kStoreSchema) || !exec(mark.c_str()) || !exec("COMMIT"))
            fail("cannot set up the store: " + error_);
    } else if (!exec("BEGIN IMMEDIATE") || !exec(versionPragma_.c_str()) || !exec("ROLLBACK")) {
        // A page written in a transaction that is rolled back: the store takes writes.
        fail("cannot be written: " + error_);
    }

    sqlite3_stmt* s = nullptr;
    int64_t pageSize = 4096;
    if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    frameBytes_ = pageSize + 24;
    int64_t logBytes = kLogKeptBytes;
    logBudget_ = kUnboundedLogFrames;
    checkpointAt_ = kCheckpointFrames;
    if (options.maxBytes > 0) {
        // A quarter of the bound for the log, the rest for the file: the log starts anew
        // after each checkpoint and is cut back to its share, and the file's pages are
        // counted. Together they never pass the bound.
        logBytes = options.maxBytes / 4;
        logBudget_ = (logBytes - 32) / frameBytes_;
        checkpointAt_ = logBudget_ / 2;
        int64_t pages = (options.maxBytes - logBytes) / pageSize;
        std::string pragma = "PRAGMA max_page_count=" + std::to_string(pages < 1 ? 1 : pages);
        if (!exec(pragma.c_str()))
            fail("cannot bound the store: " + error_);
    }
    std::string pragma = "PRAGMA journal_size_limit=" + std::to_string(logBytes);
    if (!exec(pragma.c_str()) || !exec("PRAGMA wal_autocheckpoint=0"))
        fail("cannot bound the log: " + error_);
    try {
        checkpointer_ = std::make_unique<Checkpointer>(options.path, options.syncEveryCommit);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    sqlite3_wal_hook(db_, onCommit, this);
    // A log left by a server that stopped on a full disk is copied back now, so that the next
    // commit starts it anew in the space it already holds.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

Store::~Store()
{
    // The helper first: the last connection to close copies the log back and removes it.
    checkpointer_.reset();
    if (open_)
        rollback();
    for (auto& [sql, s] : statements_)
        sqlite3_finalize(s);
    sqlite3_close(db_);
    if (lockFd_ >= 0)
        close(lockFd_);
}

std::vector<Room> Store::load()
{
    return std::move(rooms_);
}

int Store::onCommit(void* self, sqlite3*, const char*, int frames)
{
    Store& store = *static_cast<Store*>(self);
    if (frames < store.logFrames_)
        store.checkpointer_->forget();
    store.logFrames_ = frames;
    if (frames >= store.checkpointAt_)
        store.checkpointer_->request();
    return SQLITE_OK;
}

bool Store::makeRoom(size_t changes)
{
    auto fits = [&] { return logFrames_ + kFramesPerChange * int64_t(changes) + kFramesPerCommit <= logBudget_; };
    if (fits())
        return true;
    // Once all of the log is copied back, the next commit starts it anew. When the helper has
    // not caught up (a busy disk), this thread copies it, waiting for the helper's copy to end.
    if (checkpointer_->copiedAll() == logFrames_) {
        logFrames_ = 0;
        checkpointer_->forget();
    } else {
        for (int tries = 0; tries < 200; ++tries) {
            int logged = 0, copied = 0;
            int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
            if (rc == SQLITE_OK && logged == copied) {
                logFrames_ = 0;
                checkpointer_->forget();
            }
            if (rc != SQLITE_BUSY)
                break;
            usleep(1000);
        }
    }
    if (fits())
        return true;
    error_ = "the write-ahead log is full (its share of --store-limit)";
    return false;
}

bool Store::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

// Statements are prepared once, on first use, and kept; the SQL text is a literal, so its
// address names the statement.
sqlite3_stmt* Store::prepare(const char* sql)
{
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("store statement: ") + sqlite3_errmsg(db_));
    statements_.emplace(sql, s);
    return s;
}

bool Store::step(sqlite3_stmt* statement)
{
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    error_ = sqlite3_errmsg(db_);
    return false;
}

bool Store::begin()
{
    if (!sameFile() || !makeRoom(1) || !step(prepare("BEGIN IMMEDIATE"))) {
        lastWriteOk_ = false;
        checkpointer_->request();
        return false;
    }
    open_ = true;
    changes_ = 0;
    return true;
}

bool Store::commit()
{
    open_ = false;
    if (sameFile() && step(prepare("COMMIT")))
        return lastWriteOk_ = true;
    // A full disk: the helper copies the log back, so that it can start anew in its space.
    checkpointer_->request();
    std::string why = error_;
    // A failed COMMIT may leave the transaction open; rolling back ends it either way.
    if (!sqlite3_get_autocommit(db_))
        step(prepare("ROLLBACK"));
    error_ = why;
    return lastWriteOk_ = false;
}

void Store::rollback()
{
    open_ = false;
    if (!sqlite3_get_autocommit(db_))
        step(prepare("ROLLBACK"));
}

bool Store::transactionFull() const
{
    return open_ && (changes_ >= kChangesPerTransaction ||
                     logFrames_ + kFramesPerChange * int64_t(changes_ + 1) + kFramesPerCommit > logBudget_);
}

template <class Steps>
bool Store::transaction(Steps steps)
{
    if (open_) {
        ++changes_;
        return steps();
    }
    if (!begin())
        return false;
    if (steps())
        return commit();
    std::string why = error_;
    rollback();
    error_ = why;
    lastWriteOk_ = false;
    return false;
}

bool Store::writable()
{
    if (!sameFile())
        return false;
    if (lastWriteOk_ || open_)
        return lastWriteOk_;
    // A commit that writes a page: the header's version, set to what it is.
    return transaction([&] { return step(prepare(versionPragma_.c_str())); });
}

bool Store::sameFile()
{
    if (replaced_)
        return false;
    struct stat st;
    if (stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        return true;
    replaced_ = true;
    error_ = "the store file was replaced or removed while the server ran";
    std::fprintf(stderr, "mox-server: store %s: no longer the file this server locked (replaced or removed): "
                 "every wish is refused until the server is restarted\n", path_.c_str());
    return false;
}

int64_t Store::bytesOnDisk() const
{
    return sizeOf(path_) + sizeOf(path_ + "-wal");
}

bool Store::createRoom(const Room& room)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare("INSERT INTO rooms(id, game, touched, name1, token1) VALUES(?,?,?,?,?)");
        bindText(s, 1, room.id);
        sqlite3_bind_int(s, 2, room.game);
        sqlite3_bind_int64(s, 3, room.touched);
        bindBlob(s, 4, room.seats[0].name);
        bindText(s, 5, room.seats[0].token);
        return step(s);
    });
}

bool Store::takeSeat(const std::string& room, int seat, const Seat& taken, int64_t touched)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare(seat == 1
            ? "UPDATE rooms SET name1=?, token1=?, touched=? WHERE id=?"
            : "UPDATE rooms SET name2=?, token2=?, touched=? WHERE id=?");
        bindBlob(s, 1, taken.name);
        bindText(s, 2, taken.token);
        sqlite3_bind_int64(s, 3, touched);
        bindText(s, 4, room);
        return step(s);
    });
}

bool Store::addRoll(const std::string& room, int32_t game, int32_t n, int32_t die, int64_t touched)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare("INSERT INTO rolls(room, game, n, die) VALUES(?,?,?,?)");
        bindText(s, 1, room);
        sqlite3_bind_int(s, 2, game);
        sqlite3_bind_int(s, 3, n);
        sqlite3_bind_int(s, 4, die);
        if (!step(s))
            return false;
        s = prepare("UPDATE rooms SET touched=? WHERE id=?");
        sqlite3_bind_int64(s, 1, touched);
        bindText(s, 2, room);
        return step(s);
    });
}

bool Store::startGame(const std::string& room, int32_t game, int64_t touched)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare("UPDATE rooms SET game=?, touched=? WHERE id=?");
        sqlite3_bind_int(s, 1, game);
        sqlite3_bind_int64(s, 2, touched);
        bindText(s, 3, room);
        if (!step(s))
            return false;
        // The rolls of finished games are no longer needed to replay the room.
        s = prepare("DELETE FROM rolls WHERE room=? AND game<?");
        bindText(s, 1, room);
        sqlite3_bind_int(s, 2, game);
        return step(s);
    });
}

bool Store::leaveSeat(const std::string& room, int seat, int64_t touched)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare(seat == 1 ? "UPDATE rooms SET left1=1, touched=? WHERE id=?"
                                            : "UPDATE rooms SET left2=1, touched=? WHERE id=?");
        sqlite3_bind_int64(s, 1, touched);
        bindText(s, 2, room);
        return step(s);
    });
}

bool Store::rotateToken(const std::string& room, int seat, const std::string& retired, const std::string& fresh,
                        int64_t touched)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare(seat == 1 ? "UPDATE rooms SET token1=?, touched=? WHERE id=?"
                                            : "UPDATE rooms SET token2=?, touched=? WHERE id=?");
        bindText(s, 1, fresh);
        sqlite3_bind_int64(s, 2, touched);
        bindText(s, 3, room);
        if (!step(s))
            return false;
        s = prepare("INSERT INTO retired(room, seat, n, token) VALUES(?1, ?2, "
                    "coalesce((SELECT max(n) FROM retired WHERE room=?1 AND seat=?2), 0) + 1, ?3)");
        bindText(s, 1, room);
        sqlite3_bind_int(s, 2, seat);
        bindText(s, 3, retired);
        if (!step(s))
            return false;
        s = prepare("DELETE FROM retired WHERE room=?1 AND seat=?2 AND "
                    "n <= (SELECT max(n) FROM retired WHERE room=?1 AND seat=?2) - ?3");
        bindText(s, 1, room);
        sqlite3_bind_int(s, 2, seat);
        sqlite3_bind_int(s, 3, int(kRetiredTokens));
        return step(s);
    });
}

bool Store::touch(const std::string& room, int64_t touched)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare("UPDATE rooms SET touched=? WHERE id=?");
        sqlite3_bind_int64(s, 1, touched);
        bindText(s, 2, room);
        return step(s);
    });
}

bool Store::removeRoom(const std::string& room)
{
    return removeRooms({room}) == 1;
}

size_t Store::removeRooms(const std::vector<std::string>& rooms)
{
    if (rooms.empty() || open_)
        return 0;
    // As many as the log has room for, at least one.
    size_t count = rooms.size();
    while (count > 1 && logFrames_ + kFramesPerChange * int64_t(count) + kFramesPerCommit > logBudget_)
        count /= 2;
    if (count > kChangesPerTransaction)
        count = kChangesPerTransaction;
    bool ok = makeRoom(count) && transaction([&] {
        for (size_t i = 0; i < count; ++i) {
            sqlite3_stmt* s = prepare("DELETE FROM rolls WHERE room=?");
            bindText(s, 1, rooms[i]);
            if (!step(s))
                return false;
            s = prepare("DELETE FROM retired WHERE room=?");
            bindText(s, 1, rooms[i]);
            if (!step(s))
                return false;
            s = prepare("DELETE FROM rooms WHERE id=?");
            bindText(s, 1, rooms[i]);
            if (!step(s))
                return false;
        }
        return true;
    });
    return ok ? count : 0;
}
