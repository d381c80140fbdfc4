#include "board_data.h"

#include "board_queries.h"
#include "console.h"
#include "coordinates.h"
#include "data_file.h"
#include "player.h"
#include "report.h"

#include <cstring>

std::vector<int32_t> trackX, trackY;
std::vector<int32_t> redFieldX, redFieldY;
std::vector<int32_t> blueFieldX, blueFieldY;
std::vector<int32_t> player1Letters, player2Letters;
std::string player1Name, player2Name;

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
    case DataFileOutcome::notRegular:
        reportOnConsole(name + " ist keine gewoehnliche Datei");
        return false;
    case DataFileOutcome::tooLarge:
        reportOnConsole(name + " ist groesser als " + std::to_string(kDataFileLimit) + " Bytes");
        return false;
    }
    return false;
}

void readCoordinateFile(const char* path, std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    std::string content;
    if (!readOrReport(path, content))
        return;
    std::string fault = parseCoordinates(content.data(), content.size(), xs, ys);
    if (!fault.empty()) {
        reportOnConsole(std::string("Datei ") + path + " ist fehlerhaft: " + fault);
        return;
    }
    reportSuccess(path);
}

} // namespace

bool parsePlayerLines(const std::string& content, std::string& name1, std::string& name2)
{
    size_t pos = 0;
    bool atEnd = false;
    // One line as a text-mode getline takes it: it fails on an input already used up.
    auto readLine = [&](std::string& line) {
        line.clear();
        if (atEnd || pos >= content.size()) {
            atEnd = true;
            return false;
        }
        size_t feed = content.find('\n', pos);
        if (feed == std::string::npos) {
            line.assign(content, pos, std::string::npos);
            pos = content.size();
            atEnd = true;
            return true;
        }
        size_t stop = (feed > pos && content[feed - 1] == '\r') ? feed - 1 : feed;
        line.assign(content, pos, stop - pos);
        pos = feed + 1;
        return true;
    };
    if (!readLine(name1))
        return false;
    return readLine(name2);
}

void readCoords()
{
    readCoordinateFile(kTrackPath, trackX, trackY);
}

void readBlueFields()
{
    readCoordinateFile(kBlueFieldsPath, blueFieldX, blueFieldY);
}

void readRedFields()
{
    readCoordinateFile(kRedFieldsPath, redFieldX, redFieldY);
}

void readPlayers()
{
    std::string content;
    bool opened = readOrReport(kPlayersPath, content);
    bool ok = opened && parsePlayerLines(content, player1Name, player2Name);
    content.clear();
    content.shrink_to_fit();
    // A failed read leaves the raw bytes in the letter lists, as the game always has.
    auto appendLetters = [ok](const std::string& name, std::vector<int32_t>& letters) {
        letters.reserve(letters.size() + name.size() + 1);
        for (char byte : name)
            letters.push_back(ok ? letterIndex(byte) : int32_t(static_cast<signed char>(byte)));
        letters.push_back(0);
    };
    appendLetters(player1Name, player1Letters);
    appendLetters(player2Name, player2Letters);
    if (ok)
        reportSuccess(kPlayersPath);
    else if (opened)
        reportNotFound(kPlayersPath);
}

void clearBoardData()
{
    for (auto* list : {&trackX, &trackY, &redFieldX, &redFieldY, &blueFieldX, &blueFieldY,
                       &player1Letters, &player2Letters})
        list->clear();
    player1Name.clear();
    player2Name.clear();
}

Board boardAsRead()
{
    return boardFromLists(trackX, trackY, redFieldX, redFieldY, blueFieldX, blueFieldY);
}

Game gameAsRead()
{
    return {player1Name, player2Name, {}};
}
