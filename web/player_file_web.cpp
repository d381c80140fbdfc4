// The page's "Spiel starten": data/player.dat written as the launcher writes it, from the
// names the page's fields hold, as UTF-8 bytes with their length.
#include "PlayerFile.h"
#include "win1252.h"

#include <emscripten.h>

#include <string>

namespace {

// What the file cannot hold as it stands: a line end would split it (the launcher's dialog
// drops a pasted one), and a NUL would end the name for every reader that takes it as a C
// string, so it becomes the '?' of any other character a name cannot keep. Longer names are
// cut to the bound the server keeps too.
std::string playerName(const char* utf8, int length)
{
    std::string kept;
    for (char c : winlayer::utf8ToWin1252(std::string(utf8, length > 0 ? std::size_t(length) : 0))) {
        if (kept.size() == kPlayerNameBytes)
            break;
        if (c != '\r' && c != '\n')
            kept += c == '\0' ? '?' : c;
    }
    return kept;
}

}  // namespace

// Called by the page with the game folder's data/player.dat; 1 once the file is in place.
extern "C" EMSCRIPTEN_KEEPALIVE int moxWritePlayerFile(const char* path, const char* first, int firstLength,
                                                       const char* second, int secondLength)
{
    return writePlayerFile(path, playerName(first, firstLength), playerName(second, secondLength));
}
