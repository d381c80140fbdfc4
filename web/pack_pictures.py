#!/usr/bin/python3
"""Copies the game's pictures for the browser build, each plain 24-bit bitmap repacked as a
PNG of the same pixels (a seventh of the bytes for a site served uncompressed); the browser
decodes it onto the sheet's canvas. Every other file, the JPEG board among them, is copied as
it is. The files keep the names the game opens.

Usage: pack_pictures.py GFX_FOLDER OUT_FOLDER
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emit_site import png, write  # noqa: E402


def bitmap_rows(data):
    """(size, RGB rows top to bottom) of a plain 24-bit bitmap; None for any other file."""
    if len(data) < 54 or data[:2] != b"BM":
        return None
    start, = struct.unpack_from("<I", data, 10)
    header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    rows = abs(height)
    if header < 40 or bits != 24 or compression != 0 or width <= 0 or rows == 0:
        return None
    stride = (24 * width + 31) // 32 * 4
    if start + stride * rows > len(data):
        return None
    pixels = bytearray()
    for y in range(rows):
        at = start + (rows - 1 - y if height > 0 else y) * stride
        row = bytearray(data[at:at + 3 * width])
        row[0::3], row[2::3] = row[2::3], row[0::3]  # BGR to RGB
        pixels += row
    return (width, rows), bytes(pixels)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__.split("\n\n")[-1].strip() + "\n")
        return 2
    source, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(source)):
        with open(os.path.join(source, name), "rb") as f:
            data = f.read()
        bitmap = bitmap_rows(data) if name.lower().endswith(".bmp") else None
        write(os.path.join(out, name), png(bitmap[0], bitmap[1], 3) if bitmap else data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
