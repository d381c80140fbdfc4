// CBitmap: a bitmap of the resource script, already decoded into pixels by the resource
// compiler; the handle is its table entry.
#include "winlayer.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    m_hObject = winlayer::findById(winlayer::bitmaps, int(id));
    return m_hObject != nullptr;
}

int CBitmap::GetObject(int size, void* buffer) const
{
    if (!m_hObject || !buffer || size < int(sizeof(BITMAP)))
        return 0;
    *static_cast<BITMAP*>(buffer) = BITMAP{m_hObject->width, m_hObject->height};
    return int(sizeof(BITMAP));
}

BOOL CBitmap::DeleteObject()
{
    const BOOL had = m_hObject != nullptr;
    m_hObject = nullptr;
    return had;
}
