// Look-up of the compiled resource script's dialogs, strings, bitmaps and icons by id.
#include "resources.h"

#include "cstring.h"

namespace winlayer {
namespace {

template <class T> const T* findById(const T* table, std::size_t count, int id)
{
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].id == id)
            return &table[i];
    return nullptr;
}

}  // namespace

const DialogTemplate* findDialog(int id)
{
    return findById(winlayerResources.dialogs, winlayerResources.dialogCount, id);
}

const StringResource* findString(int id)
{
    return findById(winlayerResources.strings, winlayerResources.stringCount, id);
}

const FileResource* findBitmap(int id)
{
    return findById(winlayerResources.bitmaps, winlayerResources.bitmapCount, id);
}

const FileResource* findIcon(int id)
{
    return findById(winlayerResources.icons, winlayerResources.iconCount, id);
}

}  // namespace winlayer

BOOL CString::LoadString(UINT id)
{
    const winlayer::StringResource* found = winlayer::findString(int(id));
    m_bytes = found ? found->text : "";
    return found != nullptr;
}
