#include "player_name.h"

#include "win1252.h"

#include <algorithm>

std::string playerName(const std::string& utf8)
{
    std::string bytes = winlayer::utf8ToWin1252(utf8);
    // The launcher's rule: a pasted line end would split data/player.dat.
    bytes.erase(std::remove_if(bytes.begin(), bytes.end(),
                               [](char c) { return c == '\r' || c == '\n'; }),
                bytes.end());
    if (bytes.size() > kNameLimit)
        bytes.resize(kNameLimit);
    return bytes;
}
