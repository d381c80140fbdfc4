// What the desktop knows the game's window by: its class, caption and icon.
#pragma once

// Called by main before SDL_Init: the window class that the desktop entry names, so that the
// taskbar groups the window under the menu entry.
void setWindowClass();

// Called by main after SDL_Init and before SDL_SetVideoMode, so that the window bears its
// caption and icon from the moment it appears.
void setWindowCaptionAndIcon(const char* caption);
