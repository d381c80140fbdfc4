// CMenu: a dialog's window menu, shown as an FLTK popup.
#include <FL/Fl_Menu_Item.H>

#include "peer.h"
#include "win1252.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text)
{
    m_items.push_back({flags, id, text ? text : ""});
    return TRUE;
}

UINT_PTR winlayer::popupMenu(const CMenu& menu, int x, int y, int fontPixels)
{
    std::vector<Fl_Menu_Item> items;
    std::vector<std::string> labels;
    // Reserved so that no push_back moves the strings whose c_str pointers the entries keep.
    labels.reserve(menu.m_items.size());
    for (const CMenu::Item& item : menu.m_items) {
        // A separator adds no entry: it puts a divider under the previous one, so a leading
        // separator vanishes.
        if (item.flags & MF_SEPARATOR) {
            if (!items.empty())
                items.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        labels.push_back(win1252ToUtf8(item.text));
        Fl_Menu_Item entry{};
        entry.text = labels.back().c_str();
        entry.user_data_ = reinterpret_cast<void*>(item.id);
        entry.labelsize_ = fontPixels;
        items.push_back(entry);
    }
    if (items.empty())
        return 0;
    // FLTK's item array ends at a value-initialized entry.
    items.push_back(Fl_Menu_Item{});
    const Fl_Menu_Item* picked = items.front().popup(x, y);
    // Dismissing the menu yields 0, the same as a menu with no entries.
    return picked ? reinterpret_cast<UINT_PTR>(picked->user_data()) : 0;
}
