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
#include <cstdlib>

#include "desktop_scale.h"
#include "peer.h"
#include "win1252.h"

namespace {

class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(WindowPeer* peer, int w, int h) : Fl_Double_Window(w, h), m_peer(peer) {}

    int handle(int event) override
    {
        const int key = Fl::event_key();
        // A Linux desktop gives the dialog no window menu of its own: a right click or
        // Alt+Space opens it.
        if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE)
            return showSystemMenu(Fl::event_x(), Fl::event_y());
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            if (key == ' ' && Fl::event_state(FL_ALT))
                return showSystemMenu(0, 0);
            // Enter clicks the push button that has the focus; elsewhere it is the dialog's
            // OK command.
            if ((key == FL_Enter || key == FL_KP_Enter) && !Fl::event_state(FL_ALT)) {
                if (dynamic_cast<Fl_Button*>(Fl::focus()))
                    Fl::focus()->do_callback();
                else
                    m_peer->command(IDOK);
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
    int showSystemMenu(int x, int y)
    {
        if (UINT_PTR id = winlayer::popupMenu(m_peer->systemMenu, x, y, m_peer->fontPixels))
            m_peer->owner->SendMessage(WM_SYSCOMMAND, id, 0);
        return 1;
    }

    WindowPeer* m_peer;
};

// A control's notification: a click, or an edit field's change, typed or pasted, before it is
// shown.
void notifyDialog(Fl_Widget*, void* data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    const UINT code = peer->control->kind == winlayer::ControlKind::Button ? BN_CLICKED : EN_UPDATE;
    peer->command(peer->control->id, code);
}

// The pixels of a dialog unit across and down, in the dialog's font.
struct DialogUnits {
    double x, y;
    int across(int units) const { return int(std::lround(units * x)); }
    int down(int units) const { return int(std::lround(units * y)); }
};

Fl_Widget* createControl(WindowPeer* peer, const winlayer::ControlTemplate& c, DialogUnits du)
{
    const int x = du.across(c.rect.x);
    const int y = du.down(c.rect.y);
    const int w = du.across(c.rect.cx);
    const int h = du.down(c.rect.cy);
    Fl_Widget* widget = nullptr;
    switch (c.kind) {
    case winlayer::ControlKind::Edit: {
        auto* edit = new Fl_Input(x, y, w, h);
        edit->when(FL_WHEN_CHANGED);
        edit->color(FL_WHITE);
        edit->textsize(peer->dialog->fontPixels);
        widget = edit;
        break;
    }
    case winlayer::ControlKind::Button:
        widget = new Fl_Button(x, y, w, h);
        break;
    case winlayer::ControlKind::Text:
        // No box of its own: the dialog's painting shows through.
        widget = new Fl_Box(FL_NO_BOX, x, y, w, h, nullptr);
        widget->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        break;
    }
    widget->callback(notifyDialog, peer);
    widget->copy_label(win1252ToUtf8(c.text).c_str());
    widget->labelsize(peer->dialog->fontPixels);
    if (c.style & WS_DISABLED)
        widget->deactivate();
    return widget;
}

// Escape and the window manager's close button both arrive here, and both cancel.
void windowClosing(Fl_Widget*, void* data)
{
    static_cast<WindowPeer*>(data)->command(IDCANCEL);
}

WindowPeer* createDialogPeer(CWnd* dialog, const winlayer::DialogTemplate& dlg)
{
    winlayer::keepSettingsFilesClosed();
    auto* peer = new WindowPeer;
    peer->owner = dialog;
    peer->dialog = peer;
    // An 8-point "MS Sans Serif" line is 13 pixels high at 96 dpi; FLTK's sans face at 10
    // pixels is too, and its label widths then fit the template's boxes. Font and units grow
    // with the scale the desktop states, as the game reads it (without a display, in tests,
    // only GDK_SCALE counts), as far as the dialog still fits the screen, as the game's window.
    double scale = desktopScale(std::getenv("GDK_SCALE"), fl_display ? XResourceManagerString(fl_display) : nullptr);
    if (fl_display) {
        int x, y, w, h;
        Fl::screen_work_area(x, y, w, h);
        scale = fittedScale(scale, dlg.rect.cx * dlg.unitPixels.x, dlg.rect.cy * dlg.unitPixels.y, w, h);
    }
    peer->scale = scale;
    peer->fontPixels = int(std::lround(dlg.fontPoints * 1.25 * scale));
    const DialogUnits du = {dlg.unitPixels.x * scale, dlg.unitPixels.y * scale};

    Fl_Group* previous = Fl_Group::current();
    auto* window = new DialogWindow(peer, du.across(dlg.rect.cx), du.down(dlg.rect.cy));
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
        child->wrapper.m_hWnd = child.get();
        child->widget = createControl(child.get(), dlg.controls[i], du);
        peer->children.push_back(std::move(child));
    }
    window->end();
    Fl_Group::current(previous);

    // The window menu's own entry, labelled in the program's language by its resource script.
    CString close;
    if (close.LoadString(SC_CLOSE))
        peer->systemMenu.AppendMenu(MF_STRING, SC_CLOSE, close);
    return peer;
}

Fl_Widget* firstTabStop(const WindowPeer* dialog)
{
    for (const auto& child : dialog->children)
        if ((child->control->style & WS_TABSTOP) && child->widget->active())
            return child->widget;
    return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    delete m_hWnd;
}

BOOL CDialog::Create(UINT templateId)
{
    const winlayer::DialogTemplate* dlg = winlayer::findById(winlayer::dialogs, int(templateId));
    if (!dlg || m_hWnd)
        return FALSE;
    m_templateId = templateId;
    m_hWnd = createDialogPeer(this, *dlg);
    // The launcher's dialogs return TRUE: the focus goes to the first tab stop.
    OnInitDialog();
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // Opened before the window is built, which asks the display for the desktop's scale.
    fl_open_display();
    if (!Create(m_templateId))
        return -1;
    CWnd* owner = m_pParentWnd;
    if (!owner && AfxGetApp()->m_pMainWnd != this)
        owner = AfxGetApp()->m_pMainWnd;
    Fl_Window* ownerWindow = owner && owner->m_hWnd ? owner->m_hWnd->window() : nullptr;
    winlayer::runModal(m_hWnd->window(), ownerWindow, m_hWnd->ended, firstTabStop(m_hWnd));
    const int result = m_hWnd->result;
    delete m_hWnd;
    m_hWnd = nullptr;
    return result;
}

void CDialog::EndDialog(int result)
{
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
