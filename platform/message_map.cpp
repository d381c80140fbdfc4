// CCmdTarget: finding a message's handler along a class's chain of message maps.
#include "winlayer.h"

const winlayer::MessageMap* CCmdTarget::GetThisMessageMap()
{
    // Its only entry has a null handler, which ends every entry list; the null base ends the chain
    // of maps.
    static const winlayer::MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const winlayer::MessageMap map = {nullptr, entries};
    return &map;
}

const winlayer::MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

bool CCmdTarget::dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // From the object's own map through its bases, the first matching entry wins, so a derived
    // handler hides a base one.
    for (const winlayer::MessageMap* map = GetMessageMap(); map;
         map = map->base ? map->base() : nullptr) {
        for (const winlayer::MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
            if (entry->message != message)
                continue;
            // Commands also need the notification code and the control id to match.
            if (message == WM_COMMAND && (entry->code != HIWORD(wParam) || entry->id != LOWORD(wParam)))
                continue;
            result = entry->handler(this, wParam, lParam);
            return true;
        }
    }
    return false;
}
