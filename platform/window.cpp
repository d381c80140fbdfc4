// Dialogs and their controls on FLTK: building them from templates, routing user input to
// the message map, the window menu and the modal loop.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <cmath>

#include "peer.h"
#include "win1252.h"

namespace {

// Dialog units in pixels for the template font: the usual base units of an 8-point
// "MS Sans Serif", 6 x 13 pixels per 4 x 8 units, scaled for other sizes.
struct DialogUnits {
    double x;
    double y;
    // Rounded to the nearest pixel, halves away from zero: at 8 points toX(3) = lround(4.5) = 5.
    int toX(int units) const { return int(std::lround(units * x)); }
    int toY(int units) const { return int(std::lround(units * y)); }
};

DialogUnits unitsFor(int points)
{
    // A size of 0 or less falls back to 8 points; 10 points gives scale 1.25, so 1.875 by 2.03125
    // pixels per unit.
    const double scale = points > 0 ? points / 8.0 : 1.0;
    return {1.5 * scale, 1.625 * scale};
}

// Catches the right button, Alt+Space, Enter and F1 before FLTK's own handling, and draws the
// dialog's WM_PAINT under its controls.
class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(WindowPeer* peer, int w, int h)
        : Fl_Double_Window(w, h), m_peer(peer)
    {
    }

    int handle(int event) override
    {
        // Returning 1 ends the event here; every other case reaches Fl_Double_Window::handle.
        switch (event) {
        case FL_PUSH:
            if (Fl::event_button() == FL_RIGHT_MOUSE) {
                m_peer->showSystemMenu(Fl::event_x(), Fl::event_y());
                return 1;
            }
            break;
        case FL_KEYBOARD:
        // A key can reach the window as either event, so both are checked.
        case FL_SHORTCUT: {
            const int key = Fl::event_key();
            if (key == ' ' && Fl::event_state(FL_ALT)) {
                // Alt+Space opens the window menu at the window's top-left corner.
                m_peer->showSystemMenu(0, 0);
                return 1;
            }
            if ((key == FL_Enter || key == FL_KP_Enter) && !Fl::event_state(FL_ALT)) {
                m_peer->pressEnter();
                return 1;
            }
            if (key == FL_F + 1) {
                // F1 sends ID_HELP as a click to the dialog, whichever control has the focus.
                m_peer->owner->SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, BN_CLICKED), 0);
                return 1;
            }
            break;
        }
        default:
            break;
        }
        return Fl_Double_Window::handle(event);
    }

    void draw() override
    {
        // When only children are damaged, the background and the dialog's painting are skipped and
        // just the controls redraw.
        if (damage() & ~FL_DAMAGE_CHILD) {
            fl_rectf(0, 0, w(), h(), color());
            // The dialog's own painting goes first; the controls lie on top of it.
            m_peer->painting = true;
            m_peer->owner->SendMessage(WM_PAINT, 0, 0);
            m_peer->painting = false;
        }
        draw_children();
    }

private:
    WindowPeer* m_peer;
};

// A single-line edit field. Whatever arrives (typing, pasting) is checked on every change:
// line ends are removed before the dialog hears of the change.
class EditControl : public Fl_Input {
public:
    EditControl(WindowPeer* peer, int x, int y, int w, int h) : Fl_Input(x, y, w, h), m_peer(peer)
    {
        // The callback runs on every change of the text, with this control as its data.
        when(FL_WHEN_CHANGED);
        callback(&EditControl::changed, this);
    }

private:
    static void changed(Fl_Widget*, void* data)
    {
        auto* self = static_cast<EditControl*>(data);
        self->removeLineEnds();
        // EN_UPDATE goes out only after the line ends are gone, so the dialog sees the cleaned
        // text.
        self->m_peer->notify(EN_UPDATE);
    }

    void removeLineEnds()
    {
        const std::string text = value();
        if (text.find_first_of("\r\n") == std::string::npos)
            return;
        std::string kept;
        // The cursor moves back one per removed line end before it: "ab\ncd" with the cursor at 5
        // becomes "abcd" with it at 4.
        int cursor = position();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                // position() still gives the old cursor, as the text is only replaced after the
                // loop.
                if (int(i) < position())
                    --cursor;
            } else {
                kept += text[i];
            }
        }
        value(kept.c_str());
        position(cursor);
    }

    WindowPeer* m_peer;
};

}  // namespace

// Anything but an Edit control is ignored; otherwise the text is replaced, the cursor put at its
// end and the same callback run, as for real typing.
void winlayer::simulateTyping(CWnd* edit, const char* utf8)
{
    if (!edit || !edit->m_hWnd || !edit->m_hWnd->control ||
        edit->m_hWnd->control->kind != ControlKind::Edit)
        return;
    auto* input = static_cast<EditControl*>(edit->m_hWnd->widget);
    input->value(utf8);
    input->position(input->size());
    input->do_callback();
}

namespace {

class StaticText : public Fl_Box {
public:
    StaticText(int x, int y, int w, int h) : Fl_Box(x, y, w, h)
    {
        // '&' marks a mnemonic in a static text as it does in a button.
        set_flag(SHORTCUT_LABEL);
    }
};

void buttonClicked(Fl_Widget*, void* data)
{
    // The data is the button's own peer, so the dialog hears WM_COMMAND with this control's id and
    // BN_CLICKED.
    static_cast<WindowPeer*>(data)->notify(BN_CLICKED);
}

// Escape and the window manager's close button both arrive here.
void windowClosing(Fl_Widget*, void* data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    // Escape becomes a click on IDCANCEL; any other close, such as the window manager's button,
    // becomes WM_CLOSE.
    const bool key = Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT;
    if (key && Fl::event_key() == FL_Escape)
        peer->owner->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    else
        peer->owner->SendMessage(WM_CLOSE, 0, 0);
}

Fl_Widget* createControl(WindowPeer* peer, const winlayer::ControlTemplate& c, const DialogUnits& du)
{
    // Template positions and sizes are in dialog units; a null text counts as empty.
    const int x = du.toX(c.x);
    const int y = du.toY(c.y);
    const int w = du.toX(c.cx);
    const int h = du.toY(c.cy);
    const std::string label = winlayer::win1252ToUtf8(c.text ? c.text : "");
    Fl_Widget* widget = nullptr;
    switch (c.kind) {
    case winlayer::ControlKind::Edit: {
        auto* edit = new EditControl(peer, x, y, w, h);
        edit->box((c.style & WS_BORDER) ? FL_DOWN_BOX : FL_FLAT_BOX);
        edit->color(FL_WHITE);
        edit->textsize(peer->dialog->fontPixels);
        edit->value(label.c_str());
        widget = edit;
        break;
    }
    case winlayer::ControlKind::PushButton: {
        auto* button = new Fl_Button(x, y, w, h);
        // copy_label keeps FLTK's own copy, as label dies when this function returns.
        button->copy_label(label.c_str());
        button->callback(buttonClicked, peer);
        widget = button;
        break;
    }
    case winlayer::ControlKind::Static: {
        auto* text = new StaticText(x, y, w, h);
        text->box(FL_FLAT_BOX);
        text->copy_label(label.c_str());
        Fl_Align align = FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;
        // The low two style bits pick the alignment: 0 is left, SS_RIGHT right, any other value
        // sets no side and FLTK centres the text.
        if ((c.style & 0x3) == 0)
            align |= FL_ALIGN_LEFT;
        else if ((c.style & 0x3) == SS_RIGHT)
            align |= FL_ALIGN_RIGHT;
        text->align(align);
        widget = text;
        break;
    }
    }
    widget->labelsize(peer->dialog->fontPixels);
    if (c.style & WS_DISABLED)
        widget->deactivate();
    if (!(c.style & WS_VISIBLE))
        widget->hide();
    if (!(c.style & WS_TABSTOP))
        widget->clear_visible_focus();
    return widget;
}

}  // namespace

WindowPeer::~WindowPeer() = default;

Fl_Window* WindowPeer::window() const
{
    // Only a dialog's peer yields a window; a control's peer yields null.
    return control ? nullptr : static_cast<Fl_Window*>(widget);
}

WindowPeer* WindowPeer::findChild(int id) const
{
    // Searched in template order; the first control with the id wins, and null means none.
    for (const auto& child : children)
        if (child->control->id == id)
            return child.get();
    return nullptr;
}

CWnd* WindowPeer::wrapper()
{
    // Made on first use and kept, so each call returns the same CWnd, whose m_hWnd leads back to
    // this peer.
    if (!wrapperWnd) {
        wrapperWnd = std::make_unique<CWnd>();
        wrapperWnd->m_hWnd = this;
    }
    return wrapperWnd.get();
}

void WindowPeer::notify(UINT code)
{
    // The control's id goes in the low word, the code in the high word, and this peer as lParam.
    dialog->owner->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(control->id), code),
                               reinterpret_cast<LPARAM>(this));
}

void WindowPeer::showSystemMenu(int x, int y)
{
    // Built as popupMenu builds its menu; the chosen id goes to the dialog as WM_SYSCOMMAND,
    // nothing when dismissed.
    std::vector<Fl_Menu_Item> items;
    std::vector<std::string> labels;
    labels.reserve(systemMenuItems.items.size());
    for (const MenuPeer::Item& item : systemMenuItems.items) {
        if (item.flags & MF_SEPARATOR) {
            if (!items.empty())
                items.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        labels.push_back(winlayer::win1252ToUtf8(item.text));
        Fl_Menu_Item entry{};
        entry.text = labels.back().c_str();
        entry.user_data_ = reinterpret_cast<void*>(item.id);
        entry.labelsize_ = fontPixels;
        items.push_back(entry);
    }
    if (items.empty())
        return;
    items.push_back(Fl_Menu_Item{});
    const Fl_Menu_Item* picked = items.front().popup(x, y);
    if (picked)
        owner->SendMessage(WM_SYSCOMMAND, reinterpret_cast<WPARAM>(picked->user_data()), 0);
}

// Enter clicks the push button that has the focus; elsewhere it is the dialog's OK command,
// sent as the default push button's id when the template has one.
void WindowPeer::pressEnter()
{
    // A focused push button wins at once; else the last BS_DEFPUSHBUTTON in template order; else
    // IDOK.
    int id = IDOK;
    for (const auto& child : children) {
        if (child->control->kind != winlayer::ControlKind::PushButton)
            continue;
        if (Fl::focus() == child->widget) {
            id = child->control->id;
            break;
        }
        if (child->control->style & BS_DEFPUSHBUTTON)
            id = child->control->id;
    }
    WindowPeer* button = findChild(id);
    // A disabled target swallows Enter; an id with no control, such as IDOK without a button, is
    // still sent.
    if (button && !button->widget->active())
        return;
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(id), BN_CLICKED), 0);
}

void WindowPeer::focusFirstTabStop()
{
    for (const auto& child : children) {
        const DWORD style = child->control->style;
        // The first tab stop in template order that is enabled and shown takes the focus; with
        // none, focus stays put.
        if ((style & WS_TABSTOP) && child->widget->active() && child->widget->visible()) {
            child->widget->take_focus();
            return;
        }
    }
}

void WindowPeer::applyIcons()
{
    std::vector<const Fl_RGB_Image*> images;
    for (HICON icon : {bigIcon, smallIcon}) {
        if (!icon)
            continue;
        for (const auto& image : icon->fltkImages)
            images.push_back(image.get());
        // One handle given for both sizes counts once.
        if (smallIcon == bigIcon)
            break;
    }
    window()->icons(images.data(), int(images.size()));
}

namespace winlayer {

WindowPeer* createDialogPeer(CWnd* dialog, const DialogTemplate& dlg)
{
    auto* peer = new WindowPeer;
    peer->owner = dialog;
    // A dialog's peer is its own dialog, so code reaching fields through dialog works the same
    // from a dialog or a control.
    peer->dialog = peer;
    peer->text = dlg.caption ? dlg.caption : "";
    // An 8-point "MS Sans Serif" line is 13 pixels high; FLTK's sans face at 10 pixels is
    // too, and its label widths then fit the template's boxes.
    peer->fontPixels = dlg.fontPoints > 0 ? int(std::lround(dlg.fontPoints * 1.25)) : 10;
    // 9 points gives fontPixels lround(11.25) = 11; the dialog units scale from the same points.
    const DialogUnits du = unitsFor(dlg.fontPoints);

    // A new window becomes FLTK's current group; restoring the previous one keeps later widgets
    // out of this dialog.
    Fl_Group* previous = Fl_Group::current();
    auto* window = new DialogWindow(peer, du.toX(dlg.cx), du.toY(dlg.cy));
    peer->widget = window;
    window->copy_label(win1252ToUtf8(peer->text).c_str());
    window->xclass("MOX_Start");
    window->callback(windowClosing, peer);
    window->begin();
    for (std::size_t i = 0; i < dlg.controlCount; ++i) {
        auto child = std::make_unique<WindowPeer>();
        child->dialog = peer;
        child->control = &dlg.controls[i];
        child->text = dlg.controls[i].text ? dlg.controls[i].text : "";
        child->widget = createControl(child.get(), dlg.controls[i], du);
        child->owner = child->wrapper();
        peer->children.push_back(std::move(child));
    }
    window->end();
    Fl_Group::current(previous);

    peer->systemMenu.m_hMenu = &peer->systemMenuItems;
    peer->systemMenuItems.items.push_back({MF_STRING, SC_CLOSE, "&Schlie\xDF" "en"});
    return peer;
}

void destroyDialogPeer(WindowPeer* peer)
{
    // Attached CWnds and each control's wrapper lose their handle before the peer is freed, so
    // none points at it.
    for (CWnd* wnd : peer->attached)
        wnd->m_hWnd = nullptr;
    peer->attached.clear();
    for (const auto& child : peer->children)
        child->wrapperWnd->m_hWnd = nullptr;
    Fl_Window* window = peer->window();
    window->hide();
    delete window;
    delete peer;
}

void placeCentred(WindowPeer* peer, WindowPeer* ownerPeer)
{
    Fl_Window* window = peer->window();
    int x, y, w, h;
    // Centred over a shown owner, else the work area: an owner at x 100, 400 wide, and a dialog
    // 200 wide give x = 200.
    if (ownerPeer && ownerPeer->window()->shown()) {
        Fl_Window* o = ownerPeer->window();
        x = o->x();
        y = o->y();
        w = o->w();
        h = o->h();
    } else {
        Fl::screen_work_area(x, y, w, h);
    }
    window->position(x + (w - window->w()) / 2, y + (h - window->h()) / 2);
}

void showAndRunModal(WindowPeer* peer, WindowPeer* ownerPeer)
{
    Fl_Window* window = peer->window();
    placeCentred(peer, ownerPeer);
    if (ownerPeer)
        window->set_modal();
    window->show();
    if (peer->focusFirst)
        peer->focusFirstTabStop();
    // Fl::wait dispatches events, so the dialog's handlers run inside this loop until one sets
    // ended or the window is hidden.
    while (!peer->ended && window->shown())
        Fl::wait();
}

}  // namespace winlayer
