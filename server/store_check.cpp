/*
 * Checks a store file, through a connection opened read-only, before the server writes to it, then
 * reads its rooms. checkStore reads the header's application_id and user_version, runs
 * quick_check, and uses foreignObject to compare every schema object with kTables. From these it
 * sorts the file into Ours, Old or Fresh, or refuses it. Store's constructor calls readRooms only
 * for a kind other than Fresh, with withRetired set for Ours. readRooms rebuilds each room,
 * replays its dice in order and loads its retired tokens. Both return an empty string when the
 * file is sound, else a one-line cause.
 */
#include "store_check.h"

#include "kernel_random.h"
#include "player_name.h"
#include "rules.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <vector>

// IF NOT EXISTS lets the same text upgrade an Old store: its rooms and rolls stay, and only
// retired is added. The columns here must match kTables, since foreignObject compares them column
// by column.
const char* const kStoreSchema =
    "CREATE TABLE IF NOT EXISTS rooms("
    " id TEXT PRIMARY KEY, game INTEGER NOT NULL, touched INTEGER NOT NULL,"
    " name1 BLOB, token1 TEXT, left1 INTEGER NOT NULL DEFAULT 0,"
    " name2 BLOB, token2 TEXT, left2 INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS rolls("
    " room TEXT NOT NULL, game INTEGER NOT NULL, n INTEGER NOT NULL, die INTEGER NOT NULL,"
    " PRIMARY KEY(room, game, n)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS retired("
    " room TEXT NOT NULL, seat INTEGER NOT NULL, n INTEGER NOT NULL, token TEXT NOT NULL,"
    " PRIMARY KEY(room, seat, n)) WITHOUT ROWID;";

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// A statement, or null with why set.
Statement prepare(sqlite3* db, const char* sql, std::string& why)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        why = sqlite3_errmsg(db);
    // On failure s stays null, so the caller's !s test catches it, and unique_ptr never calls the
    // deleter on null.
    return Statement(s, sqlite3_finalize);
}

// The one integer a pragma answers.
bool pragmaInt(sqlite3* db, const char* sql, int64_t& out, std::string& why)
{
    Statement s = prepare(db, sql, why);
    if (!s)
        return false;
    if (sqlite3_step(s.get()) != SQLITE_ROW) {
        why = sqlite3_errmsg(db);
        return false;
    }
    out = sqlite3_column_int64(s.get(), 0);
    return true;
}

// Each table's columns as PRAGMA table_info lists them: name, type, not null, primary key.
const std::map<std::string, std::vector<std::string>> kTables = {
    {"rooms", {"id TEXT 1 1", "game INTEGER 1 0", "touched INTEGER 1 0", "name1 BLOB 0 0",
               "token1 TEXT 0 0", "left1 INTEGER 1 0", "name2 BLOB 0 0", "token2 TEXT 0 0",
               "left2 INTEGER 1 0"}},
    {"rolls", {"room TEXT 1 1", "game INTEGER 1 2", "n INTEGER 1 3", "die INTEGER 1 0"}},
    {"retired", {"room TEXT 1 1", "seat INTEGER 1 2", "n INTEGER 1 3", "token TEXT 1 0"}},
};
// The table that versions before 3 lack.
const char* const kRetiredTable = "retired";

// Empty when the objects of the schema are exactly this server's tables, the retired tokens'
// maybe missing (withRetired says); "none" when there are no objects at all; else the first
// that is not.
std::string foreignObject(sqlite3* db, bool& withRetired, std::string& why)
{
    // Ordered by name, so the first foreign object found, and tables.front() below, are always the
    // same for the same file.
    Statement s = prepare(db, "SELECT type, name FROM sqlite_schema ORDER BY name", why);
    if (!s)
        return {};
    std::vector<std::string> tables;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
        // An index, view, trigger or any other table fails at once as "type name". The WITHOUT
        // ROWID tables keep their primary keys in themselves, so a sound store has exactly these
        // tables.
        if (type != "table" || !kTables.count(name))
            return type + " " + name;
        tables.push_back(name);
    }
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return {};
    }
    // Only a schema with no objects at all gives "none", the mark of a new store.
    if (tables.empty())
        return "none";
    withRetired = false;
    for (const std::string& t : tables)
        withRetired = withRetired || t == kRetiredTable;
    // Two tables are expected without retired and three with it. For example, rooms alone gives
    // "only the table rooms", and retired alone expects three, so it is refused too.
    if (tables.size() != kTables.size() - (withRetired ? 0 : 1))
        return "only the table " + tables.front();
    for (const auto& [table, columns] : kTables) {
        if (table == kRetiredTable && !withRetired)
            continue;
        std::string sql = "PRAGMA table_info(" + table + ")";
        Statement info = prepare(db, sql.c_str(), why);
        if (!info)
            return {};
        size_t i = 0;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            // Built in kTables' form from table_info's columns 1, 2, 3 and 5. For example, rolls'
            // second key column reads "game INTEGER 1 2".
            std::string column = std::string(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1))) + " " +
                                 reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2)) + " " +
                                 std::to_string(sqlite3_column_int(info.get(), 3)) + " " +
                                 std::to_string(sqlite3_column_int(info.get(), 5));
            // Order counts: a column in the wrong place, with another type, or one too many is
            // named as the fault.
            if (i >= columns.size() || columns[i] != column)
                return "table " + table + " with the column " + column;
            ++i;
        }
        if (rc != SQLITE_DONE) {
            why = sqlite3_errmsg(db);
            return {};
        }
        // Fewer columns than expected: the first missing one is named.
        if (i != columns.size())
            return "table " + table + " without the column " + columns[i];
    }
    return {};
}

// A BLOB or TEXT column as raw bytes, and NULL as empty. The blob is fetched before its size, so
// the size describes those bytes.
std::string bytes(sqlite3_stmt* s, int i)
{
    const void* data = sqlite3_column_blob(s, i);
    int size = sqlite3_column_bytes(s, i);
    return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

bool isInteger(sqlite3_stmt* s, int i) { return sqlite3_column_type(s, i) == SQLITE_INTEGER; }

// A seat as stored: nobody (no name, no token, not left) or a name of 1 to kPlayerNameBytes
// bytes and a token; empty when it is sound, else what is wrong.
std::string readSeat(sqlite3_stmt* s, int first, Seat& seat)
{
    // The seat's three columns start at first: name, token, then left flag. Seat 2 starts at 6,
    // giving name2, token2 and left2.
    bool named = sqlite3_column_type(s, first) != SQLITE_NULL;
    bool tokened = sqlite3_column_type(s, first + 1) != SQLITE_NULL;
    // The left flag must be the integer 0 or 1; text or any other number is refused.
    if (!isInteger(s, first + 2) || sqlite3_column_int64(s, first + 2) < 0 || sqlite3_column_int64(s, first + 2) > 1)
        return "a seat's left flag";
    seat.left = sqlite3_column_int(s, first + 2) == 1;
    seat.taken = named;
    // An empty seat must have neither a token nor a left flag.
    if (!named)
        return tokened || seat.left ? "a seat nobody took" : "";
    seat.name = bytes(s, first);
    seat.token = bytes(s, first + 1);
    if (seat.name.empty() || seat.name.size() > kPlayerNameBytes)
        return "a name";
    if (!tokened || !isToken(seat.token))
        return "a seat's token";
    return {};
}

}  // namespace

std::string checkStore(sqlite3* db, StoreKind& kind)
{
    std::string why;
    int64_t application = 0, version = 0;
    // The header first: a file that is no SQLite database fails here with SQLite's words.
    if (!pragmaInt(db, "PRAGMA application_id", application, why) ||
        !pragmaInt(db, "PRAGMA user_version", version, why))
        return why;
    {
        Statement s = prepare(db, "PRAGMA quick_check", why);
        if (!s)
            return why;
        int rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW)
            return sqlite3_errmsg(db);
        std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        // The findings are cut to their first line. Leading stars, spaces and newlines go, then
        // the 20-character "in database main ***" prefix and the blanks after it.
        if (verdict != "ok") {
            // Its first finding on one line: the cause is one line of the server's output.
            std::string first = verdict.substr(verdict.find_first_not_of("*\n "));
            if (first.rfind("in database main ***", 0) == 0)
                first = first.substr(first.find_first_not_of("\n ", 20));
            return "damaged: " + first.substr(0, first.find('\n'));
        }
    }
    bool withRetired = false;
    std::string other = foreignObject(db, withRetired, why);
    if (!why.empty())
        return why;
    // This server's id: the current version must have all three tables (Ours). Version 2 must have
    // exactly rooms and rolls (Old). Anything newer or otherwise is refused.
    if (application == kStoreApplicationId) {
        if (version > kStoreVersion)
            return "a store of a newer mox-server (version " + std::to_string(version) + ")";
        if (version != kStoreVersion && version != 2)  // 2: before the retired tokens
            return "a store of an unknown version " + std::to_string(version);
        if (!other.empty() || withRetired != (version == kStoreVersion))
            return "a store without its tables (" + (other.empty() ? std::string("version ") + std::to_string(version) : other) + ")";
        kind = version == kStoreVersion ? StoreKind::Ours : StoreKind::Old;
        return {};
    }
    if (application != 0)
        return "not a mox-server store: another program's database (application_id " +
               std::to_string(application) + ")";
    // No id, no version and no objects is a new store, such as a zero-page database that has only
    // a header.
    if (version == 0 && other == "none") {
        kind = StoreKind::Fresh;
        return {};
    }
    // No id and no version, but exactly rooms and rolls, is an earlier store from before the mark
    // was written; it is upgraded as Old.
    if (version == 0 && other.empty() && !withRetired) {
        kind = StoreKind::Old;
        return {};
    }
    return "not a mox-server store: another program's database (" +
           (other.empty() || other == "none" ? "user_version " + std::to_string(version) : other) + ")";
}

// Rooms come first and fill index, which maps each id to its place in rooms, so that rolls and
// retired tokens can find their room. The first fault stops the read.
std::string readRooms(sqlite3* db, const Board& board, bool withRetired, std::vector<Room>& rooms)
{
    std::string why;
    std::map<std::string, size_t> index;
    Statement s = prepare(db, "SELECT id, game, touched, name1, token1, left1, name2, token2, left2 FROM rooms", why);
    if (!s)
        return why;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        Room room;
        room.id = bytes(s.get(), 0);
        if (sqlite3_column_type(s.get(), 0) != SQLITE_TEXT || !isToken(room.id))
            return "a room with a malformed id";
        std::string where = "room " + room.id + ": ";
        // The game number must be 1 to INT32_MAX, so the int read below cannot be cut short.
        if (!isInteger(s.get(), 1) || sqlite3_column_int64(s.get(), 1) < 1 ||
            sqlite3_column_int64(s.get(), 1) > INT32_MAX || !isInteger(s.get(), 2))
            return where + "its game number or clock";
        room.game = sqlite3_column_int(s.get(), 1);
        room.touched = sqlite3_column_int64(s.get(), 2);
        for (int i = 0; i < 2; ++i) {
            std::string fault = readSeat(s.get(), 3 + 3 * i, room.seats[i]);
            if (!fault.empty())
                return where + fault;
        }
        // Seat 1 is the creator's (createRoom writes only name1 and token1), so a room whose seat
        // 1 is empty is refused.
        if (!room.seats[0].taken)
            return where + "nobody created it";
        index[room.id] = rooms.size();
        rooms.push_back(std::move(room));
    }
    if (rc != SQLITE_DONE)
        return sqlite3_errmsg(db);
    // In order of n, so that each die moves the pieces as it did when it was rolled.
    s = prepare(db, "SELECT room, game, n, die FROM rolls ORDER BY room, game, n", why);
    if (!s)
        return why;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::string id = bytes(s.get(), 0);
        auto it = index.find(id);
        if (it == index.end())
            return "a roll of a room that is not there";
        Room& room = rooms[it->second];
        std::string where = "room " + room.id + ": ";
        if (!isInteger(s.get(), 1) || !isInteger(s.get(), 2) || !isInteger(s.get(), 3))
            return where + "a roll";
        int64_t game = sqlite3_column_int64(s.get(), 1), n = sqlite3_column_int64(s.get(), 2);
        int64_t die = sqlite3_column_int64(s.get(), 3);
        // Only the current game's rolls may remain, because startGame deletes those of earlier
        // games in the same commit.
        if (game != room.game)
            return where + "a roll of game " + std::to_string(game) + " while it plays game " + std::to_string(room.game);
        std::string fault = storedRollFault(room, n, die);
        if (!fault.empty())
            return where + fault;
        room.addDie(board, int32_t(die));
    }
    if (rc != SQLITE_DONE)
        return sqlite3_errmsg(db);
    // An Old store has no retired table, so its seats start with no retired tokens.
    if (!withRetired)
        return {};
    s = prepare(db, "SELECT room, seat, n, token FROM retired ORDER BY room, seat, n", why);
    if (!s)
        return why;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        auto it = index.find(bytes(s.get(), 0));
        if (it == index.end())
            return "a retired token of a room that is not there";
        Room& room = rooms[it->second];
        int64_t seat = sqlite3_column_int64(s.get(), 1);
        std::string token = bytes(s.get(), 3);
        // The seat number is read before its type is checked, but it is used only after this test
        // passes. A retired token of an empty seat is refused.
        if (!isInteger(s.get(), 1) || !isInteger(s.get(), 2) || (seat != 1 && seat != 2) ||
            !room.seats[size_t(seat - 1)].taken || !isToken(token))
            return "room " + room.id + ": a retired token";
        std::vector<std::string>& retired = room.seats[size_t(seat - 1)].retired;
        retired.push_back(std::move(token));
        // Rows come in order of n, oldest first, so dropping the front keeps the newest
        // kRetiredTokens, as rotateToken's delete does.
        if (retired.size() > kRetiredTokens)
            retired.erase(retired.begin());
    }
    if (rc != SQLITE_DONE)
        return sqlite3_errmsg(db);
    return {};
}
