// Stale temporary files of killed launchers, removed beside data/player.dat by the rules that
// keep everything else: only the launcher's own pattern, only regular files of this user,
// only those older than a minute; links are neither followed nor removed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "PlayerFile.h"

namespace {

enum class Kind { File, Link, Folder };

struct Entry {
    const char* name;
    Kind kind;
    int ageSeconds;
    bool removed;
};

TEST(PlayerFile, RemovesOnlyStaleTemporaryFilesOfItsOwn)
{
    const Entry entries[] = {
        {"player.dat.tmp.123.0", Kind::File, 3600, true},
        {"player.dat.tmp.9.17", Kind::File, 61 + 5, true},
        {"player.dat.tmp.123.1", Kind::File, 10, false},         // a launcher writing now
        {"player.dat.tmp.123", Kind::File, 3600, false},         // not the pattern
        {"player.dat.tmp.12x.0", Kind::File, 3600, false},
        {"player.dat.tmp.1.2.3", Kind::File, 3600, false},
        {"other.dat.tmp.1.2", Kind::File, 3600, false},
        {"player.dat", Kind::File, 3600, false},
        {"player.dat.tmp.5.0", Kind::Link, 3600, false},         // neither followed nor removed
        {"player.dat.tmp.6.0", Kind::Folder, 3600, false},
    };
    char pattern[] = "/tmp/player-file-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string target = folder + "/target";
    ASSERT_EQ(::close(::open(target.c_str(), O_WRONLY | O_CREAT, 0644)), 0);
    const std::time_t now = std::time(nullptr);
    for (const Entry& e : entries) {
        const std::string path = folder + "/" + e.name;
        if (e.kind == Kind::File)
            ASSERT_EQ(::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0644)), 0);
        else if (e.kind == Kind::Link)
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        else
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        const timespec times[2] = {{now - e.ageSeconds, 0}, {now - e.ageSeconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    // Another user's stale file stays: it is not this launcher's to remove.
    const std::string foreign = folder + "/player.dat.tmp.77.0";
    if (::geteuid() == 0) {
        ASSERT_EQ(::close(::open(foreign.c_str(), O_WRONLY | O_CREAT, 0644)), 0);
        const timespec old[2] = {{now - 3600, 0}, {now - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, foreign.c_str(), old, 0), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }

    removeStaleTemporaries((folder + "/player.dat").c_str());

    struct stat info;
    for (const Entry& e : entries)
        EXPECT_EQ(::lstat((folder + "/" + e.name).c_str(), &info) != 0, e.removed) << e.name;
    EXPECT_EQ(::stat(target.c_str(), &info), 0) << "the link's target stays";
    if (::geteuid() == 0) {
        EXPECT_EQ(::lstat(foreign.c_str(), &info), 0) << "another user's file stays";
    }
    EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
}

}  // namespace
