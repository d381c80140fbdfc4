// What the game's and the launcher's processes need before they open anything: a console
// nobody reads, a closed standard descriptor or a file at the size limit must neither end
// the program nor misdirect its lines.
#pragma once

// Called first thing in main. A closed descriptor 0, 1 or 2 is opened on /dev/null, so that
// no file or connection of the program's own (the log, the X connection) takes its number
// and is written to as standard output or error, or handed to the game as its console.
// SIGPIPE and SIGXFSZ are ignored: a console whose reader has gone fails its write with
// EPIPE and the line is lost; a write beyond the file-size limit fails with EFBIG, which the
// writers take like a full disk.
void prepareProcess();
