// Device contexts: the launcher's picture stretched over its dialog, and its icon.
#include <FL/Fl_RGB_Image.H>

#include "peer.h"

CDC::CDC() = default;

CDC::~CDC()
{
    delete m_hDC;
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (m_hDC)
        return FALSE;
    m_hDC = new DcPeer;
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_hDC || m_hDC->window)
        return nullptr;
    CBitmap* previous = m_hDC->selected;
    m_hDC->selected = bitmap;
    return previous;
}

int CDC::SetStretchBltMode(int mode)
{
    if (!m_hDC)
        return 0;
    const int previous = m_hDC->stretchMode;
    m_hDC->stretchMode = mode;
    return previous;
}

// Only what the launcher asks for: the whole bitmap copied (SRCCOPY) onto a painting window.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop)
{
    if (!m_hDC || !m_hDC->window || !m_hDC->window->painting || rop != SRCCOPY)
        return FALSE;
    if (!source || !source->m_hDC || !source->m_hDC->selected || !source->m_hDC->selected->m_hObject)
        return FALSE;
    BitmapPeer* bitmap = source->m_hDC->selected->m_hObject;
    if (srcX != 0 || srcY != 0 || srcWidth != bitmap->image->w() || srcHeight != bitmap->image->h() ||
        width <= 0 || height <= 0)
        return FALSE;
    if (!bitmap->stretched || bitmap->stretched->w() != width || bitmap->stretched->h() != height ||
        bitmap->stretchedMode != m_hDC->stretchMode) {
        // Halftone stretching averages neighbouring pixels; bilinear scaling is the match.
        Fl_Image::RGB_scaling(m_hDC->stretchMode == HALFTONE ? FL_RGB_SCALING_BILINEAR
                                                             : FL_RGB_SCALING_NEAREST);
        bitmap->stretched.reset(bitmap->image->copy(width, height));
        bitmap->stretchedMode = m_hDC->stretchMode;
    }
    bitmap->stretched->draw(x, y);
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_hDC || !m_hDC->window || !m_hDC->window->painting || !icon)
        return FALSE;
    icon->images.front()->draw(x, y);
    return TRUE;
}

CClientDC::CClientDC(CWnd* window)
{
    m_hDC = new DcPeer;
    m_hDC->window = window ? window->m_hWnd : nullptr;
}

int GetSystemMetrics(int index)
{
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}
