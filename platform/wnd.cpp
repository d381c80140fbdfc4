// CWnd: messages to a window and its map, and what the launcher asks of a dialog or one of
// its controls; the window peer behind it.
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include "peer.h"
#include "test_hooks.h"
#include "win1252.h"

namespace {

winlayer::MessageBoxHook messageBoxHook = nullptr;

Fl_Input* editOf(HWND window)
{
    const bool edit = window && window->control && window->control->kind == winlayer::ControlKind::Edit;
    return edit ? static_cast<Fl_Input*>(window->widget) : nullptr;
}

}  // namespace

// The window goes first: it deletes the controls' widgets, which the children's peers name.
WindowPeer::~WindowPeer()
{
    if (!control)
        delete widget;
}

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

void WindowPeer::notify(UINT code)
{
    dialog->owner->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(control->id), code),
                               reinterpret_cast<LPARAM>(this));
}

// The first entry for the message along the chain of maps handles it, else DefWindowProc.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const winlayer::MessageMap* map = GetMessageMap(); map->base; map = map->base()) {
        for (const winlayer::MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
            if (entry->message != message)
                continue;
            if (message == WM_COMMAND && (entry->code != HIWORD(wParam) || entry->id != LOWORD(wParam)))
                continue;
            return entry->handler(this, wParam, lParam);
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd || m_hWnd->control)
        return 0;
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (message != WM_SETICON)
        return 0;
    HICON& slot = m_hWnd->icons[wParam == ICON_BIG];
    const HICON previous = slot;
    slot = reinterpret_cast<HICON>(lParam);
    // X keeps one list of a window's icon images in all sizes: the big icon's.
    std::vector<const Fl_RGB_Image*> images;
    if (const HICON big = m_hWnd->icons[ICON_BIG])
        for (const auto& image : big->images)
            images.push_back(image.get());
    m_hWnd->window()->icons(images.data(), int(images.size()));
    return reinterpret_cast<LRESULT>(previous);
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam)
{
    DefWindowProc(WM_SYSCOMMAND, id, lParam);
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
    return child ? &child->wrapper : nullptr;
}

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

void winlayer::simulateTyping(CWnd* edit, const char* utf8)
{
    Fl_Input* input = edit ? editOf(edit->m_hWnd) : nullptr;
    if (!input)
        return;
    input->value(utf8);
    input->position(input->size());
    input->do_callback();
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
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
    delete m_hWnd;
    m_hWnd = nullptr;
    return TRUE;
}

void winlayer::setMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook = hook;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    if (messageBoxHook)
        return messageBoxHook(text ? text : "", caption ? caption : "", type);
    winlayer::showMessageBox(m_hWnd ? m_hWnd->dialog : nullptr, winlayer::win1252ToUtf8(text ? text : ""),
                             winlayer::win1252ToUtf8(caption ? caption : ""), type);
    return IDOK;
}
