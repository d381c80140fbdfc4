// The page's "Spiel starten": data/player.dat written as the launcher writes it, from the
// names the page's fields hold in UTF-8.
#include "PlayerFile.h"
#include "win1252.h"

#include <emscripten.h>

#include <string>

// Called by the page with the game folder's data/player.dat; 1 once the file is in place.
extern "C" EMSCRIPTEN_KEEPALIVE int moxWritePlayerFile(const char* path, const char* first,
                                                       const char* second)
{
    return writePlayerFile(path, utf8ToWin1252(withoutLineEnds(first)),
                           utf8ToWin1252(withoutLineEnds(second)));
}
