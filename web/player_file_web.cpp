// The page's "Spiel starten": data/player.dat written as the launcher writes it, from the
// names the page's fields hold, as UTF-8 bytes with their length.
#include "PlayerFile.h"
#include "player_name.h"

#include <emscripten.h>

#include <string>

// Called by the page with the game folder's data/player.dat; 1 once the file is in place.
extern "C" EMSCRIPTEN_KEEPALIVE int moxWritePlayerFile(const char* path, const char* first, int firstLength,
                                                       const char* second, int secondLength)
{
    auto name = [](const char* utf8, int length) {
        return playerName(std::string(utf8, length > 0 ? std::size_t(length) : 0));
    };
    return writePlayerFile(path, name(first, firstLength), name(second, secondLength));
}
