// The data readers: coordinate and player files as they come, odd layouts and broken ones,
// and what a failure leaves in the console, the log and the lists.
#include "board_data.h"
#include "board_fixture.h"
#include "coordinates.h"
#include "board_queries.h"
#include "piece_placement.h"
#include "data_file.h"
#include "log_file.h"
#include "piece.h"
#include "sdl_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Ints = std::vector<int32_t>;

// One parse case: the input, the pairs expected to be kept, and whether the input parses with no
// fault.
struct CoordinateCase {
    const char* text;
    Ints xs, ys;
    bool wellFormed;
};

TEST(ParseCoordinates, TakesPairsInAnyLayoutAndKeepsWholePairsBeforeAFault)
{
    // Pairs may cross lines and take either sign. A value outside int32, a stray token or a
    // trailing lone number is a fault. Whole pairs read before the fault are kept, for example "1
    // 2 3" keeps only (1,2).
    const CoordinateCase cases[] = {
        {"100 200\n300 400\n", {100, 300}, {200, 400}, true},
        {"100\n200 300\t400", {100, 300}, {200, 400}, true},
        {"100 200\r\n300 400\r\n", {100, 300}, {200, 400}, true},
        {"-5 +7", {-5}, {7}, true},
        {"2147483647 -2147483648", {2147483647}, {INT32_MIN}, true},
        {"", {}, {}, true},
        {" \n\t\n", {}, {}, true},
        {"1 2 3", {1}, {2}, false},
        {"1 2 3 x 5 6", {1}, {2}, false},
        {"1 2 2147483648 0", {1}, {2}, false},
        {"-2147483649 0", {}, {}, false},
        {"1 2 12abc 3", {1}, {2}, false},
        {"+ 1", {}, {}, false},
        {"1-2 3", {}, {}, false},
        {"1.5 2", {}, {}, false},
        {"99999999999999999999999 1", {}, {}, false},
    };
    for (const auto& c : cases) {
        // Both lists start empty for each case, because the parser appends to what they hold.
        Ints xs{}, ys{};
        // An empty fault string means the input was well formed.
        std::string fault = parseCoordinates(c.text, std::strlen(c.text), xs, ys);
        EXPECT_EQ(fault.empty(), c.wellFormed) << c.text;
        EXPECT_EQ(xs, c.xs) << c.text;
        EXPECT_EQ(ys, c.ys) << c.text;
    }
}

TEST(ParseCoordinates, NamesTheLineOfTheFault)
{
    Ints xs, ys;
    const char text[] = "1 2\n3 4\n5 oops\n";
    EXPECT_EQ(parseCoordinates(text, sizeof text - 1, xs, ys), "Zeile 3 enthaelt keine ganze Zahl");
    EXPECT_EQ(xs.size(), 2u);
}

TEST(ParseCoordinates, AppendsToWhatTheListsHold)
{
    Ints xs{7}, ys{8};
    parseCoordinates("1 2", 3, xs, ys);
    EXPECT_EQ(xs, (Ints{7, 1}));
    EXPECT_EQ(ys, (Ints{8, 2}));
}

struct PlayerFileCase {
    std::string content;
    bool ok;
    std::string name1, name2;
};

TEST(ParsePlayerLines, AcceptsTwoLinesWithLfOrCrLf)
{
    // A name ends at LF, and a CR right before that LF is dropped. Lines after the second are
    // ignored. A second line is there only if the first LF is followed by text or by another LF;
    // otherwise the result is false, though the names read so far are kept.
    const PlayerFileCase cases[] = {
        {"name1\nname2", true, "name1", "name2"},
        {"name1\r\nname2", true, "name1", "name2"},
        {"name1\nname2\nrest\nmore", true, "name1", "name2"},
        {"name1\r\nname2\r\n", true, "name1", "name2"},
        {"\nname2", true, "", "name2"},
        {"name1\n\n", true, "name1", ""},
        {"name1\n", false, "name1", ""},
        {"name1", false, "name1", ""},
        {"", false, "", ""},
        {"a\rb\nc", true, "a\rb", "c"},  // a CR without LF is part of the name
    };
    for (const auto& c : cases) {
        std::string n1, n2;
        EXPECT_EQ(parsePlayerLines(c.content, n1, n2), c.ok) << c.content;
        EXPECT_EQ(n1, c.name1) << c.content;
        EXPECT_EQ(n2, c.name2) << c.content;
    }
}

TEST(LetterIndex, MapsLettersUmlautsAndKeepsOtherBytes)
{
    // Letters map to 0–25 regardless of case. Bytes 123–127 map to 26–30 (byte − 97, so '~' 126
    // gives 29). Latin-1 Ä/ä, Ö/ö and Ü/ü map to 26, 27 and 28. Any other byte keeps its value as
    // a signed char, so 0xDF gives −33.
    const std::pair<unsigned char, int32_t> cases[] = {
        {'A', 0}, {'Z', 25}, {'a', 0}, {'z', 25}, {'{', 26}, {'~', 29}, {127, 30},
        {0xC4, 26}, {0xE4, 26}, {0xD6, 27}, {0xF6, 27}, {0xDC, 28}, {0xFC, 28},
        {' ', 32}, {'0', 48}, {'@', 64}, {'[', 91}, {'`', 96}, {0xDF, -33}, {0x80, -128},
        {0xFF, -1}, {0, 0},
    };
    for (auto [byte, index] : cases)
        EXPECT_EQ(letterIndex(char(byte)), index) << int(byte);
}

class Readers : public testing::Test {
protected:
    // Runs a reader, keeps what it read and returns what it printed.
    using Reader = std::function<void(Readers&)>;
    // Stdout is captured only while the reader runs, so each call returns just that reader's
    // console line.
    std::string run(const Reader& reader)
    {
        testing::internal::CaptureStdout();
        reader(*this);
        return testing::internal::GetCapturedStdout();
    }
    // These adapters let a list of readers be run through run and store each result in the
    // fixture.
    static void coords(Readers& r) { r.track = readCoords(); }
    static void redFields(Readers& r) { r.red = readRedFields(); }
    static void blueFields(Readers& r) { r.blue = readBlueFields(); }
    static void players(Readers& r) { r.names = readPlayers(); }
    // True when no coordinate list got any value.
    bool noFields() const { return track.x.empty() && red.x.empty() && blue.x.empty(); }

    ScratchGameFolder folder;
    CoordinateLists track, red, blue;
    PlayerNames names;
};

TEST_F(Readers, CoordinateFilesFillTheirListsAndReportSuccess)
{
    folder.write("data/coords.dat", "100 200\n300 400\n");
    folder.write("data/coords-rot.dat", "1 2\n3 4\n5 6\n7 8\n9 10\n");
    // A pair may span two lines with explicit signs, and the second pair is incomplete, so only
    // (−5, 7) is kept.
    folder.write("data/coords-blau.dat", "-5\n+7\n");
    EXPECT_EQ(run(coords), "Daten aus data/coords.dat erfolgreich eingelesen\n");
    EXPECT_EQ(run(redFields), "Daten aus data/coords-rot.dat erfolgreich eingelesen\n");
    EXPECT_EQ(run(blueFields), "Daten aus data/coords-blau.dat erfolgreich eingelesen\n");
    EXPECT_EQ(track.x, (Ints{100, 300}));
    EXPECT_EQ(track.y, (Ints{200, 400}));
    EXPECT_EQ(red.x.size(), 5u);
    EXPECT_EQ(blue.x, (Ints{-5}));
    EXPECT_EQ(blue.y, (Ints{7}));
    // A successful read writes nothing to the log, so the log file is never created.
    EXPECT_FALSE(folder.exists("data/log.txt"));
}

TEST_F(Readers, MissingFilesAreReportedAndAppendedToTheLog)
{
    folder.write("data/log.txt", "earlier line\n");
    // Each missing file prints a console line ending in "!" and appends the same words to the log
    // without it.
    const std::pair<Reader, std::string> readers[] = {
        {coords, "data/coords.dat"},
        {blueFields, "data/coords-blau.dat"},
        {redFields, "data/coords-rot.dat"},
        {players, "data/player.dat"},
    };
    std::string expectedLog = "earlier line\n";
    for (auto& [reader, path] : readers) {
        EXPECT_EQ(run(reader), "Datei " + path + " konnte nicht gefunden werden!\n");
        expectedLog += "Datei " + path + " konnte nicht gefunden werden\n";
    }
    EXPECT_EQ(folder.read("data/log.txt"), expectedLog);
    EXPECT_TRUE(noFields());
    EXPECT_EQ(names.name1, "");
    // Each letter list ends in a 0, so a missing player file leaves only {0}.
    EXPECT_EQ(names.letters1, (Ints{0}));
    EXPECT_EQ(names.letters2, (Ints{0}));
}

TEST_F(Readers, AMissingLogIsCreated)
{
    run(coords);
    EXPECT_EQ(folder.read("data/log.txt"), "Datei data/coords.dat konnte nicht gefunden werden\n");
}

TEST_F(Readers, AMissingDataFolderLosesTheLogLineWithANotice)
{
    // Removes the data folder, so the log cannot be opened either.
    std::system("rm -rf data");
    forgetLostLogLines();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(redFields), "Datei data/coords-rot.dat konnte nicht gefunden werden!\n");
    // The log failure goes to stderr with the system's error text, and the folder is not
    // recreated.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Log-Datei data/log.txt kann nicht beschrieben werden: No such file or directory\n");
    EXPECT_FALSE(folder.exists("data"));
}

TEST_F(Readers, ABrokenCoordinateFileKeepsItsWholePairsAndIsReported)
{
    // The third line holds an x with no y, so the two whole pairs before it are kept.
    folder.write("data/coords.dat", "10 20\n30 40\n50\n");
    EXPECT_EQ(run(coords),
              "Datei data/coords.dat ist fehlerhaft: Zeile 3 hat eine x-Koordinate ohne y!\n");
    EXPECT_EQ(track.x, (Ints{10, 30}));
    EXPECT_EQ(track.y, (Ints{20, 40}));
    EXPECT_EQ(folder.read("data/log.txt"),
              "Datei data/coords.dat ist fehlerhaft: Zeile 3 hat eine x-Koordinate ohne y\n");
}

TEST_F(Readers, PlayerFileGivesNamesAndLetterIndices)
{
    const struct {
        std::string content;
        std::string name1, name2;
        Ints letters1, letters2;
    } cases[] = {
        {"Anna\nBert", "Anna", "Bert", {0, 13, 13, 0, 0}, {1, 4, 17, 19, 0}},
        {"Anna\r\nBert", "Anna", "Bert", {0, 13, 13, 0, 0}, {1, 4, 17, 19, 0}},
        {"Zoe\n\xD6" "de", "Zoe", "\xD6" "de", {25, 14, 4, 0}, {27, 3, 4, 0}},
        {"Jo Ann\n\xDF", "Jo Ann", "\xDF", {9, 14, 32, 0, 13, 13, 0}, {-33, 0}},
        {"\nB", "", "B", {0}, {1, 0}},
    };
    for (const auto& c : cases) {
        folder.write("data/player.dat", c.content);
        EXPECT_EQ(run(players), "Daten aus data/player.dat erfolgreich eingelesen\n");
        EXPECT_EQ(names.name1, c.name1);
        EXPECT_EQ(names.name2, c.name2);
        EXPECT_EQ(names.letters1, c.letters1) << c.content;
        EXPECT_EQ(names.letters2, c.letters2) << c.content;
    }
}

TEST_F(Readers, APlayerFileOfOneLineFailsAndKeepsRawBytes)
{
    folder.write("data/player.dat", "Anna\n");
    // A one-line player file is reported with the same words as a missing file.
    EXPECT_EQ(run(players), "Datei data/player.dat konnte nicht gefunden werden!\n");
    EXPECT_EQ(names.name1, "Anna");
    EXPECT_EQ(names.name2, "");
    // The letters are not mapped on failure: these are the raw bytes of "Anna" (65, 110, 110, 97),
    // followed by the closing 0.
    EXPECT_EQ(names.letters1, (Ints{65, 110, 110, 97, 0}));
    EXPECT_EQ(names.letters2, (Ints{0}));
    EXPECT_EQ(folder.read("data/log.txt"), "Datei data/player.dat konnte nicht gefunden werden\n");
}

TEST_F(Readers, DataFilesAreNeverWritten)
{
    const std::string content = "1 2\n3 4\n";
    folder.write("data/coords.dat", content);
    run(coords);
    EXPECT_EQ(folder.read("data/coords.dat"), content);
}

// The data files are opened for update, so a file the game may not write is refused like a
// missing one. Root may write anything, so the reader runs as nobody in a child process.
TEST_F(Readers, AReadOnlyFileIsRefusedLikeAMissingOne)
{
    folder.write("data/coords-blau.dat", "1 2\n3 4\n");
    chmod("data/coords-blau.dat", 0444);
    // The folder and data are opened to everyone, so the child running as nobody can create the
    // log and the capture files.
    chmod(folder.path().c_str(), 0777);
    chmod("data", 0777);
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Flushing stdout before fork keeps buffered output from being written by both processes.
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        // Rights are dropped only when running as root, and the child exits with 3 if that fails.
        if (getuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(3);
        // The child's stdout and stderr go to files that the parent reads back through the folder.
        std::FILE* out = std::freopen("captured.txt", "w", stdout);
        std::FILE* err = std::freopen("errors.txt", "w", stderr);
        const CoordinateLists read = readBlueFields();
        std::fflush(out);
        std::fflush(err);
        // Exit code 0 means the reader refused the file and read nothing. 4 means it read pairs.
        // The parent requires 0.
        _exit(read.x.empty() ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folder.read("captured.txt"),
              "Datei data/coords-blau.dat konnte nicht gefunden werden!\n");
    EXPECT_EQ(folder.read("data/log.txt"),
              "Datei data/coords-blau.dat konnte nicht gefunden werden\n");
    // The words of a missing file stay; the real cause goes to standard error.
    EXPECT_EQ(folder.read("errors.txt"),
              "Datei data/coords-blau.dat kann nicht geoeffnet werden: Permission denied\n");
}

TEST_F(Readers, FilesThatAreNoRegularFileOrTooLargeAreRefused)
{
    const struct {
        Reader reader;
        const char* path;
        const char* target;  // what the data file is made a link to
        std::string line;
    } cases[] = {
        {coords, "data/coords.dat", "/dev/zero",
         "Datei data/coords.dat ist keine gewoehnliche Datei"},
        {redFields, "data/coords-rot.dat", "/tmp",
         "Datei data/coords-rot.dat ist keine gewoehnliche Datei"},
        {blueFields, "data/coords-blau.dat", "../big",
         "Datei data/coords-blau.dat ist groesser als 1048576 Bytes"},
        {players, "data/player.dat", "../big",
         "Datei data/player.dat ist groesser als 1048576 Bytes"},
    };
    // A file one byte larger than kDataFileLimit, shared by the two size cases.
    folder.write("big", std::string(kDataFileLimit + 1, '1'));
    std::string expectedLog;
    for (const auto& c : cases) {
        // A relative link target resolves from the link's own folder, so ../big points at the big
        // file written above.
        ASSERT_EQ(symlink(c.target, c.path), 0);
        EXPECT_EQ(run(c.reader), c.line + "!\n");
        expectedLog += c.line + "\n";
    }
    EXPECT_EQ(folder.read("data/log.txt"), expectedLog);
    // A refused file leaves its list empty, and the player letters stay {0}.
    EXPECT_TRUE(noFields());
    EXPECT_EQ(names.letters1, (Ints{0}));
    EXPECT_EQ(names.letters2, (Ints{0}));
}

TEST(PlaceOnField, ReadsNoEntryOutsideTheTrack)
{
    const Board board = straightTrack(19);
    Piece piece;
    // Going by these expectations, field i of this track sits at (100 + i, 200 + i).
    placeOnField(board, piece, 7);
    EXPECT_EQ(piece.x, 107);
    EXPECT_EQ(piece.y, 207);
    // An index past the track's end is kept as trackIndex, while the piece takes the position of
    // the last field, 18.
    placeOnField(board, piece, 23);
    EXPECT_EQ(piece.trackIndex, 23);
    EXPECT_EQ(piece.x, 118);
    EXPECT_EQ(piece.y, 218);
    // An index of −1 puts the piece at the first field, x 100.
    placeOnField(board, piece, -1);
    EXPECT_EQ(piece.x, 100);
}

TEST(BoardOf, IsTheBoardTheReadersRead)
{
    ScratchGameFolder folder;
    // Two pairs on one line give two track points.
    folder.write("data/coords.dat", "1 2 3 4\n");
    folder.write("data/coords-rot.dat", "3 4\n");
    folder.write("data/coords-blau.dat", "1 2\n");
    testing::internal::CaptureStdout();
    const CoordinateLists track = readCoords();
    const CoordinateLists blue = readBlueFields();
    const CoordinateLists red = readRedFields();
    testing::internal::GetCapturedStdout();
    // boardOf takes the lists in the order track, red, blue, whatever order they were read in.
    const Board board = boardOf(track, red, blue);
    EXPECT_EQ(board.track, (std::vector<BoardPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(board.red, (std::vector<BoardPoint>{{3, 4}}));
    EXPECT_EQ(board.blue, (std::vector<BoardPoint>{{1, 2}}));
}
