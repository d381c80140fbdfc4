// CDialog on FLTK: a window built from its template, user input routed to the message map,
// and the modal run.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cmath>

#include "peer.h"

namespace {

// Dialog units in pixels for the template font: the usual base units of an 8-point
// "MS Sans Serif", 6 x 13 pixels per 4 x 8 units, scaled for other sizes.
struct DialogUnits {
    double x;
    double y;
    int toX(int units) const { return int(std::lround(units * x)); }
    int toY(int units) const { return int(std::lround(units * y)); }
};

DialogUnits unitsFor(int points)
{
    const double scale = points > 0 ? points / 8.0 : 1.0;
    return {1.5 * scale, 1.625 * scale};
}

// Enter clicks the push button that has the focus; elsewhere it is the dialog's OK command,
// sent as the default push button's id when the template has one.
void pressEnter(WindowPeer* dialog)
{
    int id = IDOK;
    for (const auto& child : dialog->children) {
        if (child->control->kind != winlayer::ControlKind::Button)
            continue;
        if (Fl::focus() == child->widget) {
            id = child->control->id;
            break;
        }
        if (child->control->style & BS_DEFPUSHBUTTON)
            id = child->control->id;
    }
    WindowPeer* button = dialog->findChild(id);
    if (button && !button->widget->active())
        return;
    dialog->owner->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(id), BN_CLICKED), 0);
}

class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(WindowPeer* peer, int w, int h) : Fl_Double_Window(w, h), m_peer(peer) {}

    int handle(int event) override
    {
        const int key = Fl::event_key();
        // A Linux desktop gives the dialog no window menu of its own: a right click or
        // Alt+Space opens it.
        if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
            winlayer::showSystemMenu(m_peer, Fl::event_x(), Fl::event_y());
            return 1;
        }
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            if (key == ' ' && Fl::event_state(FL_ALT)) {
                winlayer::showSystemMenu(m_peer, 0, 0);
                return 1;
            }
            if ((key == FL_Enter || key == FL_KP_Enter) && !Fl::event_state(FL_ALT)) {
                pressEnter(m_peer);
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }

    void draw() override
    {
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

// A single-line edit field that tells the dialog of every change, typed or pasted, before
// it is shown.
class EditControl : public Fl_Input {
public:
    EditControl(WindowPeer* peer, int x, int y, int w, int h) : Fl_Input(x, y, w, h)
    {
        when(FL_WHEN_CHANGED);
        callback([](Fl_Widget*, void* data) { static_cast<WindowPeer*>(data)->notify(EN_UPDATE); },
                 peer);
    }
};

// No box of its own: the dialog's painting shows through. '&' marks a mnemonic, as in a button.
class StaticText : public Fl_Box {
public:
    StaticText(int x, int y, int w, int h) : Fl_Box(FL_NO_BOX, x, y, w, h, nullptr)
    {
        align(FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        set_flag(SHORTCUT_LABEL);
    }
};

}  // namespace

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

void buttonClicked(Fl_Widget*, void* data)
{
    static_cast<WindowPeer*>(data)->notify(BN_CLICKED);
}

// Escape and the window manager's close button both arrive here.
void windowClosing(Fl_Widget*, void* data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    const bool key = Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT;
    if (key && Fl::event_key() == FL_Escape)
        peer->owner->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    else
        peer->owner->SendMessage(WM_CLOSE, 0, 0);
}

Fl_Widget* createControl(WindowPeer* peer, const winlayer::ControlTemplate& c, const DialogUnits& du)
{
    const int x = du.toX(c.rect.x);
    const int y = du.toY(c.rect.y);
    const int w = du.toX(c.rect.cx);
    const int h = du.toY(c.rect.cy);
    Fl_Widget* widget = nullptr;
    switch (c.kind) {
    case winlayer::ControlKind::Edit: {
        auto* edit = new EditControl(peer, x, y, w, h);
        edit->color(FL_WHITE);
        edit->textsize(peer->dialog->fontPixels);
        widget = edit;
        break;
    }
    case winlayer::ControlKind::Button:
        widget = new Fl_Button(x, y, w, h);
        widget->callback(buttonClicked, peer);
        break;
    case winlayer::ControlKind::Text:
        widget = new StaticText(x, y, w, h);
        break;
    }
    widget->copy_label(winlayer::win1252ToUtf8(c.text).c_str());
    widget->labelsize(peer->dialog->fontPixels);
    if (c.style & WS_DISABLED)
        widget->deactivate();
    if (!(c.style & WS_TABSTOP))
        widget->clear_visible_focus();
    return widget;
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

Fl_Widget* firstTabStop(const WindowPeer* dialog)
{
    for (const auto& child : dialog->children)
        if ((child->control->style & WS_TABSTOP) && child->widget->active())
            return child->widget;
    return nullptr;
}

}  // namespace

WindowPeer::~WindowPeer() = default;

Fl_Window* WindowPeer::window() const
{
    return control ? nullptr : static_cast<Fl_Window*>(widget);
}

WindowPeer* WindowPeer::findChild(int id) const
{
    for (const auto& child : children)
        if (child->control->id == id)
            return child.get();
    return nullptr;
}

CWnd* WindowPeer::wrapper()
{
    if (!wrapperWnd) {
        wrapperWnd = std::make_unique<CWnd>();
        wrapperWnd->m_hWnd = this;
    }
    return wrapperWnd.get();
}

void WindowPeer::notify(UINT code)
{
    dialog->owner->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(control->id), code),
                               reinterpret_cast<LPARAM>(this));
}

namespace winlayer {

WindowPeer* createDialogPeer(CWnd* dialog, const DialogTemplate& dlg)
{
    keepSettingsFilesClosed();
    auto* peer = new WindowPeer;
    peer->owner = dialog;
    peer->dialog = peer;
    // An 8-point "MS Sans Serif" line is 13 pixels high; FLTK's sans face at 10 pixels is
    // too, and its label widths then fit the template's boxes.
    peer->fontPixels = int(std::lround(dlg.fontPoints * 1.25));
    const DialogUnits du = unitsFor(dlg.fontPoints);

    Fl_Group* previous = Fl_Group::current();
    auto* window = new DialogWindow(peer, du.toX(dlg.rect.cx), du.toY(dlg.rect.cy));
    peer->widget = window;
    window->copy_label(win1252ToUtf8(dlg.caption).c_str());
    if (*dlg.windowClass)
        window->xclass(dlg.windowClass);
    window->callback(windowClosing, peer);
    window->begin();
    for (std::size_t i = 0; i < dlg.controlCount; ++i) {
        auto child = std::make_unique<WindowPeer>();
        child->dialog = peer;
        child->control = &dlg.controls[i];
        child->widget = createControl(child.get(), dlg.controls[i], du);
        child->owner = child->wrapper();
        peer->children.push_back(std::move(child));
    }
    window->end();
    Fl_Group::current(previous);

    peer->systemMenu.m_hMenu = &peer->menuItems;
    // The window menu's own entry, labelled in the program's language by its resource script.
    CString close;
    if (close.LoadString(SC_CLOSE))
        peer->systemMenu.AppendMenu(MF_STRING, SC_CLOSE, close);
    return peer;
}

void destroyDialogPeer(WindowPeer* peer)
{
    for (CWnd* wnd : peer->attached)
        wnd->m_hWnd = nullptr;
    for (const auto& child : peer->children)
        child->wrapperWnd->m_hWnd = nullptr;
    Fl_Window* window = peer->window();
    window->hide();
    delete window;
    delete peer;
}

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
    window->position(x + (w - window->w()) / 2, y + (h - window->h()) / 2);
}

}  // namespace

void runModal(Fl_Window* window, Fl_Window* owner, const bool& done, Fl_Widget* focus)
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

}  // namespace winlayer

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    const winlayer::DialogTemplate* dlg = winlayer::findDialog(int(templateId));
    if (!dlg || m_hWnd)
        return FALSE;
    m_templateId = templateId;
    m_pParentWnd = parent;
    m_hWnd = winlayer::createDialogPeer(this, *dlg);
    m_hWnd->focusFirst = OnInitDialog();
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!Create(m_templateId, m_pParentWnd))
        return -1;
    CWnd* owner = m_pParentWnd;
    if (!owner && AfxGetMainWnd() != this)
        owner = AfxGetMainWnd();
    Fl_Window* ownerWindow = owner && owner->m_hWnd ? owner->m_hWnd->window() : nullptr;
    winlayer::runModal(m_hWnd->window(), ownerWindow, m_hWnd->ended,
                       m_hWnd->focusFirst ? firstTabStop(m_hWnd) : nullptr);
    const int result = m_hWnd->result;
    DestroyWindow();
    return result;
}

void CDialog::EndDialog(int result)
{
    if (!m_hWnd)
        return;
    m_hWnd->result = result;
    m_hWnd->ended = true;
    m_hWnd->window()->hide();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
