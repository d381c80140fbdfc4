/*
 * Wraps SQLite's default file system in a copy that passes every file call through to the real
 * one, except that writes and truncations answer SQLITE_FULL while the shared flag is set.
 * installFailingDisk copies the real file system, enlarges szOsFile so each file handed to the
 * shim has room for the real file's state right after its own header, points xOpen at shimOpen and
 * registers the copy as the default. shimOpen opens the real file into that trailing space and
 * attaches the shim's method table. setDiskFull only flips the flag, so it reaches files already
 * open as well as later ones.
 */
#include "failing_disk.h"

#include <sqlite3.h>

namespace {

// Null until installFailingDisk has run, which also makes it the guard that lets installation
// happen once.
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods methods;
// One flag for every open file, read on each write and truncate rather than captured at open.
bool full = false;

// The real file's state lies right behind ours, in the space szOsFile asks for.
struct File {
    sqlite3_file base;
};
// Relies on the layout that szOsFile sets up in installFailingDisk; every forwarder below reaches
// the real file only through this.
sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }

int shimWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    if (full)
        return SQLITE_FULL;
    return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
}
int shimClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int shimRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) { return inner(f)->pMethods->xRead(inner(f), data, amount, offset); }
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return full ? SQLITE_FULL : inner(f)->pMethods->xTruncate(inner(f), size); }
int shimSync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int shimLock(sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); }
int shimUnlock(sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
// The log's shared index: the store's connections (its own and the checkpoint's) share it.
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) { return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out); }
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags); }
void shimShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int shimShmUnmap(sqlite3_file* f, int remove) { return inner(f)->pMethods->xShmUnmap(inner(f), remove); }

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    // The real file system fills the space behind the shim's header; on failure pMethods stays
    // null, so SQLite will not call shimClose on a file the real one never opened.
    int rc = real->xOpen(real, name, inner(f), flags, outFlags);
    // Version 2 methods: shared memory, no mmap.
    f->pMethods = rc == SQLITE_OK ? &methods : nullptr;
    return rc;
}

}  // namespace

void installFailingDisk()
{
    if (real)
        return;
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "failing-disk";
    // Room for the shim's own header plus everything the real file system needs, which is what
    // lets inner step past the header.
    shim.szOsFile = int(sizeof(File)) + real->szOsFile;
    shim.xOpen = shimOpen;
    // Version 2 with the two slots that follow xShmUnmap left null, so SQLite never maps the file
    // and every write goes through shimWrite.
    methods = {2, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock,
               shimUnlock, shimCheckReservedLock, shimFileControl, shimSectorSize,
               shimDeviceCharacteristics, shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap,
               nullptr, nullptr};
    // The 1 makes it the default, so later opens that name no file system pick it; connections
    // opened earlier keep the one they had.
    sqlite3_vfs_register(&shim, 1);
}

void setDiskFull(bool value)
{
    // Takes effect on the next write or truncate of any open file.
    full = value;
}
