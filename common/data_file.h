// Reading one of the game's data files whole, without ever blocking on it or holding more of
// it in memory than a board or a pair of names can need.
#pragma once

#include <cstddef>
#include <string>

// The largest data file read. A track of 19 fields takes under 500 bytes and the launcher
// writes two names typed into edit fields; 1 MiB is thousands of times either, yet reading it
// stays a matter of milliseconds and a few MiB of memory whatever the file holds.
inline constexpr size_t kDataFileLimit = size_t(1) << 20;

enum class DataFileOutcome {
    read,         // content holds the whole file
    missing,      // no such file (or no such folder)
    notOpened,    // it exists but could not be opened (for update); error says why
    notRegular,   // a folder, FIFO, device or socket: refused without reading from it
    tooLarge,     // more than the limit
    readFailed,   // opened, but reading failed; error says why
};

struct DataFile {
    DataFileOutcome outcome = DataFileOutcome::missing;
    int error = 0;        // errno for notOpened and readFailed
    std::string content;  // the whole file, only when read
};

// Opens path with the given access (O_RDONLY, O_RDWR) only if it is a regular file of at most
// limit bytes, without blocking and without ever opening a device. Returns the descriptor,
// or -1 with why.outcome and why.error saying why. Used by the picture loaders as well.
int openRegularFile(const char* path, int access, size_t limit, DataFile& why);

// Why a file was not read, in a few words ("No such file or directory", "keine gewoehnliche
// Datei"); the readers have their own lines, this is for the loaders' error text.
std::string causeOf(const DataFile& why, size_t limit);

// Opens path for update, as the game always has ("r+": read and write, neither created nor
// truncated, so a file the game may not write counts as unreadable), but only a regular
// file, never blocking, and reads it whole if it holds at most limit bytes. Nothing is
// written to it; it is closed before this returns.
DataFile readDataFile(const char* path, size_t limit = kDataFileLimit);

// The same, opened for reading only: for a reader that has no business writing the file (the
// online server's board, which its service user may only read).
DataFile readDataFileReadOnly(const char* path, size_t limit = kDataFileLimit);
