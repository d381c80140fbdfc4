// CMenu: a dialog's window menu, shown as an FLTK popup.
#include <FL/Fl_Menu_Item.H>

#include "peer.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text)
{
    if (!m_hMenu)
        return FALSE;
    m_hMenu->items.push_back({flags, id, text ? text : ""});
    return TRUE;
}

void winlayer::showSystemMenu(WindowPeer* dialog, int x, int y)
{
    std::vector<Fl_Menu_Item> items;
    std::vector<std::string> labels;
    labels.reserve(dialog->menuItems.items.size());
    for (const MenuPeer::Item& item : dialog->menuItems.items) {
        if (item.flags & MF_SEPARATOR) {
            if (!items.empty())
                items.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        labels.push_back(win1252ToUtf8(item.text));
        Fl_Menu_Item entry{};
        entry.text = labels.back().c_str();
        entry.user_data_ = reinterpret_cast<void*>(item.id);
        entry.labelsize_ = dialog->fontPixels;
        items.push_back(entry);
    }
    if (items.empty())
        return;
    items.push_back(Fl_Menu_Item{});
    const Fl_Menu_Item* picked = items.front().popup(x, y);
    if (picked)
        dialog->owner->SendMessage(WM_SYSCOMMAND, reinterpret_cast<WPARAM>(picked->user_data()), 0);
}
