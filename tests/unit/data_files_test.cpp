// The file layer under the readers and the log: every kind of file that can stand where a data
// file or data/log.txt belongs, and what each one gets. None of them may block.
#include "data_file.h"
#include "log_file.h"
#include "sdl_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void makeFifo(const char* path) { ASSERT_EQ(mkfifo(path, 0666), 0); }

void makeSocket(const char* path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path longer than sun_path to fit, so it never writes past the array.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    // Binding creates the socket file at path. The bind fails when something already stands there.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // the socket file stays
}

// truncate grows an existing file without writing data, so st_size reports the given size while
// hardly any disk is used.
void makeSparse(const char* path, off_t size) { ASSERT_EQ(truncate(path, size), 0); }

off_t sizeOf(const char* path)
{
    struct stat info;
    // -1 means nothing stands at path. stat follows links, so a dangling link also gives -1.
    return stat(path, &info) == 0 ? info.st_size : -1;
}

// A FIFO with a reader at the other end: the case in which opening it for writing succeeds.
struct FifoReader {
    // O_NONBLOCK lets opening a FIFO for reading return at once, although no writer is there.
    explicit FifoReader(const char* path) : fd(open(path, O_RDONLY | O_NONBLOCK)) {}
    ~FifoReader() { close(fd); }
    ssize_t pending() const
    {
        char buffer[64];
        // A positive count means bytes reached the FIFO. The callers expect 0 or -1.
        return read(fd, buffer, sizeof buffer);
    }
    int fd;
};

} // namespace

// One row of the table: prepare puts something at the path, and the row gives the outcome
// readDataFile must report and the content length it must hold.
struct DataFileCase {
    const char* what;
    std::function<void(ScratchGameFolder&)> prepare;
    DataFileOutcome outcome;
    size_t contentSize;
};

TEST(ReadDataFile, TakesRegularFilesWithinTheLimitOnly)
{
    const char* path = "data/coords.dat";
    const DataFileCase cases[] = {
        {"regular", [&](auto& f) { f.write(path, "1 2\n3 4\n"); }, DataFileOutcome::read, 8},
        {"empty", [&](auto& f) { f.write(path, ""); }, DataFileOutcome::read, 0},
        {"exactly the limit", [&](auto& f) { f.write(path, std::string(kDataFileLimit, '7')); },
         DataFileOutcome::read, kDataFileLimit},
        {"one byte over", [&](auto& f) { f.write(path, std::string(kDataFileLimit + 1, '7')); },
         DataFileOutcome::tooLarge, 0},
        {"sparse, 8 GiB", [&](auto& f) { f.write(path, ""); makeSparse(path, off_t(8) << 30); },
         DataFileOutcome::tooLarge, 0},
        {"missing", [](auto&) {}, DataFileOutcome::missing, 0},
        {"no data folder", [](auto&) { std::system("rm -rf data"); }, DataFileOutcome::missing, 0},
        {"dangling link", [&](auto&) { symlink("nowhere", path); }, DataFileOutcome::missing, 0},
        {"directory", [&](auto&) { mkdir(path, 0777); }, DataFileOutcome::notRegular, 0},
        {"FIFO", [&](auto&) { makeFifo(path); }, DataFileOutcome::notRegular, 0},
        {"socket", [&](auto&) { makeSocket(path); }, DataFileOutcome::notRegular, 0},
        {"link to /dev/zero", [&](auto&) { symlink("/dev/zero", path); },
         DataFileOutcome::notRegular, 0},
        {"link to a large regular file",
         [&](auto& f) { f.write("big", ""); makeSparse("big", off_t(1) << 31); symlink("../big", path); },
         DataFileOutcome::tooLarge, 0},
    };
    for (const auto& c : cases) {
        ScratchGameFolder folder;
        c.prepare(folder);
        DataFile file = readDataFile(path);
        // The outcome is compared as an int, so a mismatch prints as a number.
        EXPECT_EQ(int(file.outcome), int(c.outcome)) << c.what;
        EXPECT_EQ(file.content.size(), c.contentSize) << c.what;
        // Capacity is bounded as well as size, so even the 8 GiB sparse file never gets a buffer
        // much larger than the limit.
        EXPECT_LE(file.content.capacity(), kDataFileLimit + 64) << c.what;
    }
}

TEST(ReadDataFile, AFileItMayNotWriteIsNotOpenedAndSaysWhy)
{
    ScratchGameFolder folder;
    folder.write("data/player.dat", "Anna\nBert");
    chmod("data/player.dat", 0444);
    // The folder stays searchable for the child, which may run as another user.
    chmod(folder.path().c_str(), 0755);
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        // Root may write anything; nobody may not.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        DataFile file = readDataFile("data/player.dat");
        // _exit skips the test framework's cleanup in the child. The code carries the result: 0
        // pass, 3 could not leave root, 4 wrong outcome or errno.
        _exit(file.outcome == DataFileOutcome::notOpened && file.error == EACCES ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, so that check comes first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// written means appendLine must return an empty cause and grow the file by exactly the line plus
// its line end.
struct LogCase {
    const char* what;
    std::function<void(ScratchGameFolder&)> prepare;
    bool written;
};

TEST(AppendLine, WritesWholeLinesToRegularFilesOnly)
{
    const char* path = "data/log.txt";
    const LogCase cases[] = {
        {"regular", [&](auto& f) { f.write(path, "earlier\n"); }, true},
        {"missing", [](auto&) {}, true},
        {"sparse, 4 GiB", [&](auto& f) { f.write(path, ""); makeSparse(path, off_t(4) << 30); },
         true},
        {"no data folder", [](auto&) { std::system("rm -rf data"); }, false},
        {"directory", [&](auto&) { mkdir(path, 0777); }, false},
        {"FIFO without a reader", [&](auto&) { makeFifo(path); }, false},
        {"link to /dev/full", [&](auto&) { symlink("/dev/full", path); }, false},
        {"link to /dev/null", [&](auto&) { symlink("/dev/null", path); }, false},
        {"socket", [&](auto&) { makeSocket(path); }, false},
    };
    for (const auto& c : cases) {
        ScratchGameFolder folder;
        c.prepare(folder);
        // -1 for a missing file counts as size 0 in the growth check below.
        off_t before = sizeOf(path);
        const std::string line = "Datei gfx/map.JPG konnte nicht geladen werden";
        std::string cause = appendLine(path, line);
        // An empty string means success. Any other string is the cause, and it is printed when a
        // case fails.
        EXPECT_EQ(cause.empty(), c.written) << c.what << ": " << cause;
        if (c.written)
            EXPECT_EQ(sizeOf(path), std::max<off_t>(before, 0) + off_t(line.size() + 1)) << c.what;
        else
            EXPECT_EQ(sizeOf(path), before) << c.what;
    }
}

TEST(AppendLine, NeverOpensAFifoThatHasAReader)
{
    ScratchGameFolder folder;
    makeFifo("data/log.txt");
    FifoReader reader("data/log.txt");
    // With a reader present, an open for writing would succeed, so this refusal must come from the
    // file's type.
    EXPECT_EQ(appendLine("data/log.txt", "Zeile"), "keine gewoehnliche Datei");
    EXPECT_EQ(openLog(), -1);
    EXPECT_LE(reader.pending(), 0);
    // A writer that opened the FIFO and went away would leave its reader a hang-up.
    pollfd hangUp{reader.fd, POLLIN, 0};
    // A zero timeout makes poll return at once. 0 ready descriptors means neither data nor a
    // hang-up arrived.
    EXPECT_EQ(poll(&hangUp, 1, 0), 0);
}

// A write that finds room for only part of the line: the file size limit of a child process
// stands in for a full disk, and the part that landed is cut off again.
TEST(AppendLine, APartlyWrittenLineIsTakenBack)
{
    ScratchGameFolder folder;
    const std::string earlier = "Zeile von frueher\n";
    folder.write("data/log.txt", earlier);
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail instead of ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit leaves room for 5 bytes after the earlier line, so only the line's first 5
        // bytes can land.
        rlimit limit{rlim_t(earlier.size() + 5), rlim_t(earlier.size() + 5)};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string cause = appendLine("data/log.txt", "Datei data/coords-rot.dat konnte nicht");
        _exit(cause == "kein Platz fuer die ganze Zeile" ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folder.read("data/log.txt"), earlier);
    // With room again, the next line follows the earlier ones cleanly.
    EXPECT_EQ(appendLine("data/log.txt", "neu"), "");
    EXPECT_EQ(folder.read("data/log.txt"), earlier + "neu\n");
}

TEST(AppendLogLine, ReportsTheFirstLostLineOfARunOnly)
{
    ScratchGameFolder folder;
    // A directory at the log path makes every append fail, so each line is lost.
    mkdir("data/log.txt", 0777);
    // The lost-line record is reset before and after, so other tests do not change which line
    // counts as first.
    forgetLostLogLines();
    testing::internal::CaptureStderr();
    appendLogLine("eins");
    appendLogLine("zwei");
    // Two lost lines give one report, which carries the system text for the directory error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Log-Datei data/log.txt kann nicht beschrieben werden: Is a directory\n");
    forgetLostLogLines();
}

TEST(OpenLog, HoldsOnlyARegularFileAndNeverWaits)
{
    ScratchGameFolder folder;
    makeFifo("data/log.txt");
    FifoReader reader("data/log.txt");
    // A FIFO is refused even with a reader attached.
    EXPECT_EQ(openLog(), -1);
    std::remove("data/log.txt");
    // Once the path is free, openLog creates the log file and returns its descriptor.
    int log = openLog();
    EXPECT_GE(log, 0);
    EXPECT_TRUE(folder.exists("data/log.txt"));
    closeLog(log);
}
