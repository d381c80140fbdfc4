// CWnd: messages to a window and its map, and what the launcher asks of a dialog or one of
// its controls; the window peer behind it.
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include "peer.h"
#include "win1252.h"

namespace {

Fl_Input* editOf(HWND window)
{
    const bool edit = window->control && window->control->kind == winlayer::ControlKind::Edit;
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
    return static_cast<Fl_Window*>(dialog->widget);
}

void WindowPeer::command(int id, UINT code)
{
    dialog->owner->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(id), code), 0);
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

// What a dialog does with the messages its maps leave: the window menu's "Schließen" cancels,
// and the big icon becomes the window's icon. X keeps one list of a window's icon images in
// all sizes, so the small icon has no place of its own.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        m_hWnd->command(IDCANCEL);
    if (message == WM_SETICON && wParam == ICON_BIG) {
        std::vector<const Fl_RGB_Image*> images;
        if (const HICON big = reinterpret_cast<HICON>(lParam))
            for (const auto& image : big->images)
                images.push_back(image.get());
        m_hWnd->window()->icons(images.data(), int(images.size()));
    }
    return 0;
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam)
{
    DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

void CWnd::EnableWindow(BOOL enable)
{
    if (enable)
        m_hWnd->widget->activate();
    else
        m_hWnd->widget->deactivate();
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd->widget->active();
}

CWnd* CWnd::GetDlgItem(int id) const
{
    for (const auto& child : m_hWnd->children)
        if (child->control->id == id)
            return &child->wrapper;
    return nullptr;
}

void CWnd::GetWindowText(CString& text) const
{
    Fl_Input* input = editOf(m_hWnd);
    text = input ? utf8ToWin1252(input->value()) : "";
}

void CWnd::SetWindowText(LPCTSTR text)
{
    Fl_Input* input = editOf(m_hWnd);
    const std::string utf8 = win1252ToUtf8(text);
    if (!input || utf8 == input->value())
        return;
    input->value(utf8.c_str());
    m_hWnd->command(m_hWnd->control->id, EN_UPDATE);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx = {saveAndValidate, this};
    DoDataExchange(&dx);
    return TRUE;
}

CMenu* CWnd::GetSystemMenu(BOOL) const
{
    return &m_hWnd->systemMenu;
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd->window()->shown() && !m_hWnd->window()->visible();
}

void CWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{0, 0, m_hWnd->widget->w(), m_hWnd->widget->h()};
}
