/*
 * Turns UTF-8 text into the Windows-1252 bytes of a player's name, and tells whether a name would
 * show anything. playerName converts first and only then drops line ends, cuts to length and
 * replaces NULs. showsSomething converts one UTF-8 sequence at a time and looks at the single byte
 * each one gives.
 */
#include "player_name.h"

#include "win1252.h"

std::string withoutLineEnds(const std::string& name)
{
    std::string kept;
    for (char c : name)
        if (c != '\r' && c != '\n')
            kept += c;
    return kept;
}

std::string playerName(const std::string& utf8)
{
    std::string bytes = withoutLineEnds(utf8ToWin1252(utf8));
    // The name is cut after conversion, so the limit counts Windows-1252 bytes: 70 "é" (140 UTF-8
    // bytes) keep 64.
    if (bytes.size() > kPlayerNameBytes)
        bytes.resize(kPlayerNameBytes);
    for (char& c : bytes)
        if (c == '\0')
            c = '?';
    return bytes;
}

namespace {

// Windows-1252 bytes that draw nothing.
bool unseen(unsigned char byte)
{
    return byte <= 0x20 || byte == 0x7f || byte == 0x81 || byte == 0x8d || byte == 0x8f || byte == 0x90 ||
           byte == 0x9d || byte == 0xa0 || byte == 0xad;
}

std::size_t sequenceLength(unsigned char lead)
{
    // A stray continuation byte (below 0xc0) counts as one byte. It converts to '?' and so counts
    // as lost.
    return lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}

}  // namespace

bool showsSomething(const std::string& utf8)
{
    for (std::size_t at = 0; at < utf8.size();) {
        std::string one = utf8.substr(at, sequenceLength(static_cast<unsigned char>(utf8[at])));
        at += one.size();
        std::string byte = utf8ToWin1252(one);
        // A '?' the code page made of a character it lacks shows nothing of the name.
        bool lost = byte == "?" && one != "?";
        if (!lost && byte.size() == 1 && !unseen(static_cast<unsigned char>(byte[0])))
            return true;
    }
    return false;
}
