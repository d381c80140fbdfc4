// Look-up of the compiled resource script's dialogs, strings and bitmaps by id.
#include "resources.h"

#include "cstring.h"

namespace winlayer {
namespace {

template <class T> const T* findById(const T* table, int id)
{
    for (; table->id != 0; ++table)
        if (table->id == id)
            return table;
    return nullptr;
}

}  // namespace

const DialogTemplate* findDialog(int id)
{
    return findById(dialogs, id);
}

const StringResource* findString(int id)
{
    return findById(strings, id);
}

const Picture* findBitmap(int id)
{
    return findById(bitmaps, id);
}

}  // namespace winlayer

BOOL CString::LoadString(UINT id)
{
    const winlayer::StringResource* found = winlayer::findString(int(id));
    m_bytes = found ? found->text : "";
    return found != nullptr;
}
