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
    if (bytes.size() > kPlayerNameBytes)
        bytes.resize(kPlayerNameBytes);
    for (char& c : bytes)
        if (c == '\0')
            c = '?';
    return bytes;
}
