// In the browser the page sizes the canvas itself: the board's window keeps its own size.
// Built by the browser build in place of window_scale_x11.cpp, which needs Xlib.
#include "window_scale.h"

int desktopWindowFactor()
{
    return 1;
}
