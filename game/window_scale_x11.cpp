// The desktop's window scale as an X desktop states it, read once at start-up.
#include "window_scale.h"

#include "board_layout.h"
#include "desktop_scale.h"

#include <SDL/SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace {

// Xft.dpi from the resources the desktop loaded into the X server (xrdb), which GTK and Qt
// follow; empty without a display or resources.
std::string xResources()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return "";
    const char* resources = XResourceManagerString(display);
    std::string copy = resources ? resources : "";
    XCloseDisplay(display);
    return copy;
}

// sdl12-compat reports itself as 1.2.50 or later; classic SDL 1.2 ends at 1.2.15.
bool onSdl12Compat()
{
    const SDL_version* linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

} // namespace

int desktopWindowFactor()
{
    // sdl12-compat's own scaling enlarges the window already; scaling again would square it.
    if (std::getenv("SDL12COMPAT_WINDOW_SCALING") && onSdl12Compat())
        return 1;
    const char* gdkScale = std::getenv("GDK_SCALE");
    // GDK_SCALE, when it holds a factor, wins over Xft.dpi; the X server is asked only without it.
    std::string resources = gdkScale && desktopScale(gdkScale, nullptr) > 1.0 ? "" : xResources();
    double scale = desktopScale(gdkScale, resources.c_str());
    if (scale < 2.0)
        return 1;
    const SDL_VideoInfo* screen = SDL_GetVideoInfo();
    return wholeScale(scale, kWindowWidth, kWindowHeight, screen ? screen->current_w : 0,
                      screen ? screen->current_h : 0);
}
