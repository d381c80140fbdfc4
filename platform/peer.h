// What stands behind the layer's handles: the FLTK widgets of a dialog and its controls.
// Only the layer's own sources include this file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image_decode.h"
#include "resources.h"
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

struct IconPeer {
    std::vector<winlayer::Pixmap> images;
    std::vector<std::unique_ptr<Fl_RGB_Image>> fltkImages;  // the same pictures for FLTK
    ~IconPeer();
};

// A dialog (control == nullptr) or one of its controls.
struct WindowPeer {
    ~WindowPeer();

    CWnd* owner = nullptr;  // the CDialog for a dialog, the wrapper CWnd for a control
    Fl_Widget* widget = nullptr;
    WindowPeer* dialog = nullptr;
    const winlayer::ControlTemplate* control = nullptr;
    std::string text;  // Windows-1252 text of a button, static or caption

    // Dialogs only
    std::vector<std::unique_ptr<WindowPeer>> children;  // in template (tab) order
    std::vector<CWnd*> attached;                        // CWnds bound by DDX_Control
    std::unique_ptr<CWnd> wrapperWnd;                   // a control's CWnd for GetDlgItem
    MenuPeer systemMenuItems;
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
    void applyIcons();
    void showSystemMenu(int x, int y);
    void pressEnter();
    void focusFirstTabStop();
};

namespace winlayer {

// Builds the widgets of a dialog template, hidden; the peer's owner is `dialog`.
WindowPeer* createDialogPeer(CWnd* dialog, const DialogTemplate& dlg);
// Hides the window and frees the peer and its widgets; CWnds bound to it lose their handle.
void destroyDialogPeer(WindowPeer* peer);
void placeCentred(WindowPeer* peer, WindowPeer* ownerPeer);
void showAndRunModal(WindowPeer* peer, WindowPeer* ownerPeer);
// Icons are decoded once and live as long as the program; null when `id` has none.
HICON loadIcon(int id);

}  // namespace winlayer
