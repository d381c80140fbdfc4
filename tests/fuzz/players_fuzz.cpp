// Fuzz target for the player-file reader, run as the game runs it: the bytes become
// data/player.dat in a private folder and readPlayers gives the names and letter lists. The
// same file also goes through the whole-file reading under a size limit taken from the bytes.
#include "board_data.h"
#include "board_queries.h"
#include "data_file.h"
#include "reader_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// The names by the file's rules, found independently of the reader: line 1 ends at the
// first LF, line 2 at the next LF or the end; the CR of a CR LF belongs to the line end.
struct Expected {
    bool ok;
    std::string name1, name2;
};

std::string lineAt(const std::string& content, size_t start, size_t& next)
{
    size_t feed = content.find('\n', start);
    size_t stop = feed == std::string::npos ? content.size() : feed;
    next = feed == std::string::npos ? std::string::npos : feed + 1;
    if (feed != std::string::npos && stop > start && content[stop - 1] == '\r')
        --stop;
    return content.substr(start, stop - start);
}

Expected expectedOf(const std::string& content)
{
    Expected e{false, "", ""};
    if (content.empty())
        return e;
    size_t next;
    e.name1 = lineAt(content, 0, next);
    if (next == std::string::npos || next >= content.size())
        return e;
    e.name2 = lineAt(content, next, next);
    e.ok = true;
    return e;
}

void checkLetters(const std::string& name, const std::vector<int32_t>& letters, bool ok)
{
    require(letters.size() == name.size() + 1);
    require(letters.back() == 0);
    for (size_t i = 0; i < name.size(); ++i) {
        int32_t raw = static_cast<signed char>(name[i]);
        require(letters[i] == (ok ? letterIndex(name[i]) : raw));
        // A glyph column comes from the byte itself; nothing else leaks in.
        require(letters[i] >= -128 && letters[i] <= 127);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterReaderFolder("data/player.dat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string content(reinterpret_cast<const char*>(data), size);

    std::string name1, name2;
    Expected want = expectedOf(content);
    bool parsed = parsePlayerLines(content, name1, name2);
    require(parsed == want.ok);
    require(name1 == want.name1);
    if (parsed)
        require(name2 == want.name2);

    writeReaderFile(data, size);
    std::remove("data/log.txt");
    const PlayerNames players = readPlayers();
    require(players.name1 == want.name1);
    require(players.name2 == (want.ok ? want.name2 : ""));
    checkLetters(players.name1, players.letters1, want.ok);
    checkLetters(players.name2, players.letters2, want.ok);
    // A failed read says so in the log, a good one leaves the log alone.
    struct stat log;
    require((stat("data/log.txt", &log) == 0) == !want.ok);

    // The size rule: the whole file up to the limit, nothing of a larger one.
    size_t limit = size == 0 ? 0 : size_t(data[0]) * 32 % (size + 64);
    DataFile whole = readDataFile("data/player.dat", limit);
    if (size <= limit)
        require(whole.outcome == DataFileOutcome::read && whole.content == content);
    else
        require(whole.outcome == DataFileOutcome::tooLarge && whole.content.empty());
    return 0;
}
