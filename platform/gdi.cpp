// Bitmaps, icons and device contexts: the launcher's picture stretched over its dialog.
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <map>

#include "peer.h"

// The object a CBitmap's handle points to. The decoded RGBA pixmap is kept, and so is an
// alpha-less copy in rgb with 3 bytes per pixel and rows top first, which StretchBlt cuts its
// source rectangle from.
struct BitmapPeer {
    winlayer::Pixmap pixmap;
    std::vector<unsigned char> rgb;
    // The last stretched copy, kept because every paint asks for the same size again.
    std::unique_ptr<Fl_Image> stretched;
    // Holds the seven StretchBlt arguments the cached copy was made for, in the order StretchBlt
    // builds its key. It is all zero before the first stretch, but a null stretched forces a build
    // then anyway.
    int stretchedKey[7] = {};
};

// Client and paint contexts set window and are drawing targets. A memory context from
// CreateCompatibleDC has no window and is the only kind that accepts SelectObject. Stretching uses
// nearest-pixel scaling until SetStretchBltMode(HALFTONE).
struct DcPeer {
    WindowPeer* window = nullptr;  // null for a memory context
    CBitmap* selected = nullptr;
    int stretchMode = COLORONCOLOR;
};

IconPeer::~IconPeer() = default;

namespace winlayer {

// Icons live as long as the program, as loaded icons do in the framework.
HICON loadIcon(int id)
{
    // Each icon is held through a unique_ptr, so its address, which is the handle, stays the same
    // while the map grows. A failed load is not stored, so the next call for that id tries again.
    static std::map<int, std::unique_ptr<IconPeer>> cache;
    auto found = cache.find(id);
    if (found != cache.end())
        return found->second.get();
    const FileResource* file = findIcon(id);
    if (!file)
        return nullptr;
    auto icon = std::make_unique<IconPeer>();
    std::string error;
    if (!decodeIco(file->bytes, file->size, icon->images, error))
        return nullptr;
    // Each decoded frame is wrapped as a 4-channel FLTK image built over that frame's rgba data.
    for (const Pixmap& image : icon->images)
        icon->fltkImages.push_back(
            std::make_unique<Fl_RGB_Image>(image.rgba.data(), image.width, image.height, 4));
    HICON handle = icon.get();
    cache.emplace(id, std::move(icon));
    return handle;
}

}  // namespace winlayer

CBitmap::~CBitmap()
{
    DeleteObject();
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    const winlayer::FileResource* file = winlayer::findBitmap(int(id));
    // A bitmap that is already loaded refuses a second load; DeleteObject must come first.
    if (!file || m_hObject)
        return FALSE;
    auto peer = std::make_unique<BitmapPeer>();
    std::string error;
    if (!winlayer::decodeBmp(file->bytes, file->size, peer->pixmap, error))
        return FALSE;
    const std::vector<std::uint8_t>& rgba = peer->pixmap.rgba;
    // The alpha channel is dropped. For example, a 640x480 picture's 1,228,800 RGBA bytes become
    // 921,600 RGB bytes.
    peer->rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        peer->rgb.insert(peer->rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    // From here the handle owns the peer; DeleteObject, which the destructor also calls, deletes
    // it.
    m_hObject = peer.release();
    return TRUE;
}

int CBitmap::GetObject(int size, void* buffer) const
{
    if (!m_hObject || !buffer || size < int(sizeof(BITMAP)))
        return 0;
    BITMAP info{};
    info.bmWidth = m_hObject->pixmap.width;
    info.bmHeight = m_hObject->pixmap.height;
    // This is the row size of the unpadded rgb copy, not of the file's padded rows.
    info.bmWidthBytes = info.bmWidth * 3;
    info.bmPlanes = 1;
    info.bmBitsPixel = 24;
    *static_cast<BITMAP*>(buffer) = info;
    return int(sizeof(BITMAP));
}

BOOL CBitmap::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    delete m_hObject;
    m_hObject = nullptr;
    return TRUE;
}

CDC::CDC() = default;

CDC::~CDC()
{
    delete m_hDC;
}

// The peer gets no window, which makes this a memory context. A second call fails instead of
// replacing the peer.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (m_hDC)
        return FALSE;
    m_hDC = new DcPeer;
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    // Returns the previous selection, which is null the first time. Null also means a window
    // context or no context at all.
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

// Only the copying operation is offered: the launcher stretches its picture with SRCCOPY.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop)
{
    // Drawing happens only while the dialog's draw has painting set around its WM_PAINT.
    if (!m_hDC || !m_hDC->window || !m_hDC->window->painting || rop != SRCCOPY)
        return FALSE;
    if (!source || !source->m_hDC || !source->m_hDC->selected)
        return FALSE;
    BitmapPeer* bitmap = source->m_hDC->selected->m_hObject;
    // The source rectangle must lie inside the bitmap. On a 640-wide bitmap, srcX 10 with srcWidth
    // 630 passes, and srcWidth 631 fails.
    if (!bitmap || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 || srcX < 0 ||
        srcY < 0 || srcX + srcWidth > bitmap->pixmap.width || srcY + srcHeight > bitmap->pixmap.height)
        return FALSE;

    // The copy is rebuilt when any of the seven values changes, for example a new target size
    // after the window grows.
    const int key[7] = {srcX, srcY, srcWidth, srcHeight, width, height, m_hDC->stretchMode};
    if (!bitmap->stretched || !std::equal(key, key + 7, bitmap->stretchedKey)) {
        std::vector<unsigned char> part;
        part.reserve(std::size_t(srcWidth) * std::size_t(srcHeight) * 3);
        for (int row = srcY; row < srcY + srcHeight; ++row) {
            // For row 2 and srcX 5 of a 640-wide bitmap, the slice starts at byte (1280 + 5) * 3 =
            // 3855.
            const auto first = bitmap->rgb.begin() + (std::ptrdiff_t(row) * bitmap->pixmap.width + srcX) * 3;
            part.insert(part.end(), first, first + std::ptrdiff_t(srcWidth) * 3);
        }
        Fl_RGB_Image whole(part.data(), srcWidth, srcHeight, 3);
        // Halftone stretching averages neighbouring pixels; bilinear scaling is the match.
        Fl_Image::RGB_scaling(m_hDC->stretchMode == HALFTONE ? FL_RGB_SCALING_BILINEAR
                                                             : FL_RGB_SCALING_NEAREST);
        bitmap->stretched.reset(whole.copy(width, height));
        std::copy(key, key + 7, bitmap->stretchedKey);
    }
    bitmap->stretched->draw(x, y);
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_hDC || !m_hDC->window || !m_hDC->window->painting || !icon || icon->fltkImages.empty())
        return FALSE;
    // The front image is the fallback; the loop keeps the last image that is 32 pixels wide.
    Fl_RGB_Image* best = icon->fltkImages.front().get();
    for (const auto& image : icon->fltkImages)
        if (image->w() == GetSystemMetrics(SM_CXICON))
            best = image.get();
    best->draw(x, y);
    return TRUE;
}

CClientDC::CClientDC(CWnd* window)
{
    m_hDC = new DcPeer;
    // A null window leaves the context unable to draw, because StretchBlt and DrawIcon require
    // one.
    m_hDC->window = window ? window->m_hWnd : nullptr;
}

CPaintDC::CPaintDC(CWnd* window)
{
    m_hDC = new DcPeer;
    m_hDC->window = window ? window->m_hWnd : nullptr;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}
