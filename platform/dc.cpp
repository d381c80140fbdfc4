// Device contexts: the launcher's picture stretched over its dialog, and its icon.
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "peer.h"

namespace {

// A pixel's channels side by side in 16-bit lanes of one word, so that one multiplication
// weighs them all.
using Lanes = std::uint64_t;
constexpr Lanes kChannelBytes = 0x00FF00FF00FF00FF;
constexpr Lanes kHalf = 0x0080008000800080;

// a and b mixed with b weighing weight / 256, rounded. A lane never carries into the next:
// 255 * 256 + 128 < 65536.
Lanes mix(Lanes a, Lanes b, int weight)
{
    return (a * Lanes(256 - weight) + b * Lanes(weight) + kHalf) >> 8 & kChannelBytes;
}

// The two source pixels that a target pixel's centre lies between, and how far toward the
// second, in 1/256 of a pixel; past the outer centres the edge pixel stands alone.
struct Taps {
    int first;
    int second;
    int weight;
};

std::vector<Taps> tapsAlong(int from, int to)
{
    std::vector<Taps> taps(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const long long centre = (2LL * i + 1) * from * 256 / (2LL * to) - 128;
        Taps& t = taps[static_cast<std::size_t>(i)];
        t.first = centre < 0 ? 0 : int(centre >> 8);
        t.weight = centre < 0 ? 0 : int(centre & 255);
        if (t.first >= from - 1) {
            t.first = from - 1;
            t.weight = 0;
        }
        t.second = t.weight ? t.first + 1 : t.first;
    }
    return taps;
}

}  // namespace

// Our own, because FLTK's bilinear copy (floats and a memcpy a channel) took about a fifth of
// the launcher's start-up. Each source row is stretched across once, then each target row is
// mixed from its two neighbours, with rounding to whole channel values in between, as
// two-pass scalers commonly do.
void winlayer::halftoneStretch(const unsigned char* pixels, int width, int height,
                               unsigned char* out, int toWidth, int toHeight)
{
    const std::vector<Taps> across = tapsAlong(width, toWidth);
    std::vector<Lanes> line(static_cast<std::size_t>(width));
    std::vector<Lanes> stretched(static_cast<std::size_t>(height) * toWidth);
    for (int y = 0; y < height; ++y) {
        const unsigned char* p = pixels + static_cast<std::size_t>(y) * width * 3;
        for (Lanes& pixel : line) {
            pixel = Lanes(p[0]) | Lanes(p[1]) << 16 | Lanes(p[2]) << 32;
            p += 3;
        }
        Lanes* row = &stretched[static_cast<std::size_t>(y) * toWidth];
        for (const Taps& t : across)
            *row++ = mix(line[t.first], line[t.second], t.weight);
    }
    for (const Taps& t : tapsAlong(height, toHeight)) {
        const Lanes* upper = &stretched[static_cast<std::size_t>(t.first) * toWidth];
        const Lanes* lower = &stretched[static_cast<std::size_t>(t.second) * toWidth];
        for (int x = 0; x < toWidth; ++x) {
            const Lanes pixel = mix(upper[x], lower[x], t.weight);
            out[0] = static_cast<unsigned char>(pixel);
            out[1] = static_cast<unsigned char>(pixel >> 16);
            out[2] = static_cast<unsigned char>(pixel >> 32);
            out += 3;
        }
    }
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop)
{
    if (!m_window->painting || m_stretchMode != HALFTONE || rop != SRCCOPY)
        return FALSE;
    const winlayer::Picture* picture = source->m_selected ? source->m_selected->m_hObject : nullptr;
    if (!picture || srcX != 0 || srcY != 0 || srcWidth != picture->width || srcHeight != picture->height ||
        width <= 0 || height <= 0)
        return FALSE;
    std::vector<unsigned char> pixels(std::size_t(width) * height * 3);
    winlayer::halftoneStretch(picture->pixels, picture->width, picture->height, pixels.data(), width, height);
    // Straight into the window, a band of lines at a time: FLTK's own image drawing first
    // builds a server-side copy of the whole picture through a buffer of the picture's size,
    // which cost the first paint half a millisecond.
    const int bandLines = 32;
    for (int top = 0; top < height; top += bandLines)
        fl_draw_image(pixels.data() + std::size_t(top) * width * 3, x, y + top, width,
                      std::min(bandLines, height - top), 3);
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_window->painting || !icon)
        return FALSE;
    icon->images.front()->draw(x, y);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}
