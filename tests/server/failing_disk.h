// An SQLite file system that passes everything to the real one but can make every write fail
// as on a full disk, for the store's failure tests.
#pragma once

// Installs it as SQLite's default file system (once); stores opened afterwards use it.
void installFailingDisk();
// From now on writes fail with SQLITE_FULL (true) or succeed again (false).
void setDiskFull(bool full);
