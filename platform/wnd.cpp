// CWnd: messages to a window, and what the launcher asks of a dialog or one of its controls.
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include "peer.h"

// A CWnd bound to a control by DDX_Control may die before its dialog (it is usually a
// member of the dialog class): it leaves the dialog's list so nothing writes to it later.
CWnd::~CWnd()
{
    if (m_hWnd && m_hWnd->control) {
        std::vector<CWnd*>& attached = m_hWnd->dialog->attached;
        attached.erase(std::remove(attached.begin(), attached.end(), this), attached.end());
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (dispatchMessage(message, wParam, lParam, result))
        return result;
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
        winlayer::applyIcons(m_hWnd);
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

namespace {

Fl_Input* editOf(HWND window)
{
    const bool edit = window && window->control && window->control->kind == winlayer::ControlKind::Edit;
    return edit ? static_cast<Fl_Input*>(window->widget) : nullptr;
}

}  // namespace

void CWnd::GetWindowText(CString& text) const
{
    Fl_Input* input = editOf(m_hWnd);
    text = input ? winlayer::utf8ToWin1252(input->value()) : "";
}

void CWnd::SetWindowText(LPCTSTR text)
{
    Fl_Input* input = editOf(m_hWnd);
    if (!input)
        return;
    const std::string utf8 = winlayer::win1252ToUtf8(text ? text : "");
    if (utf8 == input->value())
        return;
    input->value(utf8.c_str());
    m_hWnd->notify(EN_UPDATE);
}

CMenu* CWnd::GetSystemMenu(BOOL) const
{
    return m_hWnd && !m_hWnd->control ? &m_hWnd->systemMenu : nullptr;
}

BOOL CWnd::IsIconic() const
{
    Fl_Window* window = m_hWnd ? m_hWnd->window() : nullptr;
    return window && window->shown() && !window->visible();
}

void CWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{0, 0, 0, 0};
    if (m_hWnd) {
        rect->right = m_hWnd->widget->w();
        rect->bottom = m_hWnd->widget->h();
    }
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd || m_hWnd->control)
        return FALSE;
    winlayer::destroyDialogPeer(m_hWnd);
    m_hWnd = nullptr;
    return TRUE;
}
