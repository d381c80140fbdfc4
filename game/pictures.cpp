#include "pictures.h"

#include "console.h"
#include "picture_loading.h"
#include "sprites.h"

#include <cstring>
#include <string>

namespace {

enum ColourKey { opaque, keyed };

struct PictureFile {
    SDL_Surface* Pictures::*slot;
    const char* path;
    SDL_Surface* (*load)(const char* path);
    ColourKey colourKey;
    const char* shutdownName;
};

const PictureFile kPictureFiles[] = {
#define PICTURE(slot, path, loader, colourKey, shutdownName) \
    {&Pictures::slot, path, loader, colourKey, shutdownName},
#include "pictures.def"
#undef PICTURE
};

// The file's name without its folder, as the loaded lines give it.
const char* fileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

Uint32 keyColour(const SDL_PixelFormat* format)
{
    // Dark navy, which no artwork uses.
    return SDL_MapRGB(format, 0, 0, 50);
}

void loadPictures(Pictures& pictures)
{
    for (const PictureFile& file : kPictureFiles) {
        pictures.*file.slot = file.load(file.path);
        printLine(std::string(fileName(file.path)) + " geladen");
    }
    // Run-length encoding the sheets makes every later copy of them skip those pixels cheaply.
    const Uint32 colourKey = keyColour(pictures.screen->format);
    for (const PictureFile& file : kPictureFiles)
        if (file.colourKey == keyed)
            SDL_SetColorKey(pictures.*file.slot, SDL_SRCCOLORKEY | SDL_RLEACCEL, colourKey);
}

void freePictures(Pictures& pictures)
{
    for (const PictureFile& file : kPictureFiles) {
        SDL_FreeSurface(pictures.*file.slot);
        pictures.*file.slot = nullptr;
        printLine(std::string("Speicher freigeben (") + file.shutdownName + ")");
    }
}
