// The box CWnd::MessageBox shows: a text, an optional error icon and one OK button, centred
// over the window that owns it. FLTK 1.3's fl_message opens under the pointer or in the
// screen's centre and always shows an icon of its own, so the box is built here.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "peer.h"

void winlayer::showMessageBox(const WindowPeer* dialog, const std::string& text,
                              const std::string& caption, UINT type)
{
    Fl_Window* owner = dialog->window();
    const int fontPixels = dialog->fontPixels;
    const auto scaled = [dialog](int pixels) { return int(std::lround(pixels * dialog->scale)); };
    fl_font(FL_HELVETICA, fontPixels);
    int textW = 0, textH = 0;
    fl_measure(text.c_str(), textW, textH, 0);
    const bool withIcon = (type & 0xF0) == MB_ICONERROR;
    const int margin = scaled(12), icon = scaled(32), buttonW = scaled(75), buttonH = scaled(23);
    const int textX = margin + (withIcon ? icon + margin : 0);
    const int top = withIcon ? std::max(textH, icon) : textH;
    const int w = std::max(textX + textW + margin, buttonW + 2 * margin);
    const int h = margin + top + margin + buttonH + margin;

    Fl_Window box(w, h);
    box.copy_label(caption.c_str());
    box.xclass(owner->xclass());
    if (withIcon) {
        // A white cross on a red disc.
        auto* cross = new Fl_Box(FL_OVAL_BOX, margin, margin, icon, icon, "\xC3\x97");
        cross->color(fl_rgb_color(200, 30, 30));
        cross->labelcolor(FL_WHITE);
        cross->labelfont(FL_HELVETICA_BOLD);
        cross->labelsize(icon);
    }
    auto* label = new Fl_Box(FL_NO_BOX, textX, margin + (top - textH) / 2, textW, textH, nullptr);
    label->copy_label(text.c_str());
    label->labelsize(fontPixels);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* ok = new Fl_Return_Button((w - buttonW) / 2, h - margin - buttonH, buttonW, buttonH, "OK");
    ok->labelsize(fontPixels);
    ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    box.end();

    const bool untilHidden = false;
    winlayer::runModal(&box, owner, untilHidden, ok);
}
