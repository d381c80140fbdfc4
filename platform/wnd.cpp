// CCmdTarget, CWnd and CDialog: message dispatch, control access, data exchange and the
// modal run of a dialog.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include "peer.h"
#include "win1252.h"

const winlayer::MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const winlayer::MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const winlayer::MessageMap map = {nullptr, entries};
    return &map;
}

const winlayer::MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

bool CCmdTarget::dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    for (const winlayer::MessageMap* map = GetMessageMap(); map;
         map = map->base ? map->base() : nullptr) {
        for (const winlayer::MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
            if (entry->message != message)
                continue;
            if (message == WM_COMMAND && (entry->code != HIWORD(wParam) || entry->id != LOWORD(wParam)))
                continue;
            result = entry->handler(this, wParam, lParam);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::routeCommand(WPARAM wParam, LPARAM lParam)
{
    LRESULT ignored = 0;
    return dispatchMessage(WM_COMMAND, wParam, lParam, ignored);
}

// A CWnd bound to a control by DDX_Control may die before its dialog (it is usually a
// member of the dialog class): it leaves the dialog's list so nothing writes to it later.
CWnd::~CWnd()
{
    if (m_hWnd && m_hWnd->control) {
        std::vector<CWnd*>& attached = m_hWnd->dialog->attached;
        attached.erase(std::remove(attached.begin(), attached.end(), this), attached.end());
    }
}

// Commands a window does not handle go on to the application, as in the framework.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (dispatchMessage(message, wParam, lParam, result))
        return result;
    if (message == WM_COMMAND && AfxGetApp() && AfxGetApp()->routeCommand(wParam, lParam))
        return 0;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd || m_hWnd->control)
        return 0;
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(WM_CLOSE, 0, 0);
        return 0;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? m_hWnd->bigIcon : m_hWnd->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        m_hWnd->applyIcons();
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return 0;
    }
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam)
{
    DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

// Painting always happens inside the window's own drawing, so there is nothing to validate.
void CWnd::OnPaint()
{
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_hWnd)
        return FALSE;
    const BOOL wasDisabled = !m_hWnd->widget->active();
    if (enable)
        m_hWnd->widget->activate();
    else
        m_hWnd->widget->deactivate();
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && m_hWnd->widget->active();
}

CWnd* CWnd::GetDlgItem(int id) const
{
    WindowPeer* child = m_hWnd ? m_hWnd->findChild(id) : nullptr;
    return child ? child->wrapper() : nullptr;
}

void CWnd::GetWindowText(CString& text) const
{
    if (!m_hWnd) {
        text.Empty();
    } else if (m_hWnd->control && m_hWnd->control->kind == winlayer::ControlKind::Edit) {
        text = winlayer::utf8ToWin1252(static_cast<Fl_Input*>(m_hWnd->widget)->value());
    } else {
        text = m_hWnd->text;
    }
}

void CWnd::SetWindowText(LPCTSTR text)
{
    if (!m_hWnd)
        return;
    std::string bytes = text ? text : "";
    if (m_hWnd->control && m_hWnd->control->kind == winlayer::ControlKind::Edit) {
        // The same guard as for typing: a field never holds a line end.
        const std::string utf8 = winlayer::win1252ToUtf8(bytes);
        auto* input = static_cast<Fl_Input*>(m_hWnd->widget);
        if (utf8 == input->value())
            return;
        input->value(utf8.c_str());
        m_hWnd->notify(EN_UPDATE);
        return;
    }
    m_hWnd->text = bytes;
    m_hWnd->widget->copy_label(winlayer::win1252ToUtf8(bytes).c_str());
    m_hWnd->widget->redraw();
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    if (!m_hWnd || m_hWnd->control)
        return nullptr;
    if (revert) {
        m_hWnd->systemMenuItems.items.resize(1);
        return nullptr;
    }
    return &m_hWnd->systemMenu;
}

BOOL CWnd::IsIconic() const
{
    if (!m_hWnd || m_hWnd->control)
        return FALSE;
    Fl_Window* window = m_hWnd->window();
    return window->shown() && !window->visible();
}

void CWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{0, 0, 0, 0};
    if (m_hWnd) {
        rect->right = m_hWnd->widget->w();
        rect->bottom = m_hWnd->widget->h();
    }
}

void CWnd::Invalidate(BOOL)
{
    if (m_hWnd)
        m_hWnd->widget->redraw();
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd || m_hWnd->control)
        return FALSE;
    winlayer::destroyDialogPeer(m_hWnd);
    m_hWnd = nullptr;
    return TRUE;
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (control.m_hWnd)
        return;
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!item)
        return;
    control.m_hWnd = item->m_hWnd;
    pDX->m_pDlgWnd->m_hWnd->attached.push_back(&control);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text)
{
    if (!m_hMenu)
        return FALSE;
    m_hMenu->items.push_back({flags, id, text ? text : ""});
    return TRUE;
}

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
    WindowPeer* ownerPeer = owner && owner->m_hWnd && !owner->m_hWnd->control ? owner->m_hWnd : nullptr;
    winlayer::showAndRunModal(m_hWnd, ownerPeer);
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
