// Keeps FLTK away from its settings files. The first time FLTK asks one of its options
// (visible focus, text dragging, tooltips...) it reads /etc/fltk/fltk.org/fltk.prefs and
// ~/.fltk/fltk.org/fltk.prefs and writes them back, which would let files outside the
// program change how its dialogs behave. The options are marked as read instead, with the
// values FLTK gives them when there are no such files.
#include <FL/Fl.H>

#include "peer.h"

namespace winlayer {

void setOptionsAsIfRead();

// Fl's option table is private, and FLTK 1.3 has no public way to keep it from reading the
// files (Fl::option(opt, value) reads them first). A private member may be named in an
// explicit instantiation, and the friend defined by that instantiation is how the layer
// reaches it.
template <unsigned char* Read, unsigned char (*Options)[Fl::OPTION_LAST]> struct OptionTable {
    friend void setOptionsAsIfRead()
    {
        (*Options)[Fl::OPTION_ARROW_FOCUS] = 0;
        (*Options)[Fl::OPTION_VISIBLE_FOCUS] = 1;
        (*Options)[Fl::OPTION_DND_TEXT] = 1;
        (*Options)[Fl::OPTION_SHOW_TOOLTIPS] = 1;
        (*Options)[Fl::OPTION_FNFC_USES_GTK] = 1;
        *Read = 1;
    }
};

template struct OptionTable<&Fl::options_read_, &Fl::options_>;

// Calling the friend here is what has its definition emitted.
void keepSettingsFilesClosed()
{
    setOptionsAsIfRead();
}

}  // namespace winlayer
