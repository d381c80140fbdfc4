// What stands behind the layer's handles: the FLTK widgets of a dialog and its controls, and
// an icon's images. Only the layer's own sources and its tests include this file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "resources.h"
#include "winlayer.h"

class Fl_Widget;
class Fl_Window;
class Fl_RGB_Image;

// The images of one icon, largest first.
struct IconPeer {
    std::vector<std::unique_ptr<Fl_RGB_Image>> images;
    ~IconPeer();
};

// A dialog (control == nullptr) or one of its controls. Deleting a dialog's peer deletes its
// window with the controls' widgets and the controls' peers.
struct WindowPeer {
    ~WindowPeer();

    CWnd* owner = nullptr;  // a dialog's CDialog
    Fl_Widget* widget = nullptr;
    WindowPeer* dialog = nullptr;
    const winlayer::ControlTemplate* control = nullptr;
    CWnd wrapper;  // what GetDlgItem hands out for a control

    // Dialogs only
    std::vector<std::unique_ptr<WindowPeer>> children;  // in template (tab) order
    CMenu systemMenu;
    int fontPixels = 10;
    double scale = 1.0;  // the desktop's, by which the dialog grew
    bool painting = false;
    bool ended = false;
    int result = IDCANCEL;

    // The dialog's window, also for a control.
    Fl_Window* window() const;
    // Sends the dialog a command: a click on control `id`, or a notification of it.
    void command(int id, UINT code = BN_CLICKED);
};

namespace winlayer {

// Sets FLTK's options so that it never opens its settings files; before any window exists.
void keepSettingsFilesClosed();
// Shows the window centred over `owner` (or the screen's work area), with the keyboard focus
// on `focus`, lets nothing but it take input while it has an owner, and handles events until
// `done` or until it is hidden. The window offers only to be moved and closed.
void runModal(Fl_Window* window, Fl_Window* owner, const bool& done, Fl_Widget* focus);
// Pops up `menu` at (x, y) of the current window and returns the id of the chosen entry, 0
// when none was chosen.
UINT_PTR popupMenu(const CMenu& menu, int x, int y, int fontPixels);
// Stretches an RGB picture (3 bytes a pixel, rows without padding) into `out`, toWidth *
// toHeight pixels (all sizes above 0), as a halftone: each target pixel mixed from the four
// source pixels around its centre (bilinear).
void halftoneStretch(const unsigned char* pixels, int width, int height, unsigned char* out,
                     int toWidth, int toHeight);

}  // namespace winlayer
