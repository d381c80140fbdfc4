#include "store.h"

#include <sqlite3.h>

#include <map>
#include <stdexcept>

namespace {

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS rooms("
    " id TEXT PRIMARY KEY, game INTEGER NOT NULL, touched INTEGER NOT NULL,"
    " name1 BLOB, token1 TEXT, left1 INTEGER NOT NULL DEFAULT 0,"
    " name2 BLOB, token2 TEXT, left2 INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS rolls("
    " room TEXT NOT NULL, game INTEGER NOT NULL, n INTEGER NOT NULL, die INTEGER NOT NULL,"
    " PRIMARY KEY(room, game, n)) WITHOUT ROWID;";

void bindText(sqlite3_stmt* s, int i, const std::string& text)
{
    sqlite3_bind_text(s, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void bindBlob(sqlite3_stmt* s, int i, const std::string& bytes)
{
    sqlite3_bind_blob(s, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

std::string columnBytes(sqlite3_stmt* s, int i)
{
    const void* data = sqlite3_column_blob(s, i);
    int size = sqlite3_column_bytes(s, i);
    return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

}  // namespace

Store::Store(const Options& options)
{
    int rc = sqlite3_open_v2(options.path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const std::string& what) {
        std::string why = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error(options.path + ": " + why);
    };
    if (rc != SQLITE_OK)
        fail("cannot open");
    // Exclusive locking before the first access: no shared-memory index beside the file, and
    // the write lock taken below stays with this server, so a second one on the same file
    // fails here instead of both writing.
    if (!exec("PRAGMA locking_mode=EXCLUSIVE") || !exec("PRAGMA journal_mode=WAL"))
        fail("cannot use a write-ahead log");
    if (!exec(options.syncEveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"))
        fail("cannot set synchronous");
    if (!exec("BEGIN EXCLUSIVE") || !exec(kSchema) || !exec("COMMIT"))
        fail("cannot take or set up the store");
    if (options.maxBytes > 0) {
        int64_t pages = options.maxBytes / 4096;  // SQLite's default page size
        std::string pragma = "PRAGMA max_page_count=" + std::to_string(pages < 1 ? 1 : pages);
        if (!exec(pragma.c_str()))
            fail("cannot bound the store");
    }
}

Store::~Store()
{
    for (auto& [sql, s] : statements_)
        sqlite3_finalize(s);
    sqlite3_close(db_);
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

template <class Steps>
bool Store::transaction(Steps steps)
{
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    if (steps() && exec("COMMIT"))
        return true;
    std::string why = error_;
    // A failed COMMIT may leave the transaction open; rolling back ends it either way.
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    error_ = why;
    return false;
}

std::vector<Room> Store::load(const Board& board)
{
    std::vector<Room> rooms;
    std::map<std::string, size_t> index;
    sqlite3_stmt* s = prepare(
        "SELECT id, game, touched, name1, token1, left1, name2, token2, left2 FROM rooms");
    while (sqlite3_step(s) == SQLITE_ROW) {
        Room room;
        room.id = columnBytes(s, 0);
        room.game = sqlite3_column_int(s, 1);
        room.touched = sqlite3_column_int64(s, 2);
        for (int i = 0; i < 2; ++i) {
            Seat& seat = room.seats[i];
            seat.taken = sqlite3_column_type(s, 3 + 3 * i) != SQLITE_NULL;
            seat.name = columnBytes(s, 3 + 3 * i);
            seat.token = columnBytes(s, 4 + 3 * i);
            seat.left = sqlite3_column_int(s, 5 + 3 * i) != 0;
        }
        index[room.id] = rooms.size();
        rooms.push_back(std::move(room));
    }
    sqlite3_reset(s);
    // In order of n, so that each die moves the pieces as it did when it was rolled.
    s = prepare("SELECT room, game, n, die FROM rolls ORDER BY room, game, n");
    while (sqlite3_step(s) == SQLITE_ROW) {
        auto it = index.find(columnBytes(s, 0));
        if (it == index.end())
            continue;
        Room& room = rooms[it->second];
        int32_t die = sqlite3_column_int(s, 3);
        if (sqlite3_column_int(s, 1) == room.game &&
            sqlite3_column_int(s, 2) == int32_t(room.dice().size()) + 1 &&
            die >= 1 && die <= 6 && room.winner() == 0)
            room.addDie(board, die);
    }
    sqlite3_reset(s);
    return rooms;
}

bool Store::createRoom(const Room& room)
{
    sqlite3_stmt* s = prepare("INSERT INTO rooms(id, game, touched, name1, token1) VALUES(?,?,?,?,?)");
    bindText(s, 1, room.id);
    sqlite3_bind_int(s, 2, room.game);
    sqlite3_bind_int64(s, 3, room.touched);
    bindBlob(s, 4, room.seats[0].name);
    bindText(s, 5, room.seats[0].token);
    return step(s);
}

bool Store::takeSeat(const std::string& room, int seat, const Seat& taken, int64_t touched)
{
    sqlite3_stmt* s = prepare(seat == 1
        ? "UPDATE rooms SET name1=?, token1=?, touched=? WHERE id=?"
        : "UPDATE rooms SET name2=?, token2=?, touched=? WHERE id=?");
    bindBlob(s, 1, taken.name);
    bindText(s, 2, taken.token);
    sqlite3_bind_int64(s, 3, touched);
    bindText(s, 4, room);
    return step(s);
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
    sqlite3_stmt* s = prepare(seat == 1 ? "UPDATE rooms SET left1=1, touched=? WHERE id=?"
                                        : "UPDATE rooms SET left2=1, touched=? WHERE id=?");
    sqlite3_bind_int64(s, 1, touched);
    bindText(s, 2, room);
    return step(s);
}

bool Store::touch(const std::string& room, int64_t touched)
{
    sqlite3_stmt* s = prepare("UPDATE rooms SET touched=? WHERE id=?");
    sqlite3_bind_int64(s, 1, touched);
    bindText(s, 2, room);
    return step(s);
}

bool Store::removeRoom(const std::string& room)
{
    return transaction([&] {
        sqlite3_stmt* s = prepare("DELETE FROM rolls WHERE room=?");
        bindText(s, 1, room);
        if (!step(s))
            return false;
        s = prepare("DELETE FROM rooms WHERE id=?");
        bindText(s, 1, room);
        return step(s);
    });
}
