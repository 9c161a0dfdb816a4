#!/usr/bin/env python3
"""Draws the editor's own icons, cursors and bitmaps into the folder given as the only argument.

Every picture is made here from a few shapes, so the resources hold nothing from elsewhere and
the same files come out on every run. Output:
  fennlight.ico  icon 128: 32x32 and 16x16, 32 bits with alpha, for the frame and the taskbar
  hand.cur       cursor 135: the hand over clickable parts of the custom controls (hot spot on
                 the fingertip)
  toolbar.bmp    bitmap 128: the 16x15 images of tool bar 128, 16 colours, light grey ground
                 (the button face once the system colours are mapped in)
"""
import os
import struct
import sys


def bmp_info_header(width, height, bpp, image_size, colours=0):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bpp, 0, image_size, 0, 0, colours, 0)


def and_mask(width, height, opaque):
    """1-bit mask rows, bottom-up, each padded to 32 bits; 0 where opaque."""
    stride = ((width + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            if not opaque(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


# ---- the frame icon: a dark rounded tile with a light leaf-shaped cut-out and a blue dot ----

def icon_pixel(x, y, n):
    """RGBA of the icon of size n at (x, y)."""
    s = 32.0 / n
    fx, fy = (x + 0.5) * s, (y + 0.5) * s
    r = 5.0
    dx = max(r - fx, 0, fx - (32 - r))
    dy = max(r - fy, 0, fy - (32 - r))
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    # leaf: the overlap of two circles
    in1 = (fx - 11) ** 2 + (fy - 21) ** 2 < 13 ** 2
    in2 = (fx - 21) ** 2 + (fy - 11) ** 2 < 13 ** 2
    if in1 and in2:
        return (236, 244, 228, 255)
    if (fx - 24) ** 2 + (fy - 24) ** 2 < 3.2 ** 2:
        return (64, 140, 230, 255)
    return (40, 70, 60, 255)


def icon_image(n):
    pixels = bytearray()
    for y in reversed(range(n)):
        for x in range(n):
            r, g, b, a = icon_pixel(x, y, n)
            pixels += bytes((b, g, r, a))
    mask = and_mask(n, n, lambda x, y: icon_pixel(x, y, n)[3] > 0)
    header = bmp_info_header(n, 2 * n, 32, len(pixels) + len(mask))
    return header + bytes(pixels) + mask


def write_icon(path):
    images = [(32, icon_image(32)), (16, icon_image(16))]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in images:
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


# ---- the hand cursor: 32x32, black outline, white inside, transparent around ----

HAND = [
    "......##........",
    ".....#..#.......",
    ".....#..#.......",
    ".....#..#.......",
    ".....#..###.....",
    ".....#..#..###..",
    ".....#..#..#..##",
    "..##.#..#..#..#.#",
    ".#..##........#..#",
    ".#...#...........#",
    "..#..............#",
    "..#..............#",
    "...#............#.",
    "...#............#.",
    "....#..........#..",
    "....#..........#..",
    ".....##########...",
]
HOT_SPOT = (6, 0)


def hand_cell(x, y):
    """'#' outline, 'w' inside, None transparent."""
    if y >= len(HAND):
        return None
    row = HAND[y]
    if x < len(row) and row[x] == '#':
        return '#'
    # inside: between outline marks on this row and below the first outline row
    left = row.find('#')
    right = row.rfind('#')
    if left < 0 or not (left < x < right):
        return None
    above = any(HAND[yy][x:x + 1] == '#' for yy in range(0, y))
    return 'w' if above else None


def write_cursor(path):
    n = 32
    stride = 4
    colour = bytearray()  # 1 bit per pixel: 1 white, 0 black
    for y in reversed(range(n)):
        row = bytearray(stride)
        for x in range(n):
            if hand_cell(x, y) == 'w':
                row[x // 8] |= 0x80 >> (x % 8)
        colour += row
    mask = and_mask(n, n, lambda x, y: hand_cell(x, y) is not None)
    palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    data = bmp_info_header(n, 2 * n, 1, len(colour) + len(mask), 2) + palette + bytes(colour) + mask
    out = struct.pack('<HHH', 0, 2, 1)
    out += struct.pack('<BBBBHHII', n, n, 2, 0, HOT_SPOT[0], HOT_SPOT[1], len(data), 6 + 16)
    out += data
    with open(path, 'wb') as f:
        f.write(out)


# ---- the tool-bar images: 16x15 each, one per button of tool bar 128, in its order ----

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARK_BLUE, GREY, LIGHT, DARK_GREY, BLUE, YELLOW, WHITE, RED = 0, 4, 8, 7, 8, 12, 11, 15, 9


def glyph(index, x, y):
    """Palette index of image `index` at (x, y); LIGHT is the ground."""
    def box(x0, y0, x1, y1):
        return x0 <= x <= x1 and y0 <= y <= y1

    def edge(x0, y0, x1, y1):
        return box(x0, y0, x1, y1) and (x in (x0, x1) or y in (y0, y1))

    if index == 0:  # new: a blank sheet
        if edge(3, 1, 12, 13):
            return BLACK
        return WHITE if box(3, 1, 12, 13) else LIGHT
    if index == 1:  # open: a folder
        if edge(1, 4, 14, 12):
            return BLACK
        if box(1, 2, 6, 4):
            return BLACK if y == 2 or x in (1, 6) else YELLOW
        return YELLOW if box(1, 4, 14, 12) else LIGHT
    if index == 2:  # save: a disk
        if edge(2, 1, 13, 13):
            return BLACK
        if box(4, 2, 11, 6):
            return WHITE
        if box(5, 9, 10, 12):
            return GREY
        return DARK_BLUE if box(2, 1, 13, 13) else LIGHT
    if index == 3:  # print: a printer with a sheet
        if box(4, 1, 11, 5):
            return BLACK if x in (4, 11) or y == 1 else WHITE
        if edge(1, 5, 14, 11):
            return BLACK
        return GREY if box(1, 5, 14, 11) else LIGHT
    if index == 4:  # cut: two blades
        if abs((x - 3) - (y - 1)) <= 0 and y <= 9 or abs((12 - x) - (y - 1)) <= 0 and y <= 9:
            return BLACK
        if (x - 4) ** 2 + (y - 11) ** 2 <= 5 or (x - 11) ** 2 + (y - 11) ** 2 <= 5:
            return BLUE
        return LIGHT
    if index == 5:  # copy: two sheets
        if edge(1, 1, 8, 9) or edge(6, 5, 13, 13):
            return BLACK
        return WHITE if box(1, 1, 8, 9) or box(6, 5, 13, 13) else LIGHT
    if index == 6:  # paste: a board with a sheet
        if edge(6, 5, 14, 13):
            return BLACK
        if box(6, 5, 14, 13):
            return WHITE
        if edge(1, 2, 10, 12):
            return BLACK
        return YELLOW if box(1, 2, 10, 12) else LIGHT
    if index == 7:  # undo: a curved arrow to the left
        if (x - 8) ** 2 + (y - 8) ** 2 in range(16, 26) and y <= 8:
            return DARK_BLUE
        if x <= 4 and abs(y - 8) <= 4 - x:
            return DARK_BLUE
        return LIGHT
    if index == 8:  # redo: the same arrow to the right
        return glyph(7, 15 - x, y)
    return RED if (x + y) % 2 else LIGHT


TOOLBAR_IMAGES = 9


def write_toolbar(path):
    width, height = 16 * TOOLBAR_IMAGES, 15
    stride = ((width * 4 + 31) // 32) * 4
    pixels = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            v = glyph(x // 16, x % 16, y)
            row[x // 2] |= v << (4 if x % 2 == 0 else 0)
        pixels += row
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in VGA)
    info = bmp_info_header(width, height, 4, len(pixels), 16)
    offset = 14 + len(info) + len(palette)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(file_header + info + palette + bytes(pixels))


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make-assets.py OUTPUT_FOLDER')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_icon(os.path.join(out, 'fennlight.ico'))
    write_cursor(os.path.join(out, 'hand.cur'))
    write_toolbar(os.path.join(out, 'toolbar.bmp'))


if __name__ == '__main__':
    main()
