/*
 * Loads the game's board files and its player file, reporting each outcome in the game's own
 * lines. Every reader goes through readOrReport, which turns each DataFile outcome into a console
 * or standard-error line. Coordinate files are then parsed by parseCoordinates. The player file is
 * split into two names by parsePlayerLines, and each name becomes a list of letter indices.
 * boardOf builds a Board from three coordinate lists.
 */
#include "board_data.h"

#include "board_queries.h"
#include "console.h"
#include "coordinates.h"
#include "data_file.h"
#include "report.h"

#include <cstring>

namespace {

void reportNotFound(const char* path)
{
    reportOnConsole(std::string("Datei ") + path + " konnte nicht gefunden werden");
}

void reportSuccess(const char* path)
{
    printLine(std::string("Daten aus ") + path + " erfolgreich eingelesen");
}

// Reads a data file whole, or reports why not and returns false. A file that exists but
// cannot be opened or read keeps the words of a missing one, as the game always had, and
// adds its real cause on standard error.
bool readOrReport(const char* path, std::string& content)
{
    DataFile file = readDataFile(path);
    std::string name = std::string("Datei ") + path;
    switch (file.outcome) {
    case DataFileOutcome::read:
        // Moved out, so the file's bytes are not copied.
        content = std::move(file.content);
        return true;
    case DataFileOutcome::missing:
        reportNotFound(path);
        return false;
    case DataFileOutcome::notOpened:
        reportNotFound(path);
        reportOnStandardError(name + " kann nicht geoeffnet werden: " + std::strerror(file.error));
        return false;
    case DataFileOutcome::readFailed:
        reportNotFound(path);
        reportOnStandardError(name + " kann nicht gelesen werden: " + std::strerror(file.error));
        return false;
    // A folder, device or oversized file gets its own words instead of the "not found" line.
    case DataFileOutcome::notRegular:
        reportOnConsole(name + " ist keine gewoehnliche Datei");
        return false;
    case DataFileOutcome::tooLarge:
        reportOnConsole(name + " ist groesser als " + std::to_string(kDataFileLimit) + " Bytes");
        return false;
    }
    return false;
}

CoordinateLists readCoordinateFile(const char* path)
{
    CoordinateLists lists;
    std::string content;
    if (!readOrReport(path, content))
        return lists;
    // On a fault, lists is returned as parseCoordinates left it, and no success line is printed.
    std::string fault = parseCoordinates(content.data(), content.size(), lists.x, lists.y);
    if (!fault.empty()) {
        reportOnConsole(std::string("Datei ") + path + " ist fehlerhaft: " + fault);
        return lists;
    }
    reportSuccess(path);
    return lists;
}

} // namespace

bool parsePlayerLines(const std::string& content, std::string& name1, std::string& name2)
{
    size_t pos = 0;
    bool atEnd = false;
    // One line as a text-mode getline takes it: it fails on an input already used up.
    auto readLine = [&](std::string& line) {
        line.clear();
        // atEnd makes any call after the last line fail, just as getline fails once input is used
        // up.
        if (atEnd || pos >= content.size()) {
            atEnd = true;
            return false;
        }
        size_t feed = content.find('\n', pos);
        // A last line without LF still counts: "A\nB" gives "A" and "B".
        if (feed == std::string::npos) {
            line.assign(content, pos, std::string::npos);
            pos = content.size();
            atEnd = true;
            return true;
        }
        // Only one CR right before the LF is dropped: "A\r\nB\r\n" gives "A" and "B".
        size_t stop = (feed > pos && content[feed - 1] == '\r') ? feed - 1 : feed;
        line.assign(content, pos, stop - pos);
        pos = feed + 1;
        return true;
    };
    if (!readLine(name1))
        return false;
    // A file of just "A\n" leaves pos at the end, so the second name fails and the result is
    // false.
    return readLine(name2);
}

CoordinateLists readCoords()
{
    return readCoordinateFile(kTrackPath);
}

CoordinateLists readBlueFields()
{
    return readCoordinateFile(kBlueFieldsPath);
}

CoordinateLists readRedFields()
{
    return readCoordinateFile(kRedFieldsPath);
}

std::vector<int32_t> nameLetters(const std::string& name)
{
    std::vector<int32_t> letters;
    // One more than the name's length, for the closing 0.
    letters.reserve(name.size() + 1);
    for (char byte : name)
        letters.push_back(letterIndex(byte));
    letters.push_back(0);
    return letters;
}

PlayerNames readPlayers()
{
    PlayerNames players;
    std::string content;
    bool opened = readOrReport(kPlayersPath, content);
    bool ok = opened && parsePlayerLines(content, players.name1, players.name2);
    // The file's bytes are freed before the letter lists are built.
    content.clear();
    content.shrink_to_fit();
    // A failed read leaves the raw bytes in the letter lists, as the game always has.
    auto letters = [ok](const std::string& name) {
        if (ok)
            return nameLetters(name);
        std::vector<int32_t> raw;
        for (char byte : name)
            raw.push_back(static_cast<signed char>(byte));
        raw.push_back(0);
        return raw;
    };
    players.letters1 = letters(players.name1);
    players.letters2 = letters(players.name2);
    // A file that was read but lacks two lines is reported as not found. A file that was not read
    // has already been reported by readOrReport.
    if (ok)
        reportSuccess(kPlayersPath);
    else if (opened)
        reportNotFound(kPlayersPath);
    return players;
}

Board boardOf(const CoordinateLists& track, const CoordinateLists& red, const CoordinateLists& blue)
{
    return boardFromLists(track.x, track.y, red.x, red.y, blue.x, blue.y);
}
