// How much larger the game's window is to be: read from the X desktop natively
// (window_scale_x11.cpp, the one file that needs Xlib), factor 1 in the browser
// (window_scale_web.cpp).
#pragma once

// The factor the desktop asks windows to grow by (GDK_SCALE or Xft.dpi, desktop_scale.h), as
// far as the enlarged window still fits the screen: 1 without a setting, and 1 where
// sdl12-compat already enlarges the window by its own SDL12COMPAT_WINDOW_SCALING. Called by
// main after SDL_Init, which it asks for the screen's size.
int desktopWindowFactor();
