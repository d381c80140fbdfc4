// The server's board: the game's board files read for reading only, by a user who may not
// write them, and refused with the file's name and cause when they are not a usable board.
#include "board_files.h"

#include "data_file.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

class BoardFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/mox-board-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        dir_ = folder;
        ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0755), 0);
        write("data/coords.dat", "1 2\n3 4\n5 6\n");
        write("data/coords-rot.dat", "3 4\n");
        write("data/coords-blau.dat", "5 6\n");
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    void write(const std::string& path, const std::string& content)
    {
        std::ofstream(dir_ + "/" + path, std::ios::binary | std::ios::trunc) << content;
    }

    std::string dir_;
};

TEST_F(BoardFiles, ReadsTheShippedBoard)
{
    Board board;
    ASSERT_EQ(loadBoard(MOX_SOURCE_DIR, board), "");
    EXPECT_EQ(board.track.size(), 19u);
    EXPECT_EQ(board.red.size(), 3u);
    EXPECT_EQ(board.blue.size(), 2u);
}

// A service user may read the shared board data and nothing more; CI runs as root, who may
// write anything, so there the read runs as nobody.
TEST_F(BoardFiles, ReadOnlyFilesInAReadOnlyFolderAreRead)
{
    for (const char* file : {"data/coords.dat", "data/coords-rot.dat", "data/coords-blau.dat"})
        ASSERT_EQ(chmod((dir_ + "/" + file).c_str(), 0444), 0);
    ASSERT_EQ(chmod((dir_ + "/data").c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
                _exit(3);
        }
        // The game's own reader, which opens for update, is refused here: the proof that
        // the files really are unwritable to this user.
        if (readDataFile((dir_ + "/data/coords.dat").c_str()).outcome != DataFileOutcome::notOpened)
            _exit(4);
        Board board;
        std::string fault = loadBoard(dir_, board);
        if (!fault.empty()) {
            std::fprintf(stderr, "%s\n", fault.c_str());
            _exit(1);
        }
        _exit(board.track.size() == 3 && board.red.size() == 1 && board.blue.size() == 1 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    chmod((dir_ + "/data").c_str(), 0755);
}

TEST_F(BoardFiles, WhatIsNoUsableBoardIsRefusedWithItsFileAndCause)
{
    const struct { const char* what; std::function<void()> make; std::string fault; } cases[] = {
        {"missing", [&] { unlink((dir_ + "/data/coords-rot.dat").c_str()); },
         "/data/coords-rot.dat: No such file or directory"},
        {"malformed", [&] { write("data/coords-blau.dat", "5 6 7\n"); },
         "/data/coords-blau.dat: Zeile 1 hat eine x-Koordinate ohne y"},
        {"no track", [&] { write("data/coords.dat", "\n"); }, "/data/coords.dat: no track"},
        {"a FIFO, never waited on", [&] {
             unlink((dir_ + "/data/coords.dat").c_str());
             mkfifo((dir_ + "/data/coords.dat").c_str(), 0644);
         }, "/data/coords.dat: keine gewoehnliche Datei"},
        {"too large", [&] { write("data/coords.dat", std::string(kDataFileLimit + 1, ' ')); },
         "/data/coords.dat: groesser als 1048576 Bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.make();
        Board board = {{{7, 7}}, {}, {}};
        EXPECT_EQ(loadBoard(dir_, board), dir_ + c.fault);
        EXPECT_EQ(board.track.size(), 1u) << "a refused board leaves the one given untouched";
    }
}

}  // namespace
