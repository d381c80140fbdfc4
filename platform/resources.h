// The compiled resource script as the layer reads it; platform/rc_compile.py emits these
// tables from a .rc file and the program links exactly one such module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winlayer {

enum class ControlKind { Edit, PushButton, Static };

// Positions and sizes are in dialog units; texts are Windows-1252 bytes.
struct ControlTemplate {
    ControlKind kind;
    const char* text;
    int id;
    int x, y, cx, cy;
    std::uint32_t style;
    std::uint32_t exStyle;
};

struct DialogTemplate {
    int id;
    int x, y, cx, cy;
    std::uint32_t style;
    std::uint32_t exStyle;
    const char* caption;
    int fontPoints;
    const char* fontName;
    const ControlTemplate* controls;
    std::size_t controlCount;
};

struct StringResource {
    int id;
    const char* text;
};

// The bytes of a .bmp or .ico file as the script names it.
struct FileResource {
    int id;
    const unsigned char* bytes;
    std::size_t size;
};

struct VersionResource {
    std::uint16_t fileVersion[4];
    std::uint16_t productVersion[4];
};

struct ResourceModule {
    const DialogTemplate* dialogs;
    std::size_t dialogCount;
    const StringResource* strings;
    std::size_t stringCount;
    const FileResource* bitmaps;
    std::size_t bitmapCount;
    const FileResource* icons;
    std::size_t iconCount;
    VersionResource version;
};

const DialogTemplate* findDialog(int id);
const StringResource* findString(int id);
const FileResource* findBitmap(int id);
const FileResource* findIcon(int id);

}  // namespace winlayer

// Defined by the generated source of the program's resource script.
extern const winlayer::ResourceModule winlayerResources;
