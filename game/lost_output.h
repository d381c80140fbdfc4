// A console nobody reads, a closed standard descriptor or a log at the file-size limit: ways
// the game's output can go nowhere, none of which may end the game or misdirect its lines.
#pragma once

// Called first thing in main, before anything is opened. A closed descriptor 0, 1 or 2 is
// opened on /dev/null, so that the log or the X connection never becomes standard output
// and receives the transcript. SIGPIPE and SIGXFSZ are ignored: a console whose reader has
// gone fails its write with EPIPE and the line is lost, a log at the file-size limit fails
// with EFBIG, which the log writer takes like a full disk.
void guardAgainstLostOutput();
