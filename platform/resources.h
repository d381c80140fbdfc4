// The compiled resource script as the layer reads it: platform/rc_compile.py emits these
// tables from the program's .rc file. Each table ends with an entry of id 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winlayer {

enum class ControlKind { Edit, Button, Text };

// In dialog units.
struct UnitRect {
    int x, y, cx, cy;
};

// Texts are Windows-1252 bytes.
struct ControlTemplate {
    ControlKind kind;
    const char* text;
    int id;
    UnitRect rect;
    std::uint32_t style;
};

struct DialogTemplate {
    int id;
    UnitRect rect;
    const char* windowClass;  // "" for the default
    const char* caption;
    int fontPoints;
    struct { double x, y; } unitPixels;  // a dialog unit at 96 dpi in the dialog's font
    const ControlTemplate* controls;
    std::size_t controlCount;
};

struct StringResource {
    int id;
    const char* text;
};

// A bitmap (3 bytes a pixel, RGB) or one image of an icon (4, RGBA), top row first.
struct Picture {
    int id;
    int width;
    int height;
    int depth;
    const unsigned char* pixels;
};

extern const DialogTemplate dialogs[];
extern const StringResource strings[];
extern const Picture bitmaps[];
extern const Picture icons[];

// The first entry of `table` with this id, or null.
template <class T> const T* findById(const T* table, int id)
{
    for (; table->id != 0; ++table)
        if (table->id == id)
            return table;
    return nullptr;
}

}  // namespace winlayer
