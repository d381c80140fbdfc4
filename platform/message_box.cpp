// CWnd::MessageBox: a text, an optional error icon and one OK button, centred over the window
// that owns it and kept on the screen. FLTK 1.3's fl_message opens under the pointer or in the
// screen's centre, always shows an icon of its own and reads "@" in the text as a symbol, so
// the box is built here and its text drawn as plain lines.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <vector>

#include "peer.h"
#include "win1252.h"

namespace {

// Lines of UTF-8 text, drawn as they are: no symbols, no wrapping of FLTK's own.
class TextLines : public Fl_Widget {
public:
    TextLines(int x, int y, int w, int h, std::vector<std::string> lines, int fontPixels)
        : Fl_Widget(x, y, w, h), m_lines(std::move(lines)), m_fontPixels(fontPixels) {}

    void draw() override
    {
        fl_font(FL_HELVETICA, m_fontPixels);
        fl_color(FL_FOREGROUND_COLOR);
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            fl_draw(m_lines[i].c_str(), x(), y() + int(i + 1) * fl_height() - fl_descent());
    }

private:
    std::vector<std::string> m_lines;
    int m_fontPixels;
};

// The text's lines, each at most `width` pixels wide in the current font: broken at the last
// space that fits, else inside a word (a path has no spaces), never inside a character.
std::vector<std::string> wrapped(const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = std::min(text.find('\n', start), text.size());
        std::size_t from = start;
        do {
            std::size_t fit = from, space = std::string::npos;
            for (std::size_t i = from; i < feed; i = fit) {
                std::size_t next = i + 1;
                while (next < feed && (text[next] & 0xC0) == 0x80)
                    ++next;
                if (fit > from && fl_width(text.c_str() + from, int(next - from)) > width)
                    break;
                if (text[i] == ' ')
                    space = i;
                fit = next;
            }
            const std::size_t cut = fit < feed && space != std::string::npos && space > from ? space : fit;
            lines.push_back(text.substr(from, cut - from));
            from = cut + (cut < feed && text[cut] == ' ');
        } while (from < feed);
        if (feed == text.size())
            return lines;
        start = feed + 1;
    }
}

}  // namespace

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    const WindowPeer* dialog = m_hWnd->dialog;
    auto* owner = static_cast<Fl_Window*>(dialog->widget);
    const int fontPixels = dialog->fontPixels;
    const auto scaled = [dialog](int pixels) { return int(std::lround(pixels * dialog->scale)); };
    const bool withIcon = (type & 0xF0) == MB_ICONERROR;
    const int margin = scaled(12), icon = scaled(32), buttonW = scaled(75), buttonH = scaled(23);
    const int textX = margin + (withIcon ? icon + margin : 0);
    int screenX, screenY, screenW, screenH;
    Fl::screen_work_area(screenX, screenY, screenW, screenH);

    // As wide as the text asks, up to half the screen or at least 400 pixels at 96 dpi; as many
    // lines as fit on the screen, the last one marked where the rest is cut off.
    fl_font(FL_HELVETICA, fontPixels);
    const int widest = std::min(std::max(screenW / 2, scaled(400)), screenW - textX - margin);
    std::vector<std::string> lines = wrapped(win1252ToUtf8(text), std::max(widest, 1));
    const std::size_t room = std::size_t(std::max(1, (screenH - 4 * margin - buttonH) / fl_height()));
    if (lines.size() > room) {
        lines.resize(room);
        lines.back() += "\xE2\x80\xA6";
    }
    int textW = 0;
    for (const std::string& line : lines)
        textW = std::max(textW, int(std::ceil(fl_width(line.c_str()))));
    const int textH = int(lines.size()) * fl_height();
    const int top = withIcon ? std::max(textH, icon) : textH;
    const int w = std::max(textX + textW + margin, buttonW + 2 * margin);
    const int h = margin + top + margin + buttonH + margin;

    Fl_Window box(w, h);
    box.copy_label(win1252ToUtf8(caption).c_str());
    box.xclass(owner->xclass());
    if (withIcon) {
        // A white cross on a red disc.
        auto* cross = new Fl_Box(FL_OVAL_BOX, margin, margin, icon, icon, "\xC3\x97");
        cross->color(fl_rgb_color(200, 30, 30));
        cross->labelcolor(FL_WHITE);
        cross->labelfont(FL_HELVETICA_BOLD);
        cross->labelsize(icon);
    }
    new TextLines(textX, margin + (top - textH) / 2, textW, textH, std::move(lines), fontPixels);
    auto* ok = new Fl_Return_Button((w - buttonW) / 2, h - margin - buttonH, buttonW, buttonH, "OK");
    ok->labelsize(fontPixels);
    ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    box.end();

    const bool untilHidden = false;
    winlayer::runModal(&box, owner, untilHidden, ok);
    return IDOK;
}
