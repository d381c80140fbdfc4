// Whether the write-ahead log beside a store belongs to it and holds every commit it should,
// read byte by byte before SQLite opens either file: SQLite takes a log's valid frames up to
// the first fault and silently drops the rest, so a damaged, cut or foreign log would lose
// rolls that pages were told of, or serve another store's rooms.
#pragma once

#include <string>

// Empty when the log beside storePath (storePath + "-wal") is missing, empty, or as SQLite
// would take it whole (a tail after its last commit that SQLite ignores is fine); else the
// cause, in a few words. The log's index (-shm), when it is there and sound, says how many
// frames were committed; without it, a frame that fails its checksum while a later commit of
// the same log is sound counts as damage. Reads only.
std::string checkWriteAheadLog(const std::string& storePath);
