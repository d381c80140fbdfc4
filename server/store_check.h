// What a store file must be before the server trusts it: SQLite's own check of its pages,
// this server's mark (application_id, user_version), exactly its tables, and rooms and rolls
// that make sense, read in full. All of it runs on a read-only connection, so a file that
// fails is never written to.
#pragma once

#include "room.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

// "MOXR": the application_id of every store of this server.
inline constexpr int32_t kStoreApplicationId = 0x4D4F5852;
// The store's layout: 1 was the rooms and rolls without the mark, 2 the same with it, 3 adds
// the seats' retired tokens.
inline constexpr int32_t kStoreVersion = 3;

// The tables of a store, as created.
extern const char* const kStoreSchema;

enum class StoreKind {
    Fresh,  // nothing in it yet: it becomes a store
    Old,    // this server's tables of an earlier version (1 or 2): upgraded
    Ours,
};

// The store's kind, or an empty string's opposite: the cause it is refused, in a few words.
std::string checkStore(sqlite3* db, StoreKind& kind);

// Every room with its current game's dice (and, from a store of this version, its seats'
// retired tokens), each checked; the cause of the first fault, else an empty string. The dice
// are replayed on board by the rules.
std::string readRooms(sqlite3* db, const Board& board, bool withRetired, std::vector<Room>& rooms);
