// The picture files: opened only as regular files within a bound, read by SDL, converted to the
// screen's format, and a failure reported once.
#include "picture_loading.h"

#include "data_file.h"
#include "pixel_conversion.h"
#include "report.h"

#include <SDL/SDL_image.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The largest picture file loaded: the biggest sheet takes under 1.5 MB, and a whole window
// of 32-bit pixels as a bitmap under 2 MB.
constexpr size_t kPictureFileLimit = size_t(32) << 20;

[[noreturn]] void failLoad(const char* path, const char* predicate)
{
    exitWithError(std::string(path) + " " + predicate + ": " + SDL_GetError(),
                  std::string("Datei ") + path + " " + predicate);
}

// The picture file, opened only if it is a regular file within the limit, so that a FIFO or a
// device in its place fails the load instead of holding start-up or filling memory.
SDL_RWops* openPicture(const char* path)
{
    DataFile why;
    int fd = openRegularFile(path, O_RDONLY, kPictureFileLimit, why);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!file) {
        if (fd >= 0)
            close(fd);
        SDL_SetError("%s", causeOf(why, kPictureFileLimit).c_str());
        return nullptr;
    }
    // SDL reads a bitmap row by row; through stdio's own 4 KB buffer that took a read call
    // for every few rows, most of start-up's system calls. One picture is open at a time.
    static char readBuffer[128 << 10];
    std::setvbuf(file, readBuffer, _IOFBF, sizeof readBuffer);
    return SDL_RWFromFP(file, 1);
}

SDL_Surface* convertToScreen(const char* path, SDL_Surface* loaded)
{
    if (!loaded)
        failLoad(path, "konnte nicht geladen werden");
    SDL_Surface* screen = SDL_GetVideoSurface();
    SDL_Surface* converted = screen ? convertSurface(loaded, screen) : nullptr;
    SDL_FreeSurface(loaded);
    if (!converted)
        failLoad(path, "konnte nicht ins Bildschirmformat konvertiert werden");
    return converted;
}

} // namespace

SDL_Surface* loadImage(const char* path)
{
    SDL_RWops* file = openPicture(path);
    return convertToScreen(path, file ? IMG_Load_RW(file, 1) : nullptr);
}

SDL_Surface* loadBitmap(const char* path)
{
    SDL_RWops* file = openPicture(path);
    return convertToScreen(path, file ? SDL_LoadBMP_RW(file, 1) : nullptr);
}
