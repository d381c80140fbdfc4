// How much larger than at 96 dpi the desktop asks windows to be: shared by the game and the
// launcher, so that both follow the same setting.
#pragma once

// The desktop's scale from what GTK and Qt follow: GDK_SCALE (a whole factor of 1 or more)
// when set, else Xft.dpi from the X server's resource string (XResourceManagerString) over 96,
// else 1. Either argument may be null. Values that are no number, or that ask for less than
// 96 dpi or for more than eight times it, count as unset, so a typo never shrinks a window
// below its own size or grows it past any screen.
double desktopScale(const char* gdkScale, const char* xResources);

// The scale a window of width x height (at 96 dpi) grows by at `scale`, at most as large as
// lets it still fit a screen of screenWidth x screenHeight (a size of 0 leaves that bound
// out); never below 1. The launcher's dialog grows by it.
double fittedScale(double scale, double width, double height, int screenWidth, int screenHeight);

// The whole factor a window of pixel art grows by at that scale (x2 at 192 dpi), the largest
// whole number not above the fitted scale: the game's window grows by it.
int wholeScale(double scale, int width, int height, int screenWidth, int screenHeight);
