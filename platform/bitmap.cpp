// CBitmap: a bitmap of the resource script, already decoded into pixels by the resource
// compiler; the handle is its table entry.
#include "winlayer.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    if (m_hObject)
        return FALSE;
    m_hObject = winlayer::findById(winlayer::bitmaps, int(id));
    return m_hObject != nullptr;
}

int CBitmap::GetObject(int size, void* buffer) const
{
    if (!m_hObject || !buffer || size < int(sizeof(BITMAP)))
        return 0;
    BITMAP info{};
    info.bmWidth = m_hObject->width;
    info.bmHeight = m_hObject->height;
    info.bmWidthBytes = info.bmWidth * 3;
    info.bmPlanes = 1;
    info.bmBitsPixel = 24;
    *static_cast<BITMAP*>(buffer) = info;
    return int(sizeof(BITMAP));
}

BOOL CBitmap::DeleteObject()
{
    const BOOL had = m_hObject != nullptr;
    m_hObject = nullptr;
    return had;
}
