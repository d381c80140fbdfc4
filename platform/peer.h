// What stands behind the layer's handles: the FLTK widgets of a dialog and its controls.
// Only the layer's own sources and its tests include this file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "resources.h"
#include "win1252.h"
#include "winlayer.h"

class Fl_Widget;
class Fl_Window;
class Fl_RGB_Image;

struct MenuPeer {
    struct Item {
        UINT flags;
        UINT_PTR id;
        std::string text;  // Windows-1252
    };
    std::vector<Item> items;
};

struct BitmapPeer {
    std::unique_ptr<Fl_RGB_Image> image;
    // The last stretched copy, kept because every paint asks for the same again.
    std::unique_ptr<Fl_RGB_Image> stretched;
    int stretchedMode = 0;
    ~BitmapPeer();
};

struct DcPeer {
    WindowPeer* window = nullptr;  // null for a memory context
    CBitmap* selected = nullptr;
    int stretchMode = COLORONCOLOR;
};

// The images of one icon, largest first.
struct IconPeer {
    std::vector<std::unique_ptr<Fl_RGB_Image>> images;
    ~IconPeer();
};

// A dialog (control == nullptr) or one of its controls.
struct WindowPeer {
    ~WindowPeer();

    CWnd* owner = nullptr;  // the CDialog for a dialog, the wrapper CWnd for a control
    Fl_Widget* widget = nullptr;
    WindowPeer* dialog = nullptr;
    const winlayer::ControlTemplate* control = nullptr;
    std::unique_ptr<CWnd> wrapperWnd;  // a control's CWnd for GetDlgItem

    // Dialogs only
    std::vector<std::unique_ptr<WindowPeer>> children;  // in template (tab) order
    std::vector<CWnd*> attached;                        // CWnds bound by DDX_Control
    MenuPeer menuItems;
    CMenu systemMenu;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    int fontPixels = 10;
    bool focusFirst = true;
    bool painting = false;
    bool ended = false;
    int result = IDCANCEL;

    Fl_Window* window() const;
    WindowPeer* findChild(int id) const;
    CWnd* wrapper();
    // Sends a control notification to the dialog that holds the control.
    void notify(UINT code);
};

namespace winlayer {

// Sets FLTK's options so that it never opens its settings files; before any window exists.
void keepSettingsFilesClosed();
// Builds the widgets of a dialog template, hidden; the peer's owner is `dialog`.
WindowPeer* createDialogPeer(CWnd* dialog, const DialogTemplate& dlg);
// Hides the window and frees the peer and its widgets; CWnds bound to it lose their handle.
void destroyDialogPeer(WindowPeer* peer);
// Shows the window centred over `owner`, with the keyboard focus on `focus`, lets nothing
// but it take input while it has an owner, and handles events until `done`. The window
// offers only to be moved and closed.
void runModal(Fl_Window* window, Fl_Window* owner, const bool& done, Fl_Widget* focus);
// Pops up the dialog's window menu at (x, y) and sends the chosen entry as WM_SYSCOMMAND.
void showSystemMenu(WindowPeer* dialog, int x, int y);
void applyIcons(WindowPeer* dialog);
// Stretches an RGB picture (3 bytes a pixel, rows without padding) into `out`, toWidth *
// toHeight pixels (all sizes above 0), as a halftone: each target pixel mixed from the four
// source pixels around its centre (bilinear).
void halftoneStretch(const unsigned char* pixels, int width, int height, unsigned char* out,
                     int toWidth, int toHeight);

}  // namespace winlayer
