// The modal run of a dialog or a message box: placed, offered to the window manager only to
// be moved and closed, and served until it is done.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>

#include "peer.h"

namespace {

void centre(Fl_Window* window, Fl_Window* owner)
{
    int x, y, w, h;
    if (owner && owner->shown()) {
        x = owner->x();
        y = owner->y();
        w = owner->w();
        h = owner->h();
    } else {
        Fl::screen_work_area(x, y, w, h);
    }
    // Kept on the screen, whatever the owner's place.
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    window->position(std::clamp(x + (w - window->w()) / 2, sx, std::max(sx, sx + sw - window->w())),
                     std::clamp(y + (h - window->h()) / 2, sy, std::max(sy, sy + sh - window->h())));
}

// Tells the window manager that the window may be moved and closed, not resized, minimized
// or maximized (the Motif hints, which the common window managers read).
void offerOnlyMoveAndClose(Fl_Window* window)
{
    enum { kFunctions = 1, kDecorations = 2, kMove = 4, kClose = 32, kBorder = 2, kTitle = 8, kMenu = 16 };
    const long hints[5] = {kFunctions | kDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
    const Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(window), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

}  // namespace

void winlayer::runModal(Fl_Window* window, Fl_Window* owner, const bool& done, Fl_Widget* focus)
{
    centre(window, owner);
    if (owner)
        window->set_modal();
    window->show();
    offerOnlyMoveAndClose(window);
    if (focus)
        focus->take_focus();
    while (!done && window->shown())
        Fl::wait();
}
