#!/usr/bin/env python3
"""Writes the menu tests' tool-bar bitmap: four 16x15 images in 16 colours, each a square of one
plain colour (red, lime, blue, yellow) inside a one-pixel border of light grey, the grey that
becomes the button face and so the transparent colour."""
import struct
import sys

SILVER, RED, LIME, BLUE, YELLOW = 7, 9, 10, 12, 11
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
IMAGES = [RED, LIME, BLUE, YELLOW]


def main():
    width, height = 16 * len(IMAGES), 15
    stride = ((width * 4 + 31) // 32) * 4
    pixels = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            ix, iy = x % 16, y
            inside = 1 <= ix <= 14 and 1 <= iy <= 13
            v = IMAGES[x // 16] if inside else SILVER
            row[x // 2] |= v << (4 if x % 2 == 0 else 0)
        pixels += row
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in VGA)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(sys.argv[1], 'wb') as f:
        f.write(header + info + palette + bytes(pixels))


if __name__ == '__main__':
    main()
