// CBitmap and icons: the resource script's pictures, already decoded into pixels by the
// resource compiler, as FLTK images.
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <map>

#include "peer.h"

BitmapPeer::~BitmapPeer() = default;
IconPeer::~IconPeer() = default;

CBitmap::~CBitmap()
{
    DeleteObject();
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    const winlayer::Picture* picture = winlayer::findBitmap(int(id));
    if (!picture || m_hObject)
        return FALSE;
    m_hObject = new BitmapPeer;
    m_hObject->image = std::make_unique<Fl_RGB_Image>(picture->pixels, picture->width, picture->height,
                                                      picture->depth);
    return TRUE;
}

int CBitmap::GetObject(int size, void* buffer) const
{
    if (!m_hObject || !buffer || size < int(sizeof(BITMAP)))
        return 0;
    BITMAP info{};
    info.bmWidth = m_hObject->image->w();
    info.bmHeight = m_hObject->image->h();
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

// Icons live as long as the program, as loaded icons do in the framework.
HICON CWinApp::LoadIcon(UINT id) const
{
    static std::map<UINT, std::unique_ptr<IconPeer>> loaded;
    std::unique_ptr<IconPeer>& icon = loaded[id];
    if (!icon) {
        icon = std::make_unique<IconPeer>();
        for (const winlayer::Picture* p = winlayer::icons; p->id != 0; ++p)
            if (p->id == int(id))
                icon->images.push_back(std::make_unique<Fl_RGB_Image>(p->pixels, p->width, p->height, p->depth));
    }
    return icon->images.empty() ? nullptr : icon.get();
}

void winlayer::applyIcons(WindowPeer* dialog)
{
    std::vector<const Fl_RGB_Image*> images;
    for (HICON icon : {dialog->bigIcon, dialog->smallIcon}) {
        if (!icon)
            continue;
        for (const auto& image : icon->images)
            images.push_back(image.get());
        // One handle given for both sizes counts once.
        if (dialog->smallIcon == dialog->bigIcon)
            break;
    }
    dialog->window()->icons(images.data(), int(images.size()));
}
