// Readers for palette BMP and ICO files; every field is range-checked before it is used.
#include "image_decode.h"

namespace winlayer {
namespace {

// has() is the only check: u16, u32 and at read without one, so every read must come after a has()
// that covers it.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool has(std::size_t offset, std::size_t count) const
    {
        // Comparing offset first keeps m_size - offset from wrapping. With size 100, offset 90 and
        // count 20, the test is 20 <= 10, which is false.
        return offset <= m_size && count <= m_size - offset;
    }
    std::uint32_t u16(std::size_t offset) const
    {
        // Values are little-endian, low byte first.
        return std::uint32_t(m_data[offset]) | std::uint32_t(m_data[offset + 1]) << 8;
    }
    std::uint32_t u32(std::size_t offset) const { return u16(offset) | u16(offset + 2) << 16; }
    const std::uint8_t* at(std::size_t offset) const { return m_data + offset; }
    std::size_t size() const { return m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// With both sides capped, stride * height and the RGBA buffer stay small. The largest buffer is
// 4096 * 4096 * 4 = 67,108,864 bytes.
constexpr int kMaxSide = 4096;

// Decodes a BITMAPINFOHEADER-based picture starting at `header`. In an icon the header's
// height covers the colour image and the AND mask; `pixelOffset` is 0 when the pixels
// follow the colour table directly.
bool decodeDib(const Reader& in, std::size_t header, std::size_t pixelOffset, bool isIcon,
               Pixmap& out, std::string& error)
{
    // Forty bytes cover every field read below; the last one starts at offset 32.
    if (!in.has(header, 40)) {
        error = "Bildkopf unvollstaendig";
        return false;
    }
    const std::uint32_t headerSize = in.u32(header);
    const std::int32_t width = std::int32_t(in.u32(header + 4));
    std::int32_t height = std::int32_t(in.u32(header + 8));
    const std::uint32_t bits = in.u16(header + 14);
    const std::uint32_t compression = in.u32(header + 16);
    std::uint32_t colours = in.u32(header + 32);
    // A larger header is allowed, and the palette starts after the size the header states.
    if (headerSize < 40 || !in.has(header, headerSize)) {
        error = "Bildkopf unvollstaendig";
        return false;
    }
    if (compression != 0) {
        error = "komprimierte Bilder werden nicht gelesen";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8) {
        error = "nur Bilder mit Farbtabelle (1, 4 oder 8 Bit) werden gelesen";
        return false;
    }
    bool topDown = false;
    // An icon's stored height counts the image and its mask: a 32x32 icon stores 64. A negative
    // halved height then fails the size check.
    if (isIcon) {
        height /= 2;
    } else if (height < 0 && height != INT32_MIN) {
        topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "unzulaessige Bildgroesse";
        return false;
    }
    const std::uint32_t maxColours = 1u << bits;
    // A count of zero means the full table for the depth: 2, 16 or 256 entries.
    if (colours == 0)
        colours = maxColours;
    if (colours > maxColours) {
        error = "zu grosse Farbtabelle";
        return false;
    }
    const std::size_t palette = header + headerSize;
    if (!in.has(palette, std::size_t(colours) * 4)) {
        error = "Farbtabelle unvollstaendig";
        return false;
    }
    // Rows are padded to 4 bytes. For example, width 33 at 4 bits is 132 bits, (132 + 31) / 32 = 5
    // words, so each row takes 20 bytes.
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    // A BMP passes the pixel offset from its file header. An icon passes 0, and its pixels follow
    // the palette.
    const std::size_t pixels = pixelOffset ? pixelOffset : palette + std::size_t(colours) * 4;
    if (!in.has(pixels, stride * std::size_t(height))) {
        error = "Bildpunkte unvollstaendig";
        return false;
    }
    // The mask has one bit per pixel and is padded to 4 bytes, so a width of 32 gives 4 bytes per
    // row.
    const std::size_t maskStride = ((std::size_t(width) + 31) / 32) * 4;
    const std::size_t mask = pixels + stride * std::size_t(height);
    if (isIcon && !in.has(mask, maskStride * std::size_t(height))) {
        error = "Maske unvollstaendig";
        return false;
    }

    out.width = width;
    out.height = height;
    out.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    for (int row = 0; row < height; ++row) {
        // File rows run from the bottom unless the height was negative; output row 0 is always the
        // top.
        const int fileRow = topDown ? row : height - 1 - row;
        const std::uint8_t* line = in.at(pixels + stride * std::size_t(fileRow));
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = std::size_t(x) * bits;
            // Pixels are packed from the high bits down. At 4 bits, x 2 is bit 8, the high nibble
            // of byte 1 (shift 4), and x 3 is its low nibble (shift 0).
            const std::uint32_t index =
                (line[bit / 8] >> (8 - bits - bit % 8)) & (maxColours - 1);
            std::uint8_t* px = &out.rgba[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
            // An index past the stated table leaves the pixel black from the zero fill, but still
            // opaque.
            if (index < colours) {
                const std::uint8_t* entry = in.at(palette + std::size_t(index) * 4);
                // Palette entries are stored blue, green, red, then a spare byte.
                px[0] = entry[2];
                px[1] = entry[1];
                px[2] = entry[0];
            }
            px[3] = 255;
            if (isIcon) {
                const std::uint8_t* maskLine = in.at(mask + maskStride * std::size_t(fileRow));
                // A set mask bit makes the pixel transparent. The leftmost pixel is the byte's
                // highest bit.
                if (maskLine[x / 8] & (0x80 >> (x % 8)))
                    px[3] = 0;
            }
        }
    }
    return true;
}

}  // namespace

bool decodeBmp(const std::uint8_t* data, std::size_t size, Pixmap& out, std::string& error)
{
    const Reader in(data, size);
    if (!in.has(0, 14) || data[0] != 'B' || data[1] != 'M') {
        error = "keine BMP-Datei";
        return false;
    }
    const std::uint32_t offset = in.u32(10);
    // Offset 0 would make decodeDib put the pixels after the palette, so it is refused here. The
    // exact pixel range is checked later.
    if (offset == 0 || offset >= size) {
        error = "Bildpunkte unvollstaendig";
        return false;
    }
    return decodeDib(in, 14, offset, false, out, error);
}

bool decodeIco(const std::uint8_t* data, std::size_t size, std::vector<Pixmap>& out,
               std::string& error)
{
    const Reader in(data, size);
    if (!in.has(0, 6) || in.u16(0) != 0 || in.u16(2) != 1) {
        error = "keine ICO-Datei";
        return false;
    }
    const std::uint32_t count = in.u16(4);
    // The directory has 16 bytes per entry, and an empty directory is refused.
    if (count == 0 || !in.has(6, std::size_t(count) * 16)) {
        error = "Verzeichnis unvollstaendig";
        return false;
    }
    // If a later frame fails, the frames decoded so far stay in out; loadIcon then drops the whole
    // icon.
    out.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + std::size_t(i) * 16;
        // The entry's width and height bytes are not read; each frame's size comes from its own
        // header.
        const std::uint32_t bytes = in.u32(entry + 8);
        const std::uint32_t offset = in.u32(entry + 12);
        if (!in.has(offset, bytes)) {
            error = "Bild ausserhalb der Datei";
            return false;
        }
        // The image may only use its own bytes, so read it through a reader of its own.
        const Reader image(in.at(offset), bytes);
        Pixmap pixmap;
        if (!decodeDib(image, 0, 0, true, pixmap, error))
            return false;
        out.push_back(std::move(pixmap));
    }
    return true;
}

}  // namespace winlayer
