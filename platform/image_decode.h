// Readers for the two picture formats of the resource script: palette BMP files and ICO files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace winlayer {

// Top-down RGBA pixels, four bytes each.
struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Uncompressed BMP files with 1, 4 or 8 bits per pixel and a colour table. On failure the
// result is false and `error` says what could not be read; nothing is read past `size`.
bool decodeBmp(const std::uint8_t* data, std::size_t size, Pixmap& out, std::string& error);

// Every image of an ICO file (uncompressed, 1, 4 or 8 bits per pixel, with its AND mask).
bool decodeIco(const std::uint8_t* data, std::size_t size, std::vector<Pixmap>& out,
               std::string& error);

}  // namespace winlayer
