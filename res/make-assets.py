#!/usr/bin/env python3
"""Draws the editor's own icons, cursors and bitmaps into the folder given as the only argument.

Every picture is made here from a few shapes, so the resources hold nothing from elsewhere and
the same files come out on every run. Output:
  fennlight.ico  icon 128: 32x32 and 16x16, 32 bits with alpha, for the frame and the taskbar
  hand.cur       cursor 135: the hand over clickable parts of the custom controls (hot spot on
                 the fingertip)
  toolbar.bmp    bitmap 128: the 16x15 images of tool bar 128, 16 colours, light grey ground
                 (the button face once the system colours are mapped in)
  dlgpattern.bmp bitmap 283: the dialog background pattern, 304x52, 24 bits, a light grey linen
  thumb.ico      icon 286: the slider thumb, 16x16, 32 bits with alpha
  skin/          the skin folder the editor reads beside its program (SKIN_FILES lists it): the
                 button strip and the splash as uncompressed 24-bit BMPs for the program's own
                 reader, the gauge, tiles, tip icons and image-button faces as 32-bit PNGs
  skin-contact-sheet.png  every skin picture on the dialog pattern, for a person to look over

One palette for all of them: light greys, one calm blue-green accent, and the pale green of the
tip popup and the tip pane beside them.
"""
import math
import os
import random
import struct
import sys
import zlib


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


def icon_image(n, pixel):
    """One n x n image of an icon file, 32 bits with alpha; pixel(x, y) gives RGBA."""
    pixels = bytearray()
    for y in reversed(range(n)):
        for x in range(n):
            r, g, b, a = pixel(x, y)
            pixels += bytes((b, g, r, a))
    mask = and_mask(n, n, lambda x, y: pixel(x, y)[3] > 0)
    header = bmp_info_header(n, 2 * n, 32, len(pixels) + len(mask))
    return header + bytes(pixels) + mask


def write_icon(path):
    write_icon_file(path, [(n, icon_image(n, lambda x, y: icon_pixel(x, y, n))) for n in (32, 16)])


def write_icon_file(path, images):
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in images:
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


# ---- the selection bar's icons: 16x16, a dashed selection frame and what the button does ----

SELBAR_ICONS = (
    # (file, resource id, what the button does)
    ('selnone.ico', 196, 'none'),
    ('seldelete.ico', 270, 'delete'),
    ('seldelinv.ico', 271, 'deleteinv'),
    ('selfill.ico', 272, 'fill'),
    ('selinpaint.ico', 273, 'inpaint'),
    ('selstroke.ico', 279, 'stroke'),
)


def selbar_pixel(kind, x, y):
    """RGBA of one selection-bar icon at (x, y)."""
    clear = (0, 0, 0, 0)
    dark = (40, 70, 60, 255)
    accent = (64, 140, 230, 255)
    red = (210, 60, 50, 255)
    on_frame = (x in (2, 13) and 2 <= y <= 13) or (y in (2, 13) and 2 <= x <= 13)
    dash = (x + y) // 2 % 2 == 0
    inside = 3 <= x <= 12 and 3 <= y <= 12
    if kind == 'stroke':
        if on_frame:
            return accent
        if x in (1, 14) and 1 <= y <= 14 or y in (1, 14) and 1 <= x <= 14:
            return accent
        return clear
    if on_frame:
        return dark if dash else (255, 255, 255, 255)
    if kind == 'none':
        return red if inside and (x == y or x + y == 15) and 5 <= x <= 10 else clear
    if kind == 'delete':
        if inside and (abs(x - y) <= 0 or abs(x + y - 15) <= 0):
            return red
        return (200, 200, 200, 255) if inside else clear
    if kind == 'deleteinv':
        if inside:
            return (200, 200, 200, 255) if 5 <= x <= 10 and 5 <= y <= 10 else clear
        return red if (x in (0, 15) or y in (0, 15)) else clear
    if kind == 'fill':
        return accent if inside else clear
    if kind == 'inpaint':
        # a plaster laid across the frame
        d = abs(x - (15 - y))
        if d <= 2 and 2 <= x <= 13:
            return (240, 200, 150, 255) if d < 2 else (150, 110, 70, 255)
        return clear
    return clear


def write_selbar_icons(out):
    for name, _, kind in SELBAR_ICONS:
        write_icon_file(os.path.join(out, name), [(16, icon_image(16, lambda x, y, k=kind: selbar_pixel(k, x, y)))])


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


# ---- a small rasteriser for the skin: every shape is a signed distance in pixels from its edge
# (negative inside), so that one evaluation per pixel gives a smooth edge ----

def clamp01(v):
    return 0.0 if v < 0 else (1.0 if v > 1 else v)


class Picture:
    """RGBA with straight alpha, channels as floats 0..255, rows top-down."""

    def __init__(self, w, h, colour=(0, 0, 0, 0)):
        self.w, self.h = w, h
        c = tuple(colour) + ((255,) if len(colour) == 3 else ())
        self.px = [list(c) for _ in range(w * h)]

    def blend(self, i, r, g, b, a):
        """Lays (r, g, b) with alpha a (0..1) over pixel i."""
        if a <= 0:
            return
        p = self.px[i]
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        for k, v in enumerate((r, g, b)):
            p[k] = (v * a + p[k] * da * (1 - a)) / oa
        p[3] = oa * 255.0

    def paint(self, shape, colour, box=None, soft=1.0, alpha=1.0):
        """Fills a shape; colour is (r, g, b[, a]) or a function of the pixel centre giving one."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                cover = clamp01(0.5 - shape(cx, cy) / soft)
                if cover <= 0:
                    continue
                c = colour(cx, cy) if callable(colour) else colour
                a = cover * alpha * (c[3] / 255.0 if len(c) > 3 else 1.0)
                self.blend(y * self.w + x, c[0], c[1], c[2], a)

    def draw(self, other, ox, oy):
        """Lays another picture over this one with its top-left corner at (ox, oy)."""
        for y in range(other.h):
            for x in range(other.w):
                tx, ty = ox + x, oy + y
                if 0 <= tx < self.w and 0 <= ty < self.h:
                    r, g, b, a = other.px[y * other.w + x]
                    self.blend(ty * self.w + tx, r, g, b, a / 255.0)

    def byte(self, i, k):
        return max(0, min(255, int(round(self.px[i][k]))))

    def rgba_rows(self):
        return [bytes(self.byte(y * self.w + x, k) for x in range(self.w) for k in range(4)) for y in range(self.h)]


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # not an exact distance, but close enough near the edge for an outline of small pictures
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)


def rrect(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def segment(ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w / 2
    return f


def arc(cx, cy, r, a0, a1, w):
    """Stroke along a circle from angle a0 to a1 in degrees, clockwise on screen (y down)."""
    span = (a1 - a0) % 360 or 360
    ends = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in (a0, a1)]

    def f(x, y):
        ang = math.degrees(math.atan2(y - cy, x - cx))
        if (ang - a0) % 360 <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w / 2
    return f


def polygon(points):
    n = len(points)

    def f(x, y):
        d = float('inf')
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ((ex * ex + ey * ey) or 1e-9)))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -d if inside else d
    return f


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def ring(shape, w):
    return lambda x, y: abs(shape(x, y)) - w / 2


def grow(shape, d):
    return lambda x, y: shape(x, y) - d


def above(y0):
    """Everything above the line y = y0 (y grows downwards)."""
    return lambda x, y: y - y0


def mix(c0, c1, t):
    t = clamp01(t)
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vertical(y0, c0, y1, c1):
    return lambda x, y: mix(c0, c1, (y - y0) / ((y1 - y0) or 1))


class PeriodicNoise:
    """Value noise that repeats every `period` pixels both ways, so that a tile has no seam."""

    def __init__(self, seed, cells_x, cells_y, w, h):
        rnd = random.Random(seed)
        self.cx, self.cy = cells_x, cells_y
        self.sx, self.sy = w / cells_x, h / cells_y
        self.v = [[rnd.random() * 2 - 1 for _ in range(cells_x)] for _ in range(cells_y)]

    def __call__(self, x, y):
        fx, fy = x / self.sx, y / self.sy
        ix, iy = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)

        def v(i, j):
            return self.v[j % self.cy][i % self.cx]
        top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx
        bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx
        return top + (bottom - top) * ty


# ---- the palette: light greys with one calm blue-green accent, beside the pale green tip popup ----

ACCENT = (44, 136, 124)
ACCENT_DARK = (28, 90, 84)
ACCENT_LIGHT = (176, 220, 212)
ACCENT_PALE = (228, 243, 240)
INK = (52, 60, 62)
LINE = (150, 160, 160)
PAPER = (252, 253, 253)
BACKDROP_BLUE = (72, 126, 196)
WARM = (230, 178, 86)
WARM_DARK = (160, 112, 40)
CONTOUR = (222, 122, 64)
SNOW = (255, 255, 255)


# ---- writers ----

def write_png(path, pic):
    """8-bit RGBA, no filtering, no colour-space chunk: the values are plain sRGB bytes."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b''.join(b'\x00' + row for row in pic.rgba_rows())
    ihdr = struct.pack('>IIBBBBB', pic.w, pic.h, 8, 6, 0, 0, 0)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(data)


def write_bmp24(path, pic):
    """Uncompressed bottom-up 24-bit file with the 40-byte header right after the file header,
    the one layout the program's own BMP reader takes."""
    stride = (pic.w * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(pic.h)):
        row = bytearray(stride)
        for x in range(pic.w):
            i = y * pic.w + x
            row[3 * x:3 * x + 3] = bytes((pic.byte(i, 2), pic.byte(i, 1), pic.byte(i, 0)))
        pixels += row
    info = bmp_info_header(pic.w, pic.h, 24, len(pixels))
    offset = 14 + len(info)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(file_header + info + bytes(pixels))


# ---- bitmap 283: the dialog background pattern, tiled by the pattern brush ----

def dialog_pattern():
    w, h = 304, 52
    pic = Picture(w, h, (0, 0, 0))
    coarse = PeriodicNoise(283, 19, 4, w, h)
    fine = PeriodicNoise(2830, 76, 13, w, h)
    for y in range(h):
        for x in range(w):
            # a faint linen: soft cloudiness, a finer grain and every other row a shade lower
            v = 221 + 4.0 * coarse(x, y) + 2.5 * fine(x, y) - (1.5 if y % 2 else 0)
            v = max(212, min(230, v))
            pic.px[y * w + x] = [v - 1, v, v, 255]
    return pic


# ---- icon 286: the slider thumb, a small pointer over the 7-pixel channel ----

def slider_thumb():
    pic = Picture(16, 16)
    body = grow(polygon([(3.5, 2), (12.5, 2), (12.5, 9), (8, 13.2), (3.5, 9)]), 1.2)
    pic.paint(body, ACCENT_DARK)
    pic.paint(grow(body, -1.1), vertical(1, SNOW, 12, ACCENT_LIGHT))
    # two grip lines, on pixel centres so that they stay sharp
    pic.paint(segment(6.5, 4.5, 6.5, 9, 1.0), ACCENT)
    pic.paint(segment(9.5, 4.5, 9.5, 9, 1.0), ACCENT)
    return pic


# ---- the skin folder ----

def button_strip():
    """Three rows of 22 pixels, stretched over a button less its 1-pixel border: disabled on
    top, the mouse over it in the middle (also the menus' selection bar), normal at the bottom."""
    w, row = 48, 22
    pic = Picture(w, 3 * row, (0, 0, 0))
    rows = [((238, 238, 238), (224, 224, 224), (244, 244, 244)),
            ((240, 250, 248), (192, 224, 218), (252, 255, 254)),
            ((252, 252, 252), (214, 217, 217), (255, 255, 255))]
    for k, (top, bottom, light) in enumerate(rows):
        y0 = k * row
        pic.paint(rrect(0, y0, w, y0 + row), vertical(y0, top, y0 + row, bottom), (0, y0, w, y0 + row))
        pic.paint(rrect(0, y0, w, y0 + 1), light, (0, y0, w, y0 + 1))
    return pic


def splash():
    w, h = 400, 250
    pic = Picture(w, h, (0, 0, 0))
    pic.paint(rrect(0, 0, w, h), vertical(0, (248, 249, 249), h, (220, 225, 225)))
    # a wide soft leaf behind everything, the frame icon's shape grown large
    leaf = intersect(circle(130, 210, 190), circle(270, 40, 190))
    pic.paint(leaf, ACCENT_PALE, soft=6.0, alpha=0.9)
    # the frame icon: a dark rounded tile with a light leaf and a blue dot
    tile = rrect(36, 62, 116, 142, 14)
    pic.paint(grow(tile, 2), (0, 0, 0, 40), (30, 56, 124, 150), soft=3.0)
    pic.paint(tile, vertical(62, (48, 84, 72), 142, (34, 62, 54)), (34, 60, 118, 144))
    pic.paint(intersect(circle(63.5, 114.5, 32.5), circle(88.5, 89.5, 32.5)), (236, 244, 228), (34, 60, 118, 144))
    pic.paint(circle(96, 122, 8), (64, 140, 230), (34, 60, 118, 144))
    # the name, drawn as strokes
    draw_word(pic, 'Fennlight', 140, 116, 5.3, 4.4, ACCENT_DARK)
    # an accent rule, and a band along the bottom
    pic.paint(rrect(140, 146, 368, 148, 1), ACCENT, (138, 144, 370, 150))
    pic.paint(rrect(0, 220, w, h), vertical(220, ACCENT, h, ACCENT_DARK), (0, 220, w, h))
    pic.paint(rrect(0, 220, w, 221), ACCENT_LIGHT, (0, 220, w, 221))
    frame = subtract(rrect(0, 0, w, h), rrect(1, 1, w - 1, h - 1))
    pic.paint(frame, (120, 132, 132))
    return pic


# Strokes of the letters, on a grid with the baseline at 0, x-height 5 and ascenders at 8 (y up):
# ('l', x0, y0, x1, y1) a line, ('a', cx, cy, r, from, to) an arc in degrees counter-clockwise,
# ('d', x, y) a dot. Then the advance.
GLYPHS = {
    'F': ([('l', 0, 0, 0, 8), ('l', 0, 8, 4.4, 8), ('l', 0, 4.4, 3.6, 4.4)], 5.6),
    'e': ([('l', 0.1, 2.5, 4.9, 2.5), ('a', 2.5, 2.5, 2.5, 0, 320)], 6.1),
    'n': ([('l', 0, 0, 0, 5), ('a', 2.2, 2.8, 2.2, 0, 180), ('l', 4.4, 2.8, 4.4, 0)], 5.9),
    'l': ([('l', 0, 0, 0, 8)], 1.8),
    'i': ([('l', 0, 0, 0, 5), ('d', 0, 7)], 1.8),
    'g': ([('a', 2.3, 2.5, 2.3, 0, 360), ('l', 4.6, 5, 4.6, -0.9), ('a', 2.3, -0.9, 2.3, 190, 360)], 6.1),
    'h': ([('l', 0, 0, 0, 8), ('a', 2.2, 2.8, 2.2, 0, 180), ('l', 4.4, 2.8, 4.4, 0)], 5.9),
    't': ([('l', 1.1, 7, 1.1, 1.1), ('a', 2.3, 1.1, 1.2, 180, 290), ('l', 0, 5, 3, 5)], 4.0),
}


def draw_word(pic, word, x, baseline, unit, stroke, colour):
    """Letters of GLYPHS, `unit` pixels per grid step, strokes `stroke` pixels wide."""
    shapes = []
    for ch in word:
        strokes, advance = GLYPHS[ch]
        for s in strokes:
            if s[0] == 'l':
                shapes.append(segment(x + s[1] * unit, baseline - s[2] * unit, x + s[3] * unit,
                                      baseline - s[4] * unit, stroke))
            elif s[0] == 'a':
                # counter-clockwise with y up is clockwise-negative on screen
                shapes.append(arc(x + s[1] * unit, baseline - s[2] * unit, s[3] * unit, -s[5], -s[4], stroke))
            else:
                shapes.append(circle(x + s[1] * unit, baseline - s[2] * unit, stroke * 0.62))
        x += advance * unit
    top, bottom = baseline - 8 * unit - stroke, baseline + 3 * unit + stroke
    pic.paint(union(*shapes), colour, (0, top, x + stroke, bottom))


def progress_gauge():
    """200 pixels wide like the gauge, stretched to the status bar's height; the columns past
    the percentage are greyed, and the percentage is written over it in black."""
    w, h = 200, 20
    pic = Picture(w, h)
    bar = rrect(0.5, 2.5, w - 0.5, h - 2.5, 5)
    pic.paint(bar, (70, 130, 122))
    pic.paint(grow(bar, -1), vertical(3, (196, 232, 226), h - 3, (112, 184, 172)))
    pic.paint(intersect(grow(bar, -1.5), above(h / 2 - 0.5)), (255, 255, 255, 70))
    return pic


def panel_tile():
    w = h = 64
    pic = Picture(w, h, (0, 0, 0))
    noise = PeriodicNoise(64, 8, 8, w, h)
    for y in range(h):
        for x in range(w):
            v = 222 + 3.0 * noise(x, y) - (1.0 if (x + y) % 4 == 0 else 0)
            pic.px[y * w + x] = [v - 2, v, v, 255]
    return pic


def caption_tile():
    """The side-panel captions are 20 pixels high; the tile repeats along them."""
    w, h = 8, 20
    pic = Picture(w, h, (0, 0, 0))
    pic.paint(rrect(0, 0, w, h), vertical(0, (246, 250, 249), h, (206, 220, 218)))
    pic.paint(rrect(0, 0, w, 1), (255, 255, 255))
    pic.paint(rrect(0, h - 1, w, h), (186, 202, 200))
    return pic


TIP_GROUND = (240, 252, 252)  # green no higher than blue: it keeps its colour when a slot is greyed


def tip_icons():
    """Six 24-pixel icons: the tips of slots 0, 1 and 2 (a tool's help, a result, a file just
    opened), then the three shown for an empty slot. A slot that is not current has its greenish
    pixels turned grey, so the filled icons are drawn in the accent and the empty ones in grey."""
    pic = Picture(144, 24, TIP_GROUND)
    for i in range(3):
        cx = 24 * i + 12
        box = (24 * i, 0, 24 * i + 24, 24)
        pic.paint(circle(cx, 12, 10), vertical(2, (64, 164, 148), 22, ACCENT_DARK), box)
        if i == 0:  # a question mark
            pic.paint(union(arc(cx, 9.2, 3.4, 180, 60, 2.4), segment(cx + 1.7, 12.1, cx, 13.6, 2.4)), SNOW, box)
            pic.paint(circle(cx, 17.4, 1.5), SNOW, box)
        elif i == 1:  # a tick
            pic.paint(union(segment(cx - 5, 12.5, cx - 1.5, 16, 2.6), segment(cx - 1.5, 16, cx + 5, 8, 2.6)), SNOW, box)
        else:  # an i
            pic.paint(circle(cx, 7.2, 1.6), SNOW, box)
            pic.paint(segment(cx, 10.8, cx, 17.2, 2.6), SNOW, box)
        fx = cx + 72
        fbox = (fx - 12, 0, fx + 12, 24)
        pic.paint(circle(fx, 12, 10), (246, 248, 248), fbox)
        pic.paint(ring(circle(fx, 12, 9.3), 1.3), (176, 184, 184), fbox)
        pic.paint(circle(fx, 12, 1.6), (196, 202, 202), fbox)
    return pic


# ---- the image-button faces: a light rounded plate with a picture, so that every face has
# transparent corners and reads on any button background ----

def plate(w, h):
    pic = Picture(w, h)
    r = 3 if min(w, h) < 20 else max(4, min(w, h) // 7)
    outer = rrect(0.5, 0.5, w - 0.5, h - 0.5, r)
    pic.paint(outer, (146, 160, 160))
    pic.paint(grow(outer, -1), vertical(0, PAPER, h, (220, 230, 228)))
    return pic


def figure(pic, cx, top, height, colour, clip=None):
    """A person's head and shoulders, the subject of every cut-out."""
    head = circle(cx, top + height * 0.22, height * 0.2)
    body = intersect(ellipse(cx, top + height * 0.98, height * 0.4, height * 0.48), above(top + height))
    shape = union(head, body)
    pic.paint(intersect(shape, clip) if clip else shape, colour)


def landscape(pic, x0, y0, x1, y1, r=2.0, sun=True):
    card = rrect(x0, y0, x1, y1, r)
    pic.paint(card, LINE)
    inner = grow(card, -1)
    pic.paint(inner, vertical(y0, (222, 238, 246), y1, (244, 250, 250)))
    if sun:
        pic.paint(intersect(circle(x1 - (x1 - x0) * 0.27, y0 + (y1 - y0) * 0.3, (y1 - y0) * 0.12), inner), WARM)
    hill = circle(x0 + (x1 - x0) * 0.3, y1 + (y1 - y0) * 0.55, (y1 - y0) * 0.95)
    pic.paint(intersect(hill, inner), ACCENT)
    hill2 = circle(x1, y1 + (y1 - y0) * 0.6, (y1 - y0) * 0.85)
    pic.paint(intersect(hill2, inner), (88, 168, 150))


def face_bluesel():
    pic = plate(48, 48)
    back = rrect(9, 9, 39, 39, 3)
    pic.paint(back, vertical(9, (104, 152, 212), 39, (60, 108, 180)))
    figure(pic, 24, 14, 25, (248, 248, 248), back)
    return pic


def face_inoutsel():
    pic = plate(48, 48)
    inner_card = rrect(9, 9, 39, 39, 3)
    pic.paint(inner_card, (236, 240, 240))
    figure(pic, 24, 12, 27, (128, 138, 140), inner_card)
    pic.paint(ring(rrect(11, 10.5, 37, 39, 10), 2.0), ACCENT)
    pic.paint(ring(rrect(19, 20, 29, 36, 4), 1.6), CONTOUR)
    return pic


def face_difsel():
    pic = plate(48, 48)
    landscape(pic, 6, 6, 30, 30)
    landscape(pic, 18, 18, 42, 42)
    figure(pic, 30, 24, 18, INK, rrect(19, 19, 41, 41, 1))
    return pic


def face_batchblue():
    pic = plate(48, 48)
    for k, (x0, y0) in enumerate([(16, 6), (12, 11), (8, 16)]):
        card = rrect(x0, y0, x0 + 24, y0 + 26, 3)
        pic.paint(card, SNOW)
        pic.paint(grow(card, -1.2), vertical(y0, (104, 152, 212), y0 + 26, (60, 108, 180)))
        if k == 2:
            figure(pic, x0 + 12, y0 + 6, 20, (248, 248, 248), grow(card, -1.2))
    return pic


def face_chbk():
    pic = plate(40, 40)
    landscape(pic, 5, 6, 35, 30)
    figure(pic, 16, 12, 18, INK, rrect(6, 7, 34, 29, 1))
    pic.paint(circle(29, 29, 7.5), ACCENT_DARK)
    pic.paint(arc(29, 29, 4, 200, 110, 1.7), SNOW)
    pic.paint(polygon([(23.2, 27.6), (27.4, 27.6), (25.3, 31.2)]), SNOW)
    return pic


def face_blur():
    pic = plate(40, 40)
    pic.paint(circle(13, 14, 7), ACCENT_LIGHT, soft=5.0)
    pic.paint(circle(28, 12, 6), (196, 206, 236), soft=5.0)
    pic.paint(circle(27, 28, 6), (240, 214, 160), soft=5.0)
    figure(pic, 19, 13, 22, ACCENT_DARK, above(36))
    return pic


def face_delbk():
    pic = plate(40, 40)
    card = rrect(6, 6, 34, 34, 2)
    pic.paint(card, lambda x, y: (255, 255, 255) if (int(x - 6) // 4 + int(y - 6) // 4) % 2 else (204, 210, 210))
    pic.paint(ring(card, 1.0), LINE)
    figure(pic, 20, 11, 23, ACCENT_DARK, card)
    return pic


def face_dupsel():
    pic = plate(40, 40)
    for x0, y0 in [(6, 5), (14, 12)]:
        sheet = rrect(x0, y0, x0 + 20, y0 + 23, 2)
        pic.paint(sheet, LINE)
        pic.paint(grow(sheet, -1), SNOW)
    figure(pic, 24, 16, 18, ACCENT, rrect(15, 13, 33, 34, 1))
    figure(pic, 16, 9, 18, (196, 206, 206), rrect(7, 6, 14, 27, 1))
    return pic


def face_mask():
    pic = plate(40, 40)
    card = rrect(7, 7, 33, 33, 2)
    pic.paint(card, (34, 38, 40))
    figure(pic, 20, 11, 22, SNOW, grow(card, -1))
    return pic


def face_sepbk():
    pic = plate(40, 40)
    low = polygon([(5, 27), (22, 21), (35, 27), (18, 33)])
    pic.paint(grow(low, 0.6), LINE)
    pic.paint(low, (214, 222, 222))
    high = polygon([(5, 15), (22, 9), (35, 15), (18, 21)])
    pic.paint(grow(high, 0.6), ACCENT_DARK)
    pic.paint(high, ACCENT_LIGHT)
    pic.paint(ellipse(20, 14.5, 5, 2.6), ACCENT_DARK)
    pic.paint(segment(31, 21, 31, 26, 1.4), ACCENT_DARK)
    pic.paint(polygon([(29, 21.5), (33, 21.5), (31, 18.5)]), ACCENT_DARK)
    return pic


def face_open():
    pic = plate(24, 24)
    back = union(rrect(4, 6, 11, 10, 1), rrect(4, 8, 20, 18, 1.2))
    pic.paint(back, WARM_DARK)
    pic.paint(grow(back, -1), (244, 206, 122))
    front = polygon([(6.5, 11), (21.5, 11), (19, 18), (4, 18)])
    pic.paint(grow(front, 0.6), WARM_DARK)
    pic.paint(front, vertical(11, (252, 222, 146), 18, WARM))
    return pic


def face_save():
    pic = plate(24, 24)
    disk = rrect(4.5, 4.5, 19.5, 19.5, 1.6)
    pic.paint(disk, ACCENT_DARK)
    pic.paint(grow(disk, -1), ACCENT)
    pic.paint(rrect(7.5, 5.5, 16.5, 10.5, 0.6), SNOW)
    pic.paint(rrect(8.5, 13.5, 15.5, 19.5, 0.6), ACCENT_LIGHT)
    pic.paint(rrect(12.6, 14.8, 14.2, 18.2), ACCENT_DARK)
    return pic


def face_help():
    pic = plate(24, 24)
    pic.paint(circle(12, 12, 8), vertical(4, (64, 164, 148), 20, ACCENT_DARK))
    pic.paint(union(arc(12, 9.6, 2.7, 180, 60, 2.0), segment(13.35, 11.9, 12, 13.2, 2.0)), SNOW)
    pic.paint(circle(12, 16.6, 1.25), SNOW)
    return pic


def face_bkimage():
    pic = plate(40, 16)
    landscape(pic, 3, 2.5, 37, 13.5, 1.5)
    return pic


def face_bkmask():
    pic = plate(40, 16)
    card = rrect(3, 2.5, 37, 13.5, 1.5)
    pic.paint(card, (34, 38, 40))
    figure(pic, 20, 3.5, 10, SNOW, grow(card, -1))
    return pic


def lens_irises():
    """The lens blur's three iris shapes in one opaque 64 x 64 picture, one per colour byte:
    blue the octagon, green the hexagon, red the circle. The blur scales the chosen byte down to
    every kernel size, so the shapes fill the square and keep soft one-pixel edges."""
    c, r = 32.0, 31.0
    octagon = polygon([(c + r * math.cos(math.pi / 8 + k * math.pi / 4), c + r * math.sin(math.pi / 8 + k * math.pi / 4))
                       for k in range(8)])
    hexagon = polygon([(c + r * math.cos(k * math.pi / 3), c + r * math.sin(k * math.pi / 3)) for k in range(6)])
    disc = circle(c, c, r)
    pic = Picture(64, 64, (0, 0, 0, 255))
    for y in range(64):
        for x in range(64):
            p = pic.px[y * 64 + x]
            for k, shape in ((0, disc), (1, hexagon), (2, octagon)):
                p[k] = 255.0 * clamp01(0.5 - shape(x + 0.5, y + 0.5))
    return pic


# The skin folder: file name, how it is written, what draws it.
SKIN_FILES = [
    ('btnst.bmp', 'bmp', button_strip),
    ('start.lgb', 'bmp', splash),
    ('progress.png', 'png', progress_gauge),
    ('panelbk.png', 'png', panel_tile),
    ('bar.png', 'png', caption_tile),
    ('helptittle.png', 'png', tip_icons),
    ('chbk.png', 'png', face_chbk),
    ('blur.png', 'png', face_blur),
    ('delbk.png', 'png', face_delbk),
    ('dupsel.png', 'png', face_dupsel),
    ('mask.png', 'png', face_mask),
    ('sepbk.png', 'png', face_sepbk),
    ('bluesel.png', 'png', face_bluesel),
    ('inoutsel.png', 'png', face_inoutsel),
    ('difsel.png', 'png', face_difsel),
    ('batchblue.png', 'png', face_batchblue),
    ('open.png', 'png', face_open),
    ('save.png', 'png', face_save),
    ('help.png', 'png', face_help),
    ('bkimage.png', 'png', face_bkimage),
    ('bkmask.png', 'png', face_bkmask),
    ('lenblur.png', 'png', lens_irises),
]


def greyed_from(pic, column):
    """The gauge as the status bar composes it, grey from `column` on."""
    out = Picture(pic.w, pic.h)
    for i, p in enumerate(pic.px):
        out.px[i] = list(p)
        if i % pic.w >= column:
            g = (6 * p[1] + 3 * p[0] + p[2]) / 10
            out.px[i][:3] = [g, g, g]
    return out


def tiled(pic, w, h):
    out = Picture(w, h)
    for y in range(h):
        for x in range(w):
            out.px[y * w + x] = list(pic.px[(y % pic.h) * pic.w + x % pic.w])
    return out


def contact_sheet(pattern, thumb, drawn):
    """Every skin picture on the dialog pattern, for a person to look over: the strip's rows
    each stretched to a button, the gauge full and at half, the tiles repeated, the tip icons,
    the slider thumb over a channel, the faces, and the splash."""
    w = 24 + 400 + 24 + 240
    items = []
    strip = drawn['btnst.bmp']
    rows = strip.h // 3
    for k in range(3):
        button = Picture(96, 26)
        for y in range(26):
            sy = k * rows + y * rows // 26
            for x in range(96):
                button.px[y * 96 + x] = list(strip.px[sy * strip.w + x * strip.w // 96])
        items.append(button)
    items += [drawn['progress.png'], greyed_from(drawn['progress.png'], 100), tiled(drawn['bar.png'], 200, 20),
              tiled(drawn['panelbk.png'], 128, 64), drawn['helptittle.png']]
    slider = Picture(60, 24)
    slider.paint(rrect(4, 10, 56, 14), vertical(10, (192, 192, 192), 14, SNOW))
    slider.paint(ring(rrect(4, 10, 56, 14), 1), (0, 0, 0))
    slider.draw(thumb, 22, 4)
    items.append(slider)
    items += [drawn[name] for name, kind, _ in SKIN_FILES if kind == 'png' and name not in
              ('progress.png', 'panelbk.png', 'bar.png', 'helptittle.png')]
    # flow the small pictures into the right-hand column, the splash on the left
    placed, x, y, line = [], 24 + 400 + 24, 24, 0
    for item in items:
        if x + item.w > w - 12:
            x, y, line = 24 + 400 + 24, y + line + 12, 0
        placed.append((item, x, y))
        x += item.w + 12
        line = max(line, item.h)
    h = max(y + line + 24, 24 + 250 + 24)
    sheet = tiled(pattern, w, h)
    sheet.draw(drawn['start.lgb'], 24, 24)
    for item, ix, iy in placed:
        sheet.draw(item, ix, iy)
    return sheet


def write_skin(out):
    """The skin folder beside the program, the two skin resources, and the contact sheet."""
    skin = os.path.join(out, 'skin')
    os.makedirs(skin, exist_ok=True)
    drawn = {}
    for name, kind, draw in SKIN_FILES:
        pic = draw()
        drawn[name] = pic
        (write_bmp24 if kind == 'bmp' else write_png)(os.path.join(skin, name), pic)
    pattern = dialog_pattern()
    thumb = slider_thumb()
    write_bmp24(os.path.join(out, 'dlgpattern.bmp'), pattern)
    write_icon_file(os.path.join(out, 'thumb.ico'),
                    [(thumb.w, icon_image(thumb.w, lambda x, y: tuple(thumb.byte(y * thumb.w + x, k) for k in range(4))))])
    write_png(os.path.join(out, 'skin-contact-sheet.png'), contact_sheet(pattern, thumb, drawn))


# ---- icons 243, 244, 245, 291: the save-and-export dialog's buttons, 32x32 ----

def checker(pic, shape, cell=4):
    """The grey and white squares that stand for transparency, inside shape."""
    pic.paint(shape, lambda x, y: (255, 255, 255) if (int(x // cell) + int(y // cell)) % 2 else (204, 208, 208))


def icon_save_project():
    """Three stacked layer sheets, the top one with a picture: the whole document."""
    pic = Picture(32, 32)
    for i, shade in enumerate(((196, 214, 210), (150, 196, 188), None)):
        x0, y0 = 3 + 4 * (2 - i), 2 + 5 * i
        sheet = rrect(x0, y0, x0 + 22, y0 + 18, 2.5)
        if shade:
            pic.paint(sheet, ACCENT_DARK)
            pic.paint(grow(sheet, -1), shade)
        else:
            landscape(pic, x0, y0, x0 + 22, y0 + 18, 2.5)
            pic.paint(ring(sheet, 1.2), ACCENT_DARK)
    return pic


def icon_save_jpg():
    """A photograph: the flattened picture."""
    pic = Picture(32, 32)
    landscape(pic, 2, 5, 30, 27, 3.0)
    pic.paint(ring(rrect(2, 5, 30, 27, 3.0), 1.2), INK)
    return pic


def icon_save_png():
    """A cut-out figure on the transparency squares: one layer with its alpha."""
    pic = Picture(32, 32)
    sheet = rrect(2, 2, 30, 30, 3.0)
    pic.paint(sheet, LINE)
    checker(pic, grow(sheet, -1))
    figure(pic, 16, 7, 23, ACCENT, grow(sheet, -1))
    return pic


def icon_save_psd():
    """A layer sheet with its tab over the transparency squares: a document of one layer."""
    pic = Picture(32, 32)
    back = rrect(6, 2, 30, 26, 2.5)
    pic.paint(back, LINE)
    checker(pic, grow(back, -1))
    front = rrect(2, 8, 24, 30, 2.5)
    pic.paint(front, ACCENT_DARK)
    pic.paint(grow(front, -1), vertical(8, ACCENT_PALE, 30, ACCENT_LIGHT))
    figure(pic, 13, 12, 18, ACCENT, grow(front, -1))
    return pic


def write_save_icons(out):
    for name, draw in (('saveproject.ico', icon_save_project), ('savejpg.ico', icon_save_jpg),
                       ('savepng.ico', icon_save_png), ('savepsd.ico', icon_save_psd)):
        write_icon_rect(os.path.join(out, name), draw())


# ---- icons 139 and 144: the side-panel captions' open and closed marks, 16x16 ----
# Plain arrow heads in the accent's dark shade, which stands out on the light caption tile. The
# open pane's mark points up (a click folds the pane away); the closed pane's points down (a
# click lets it drop open). 139 is also the face of the workspace's hide button, so it carries
# nothing but the arrow.

def pane_arrow(up):
    pic = Picture(16, 16)
    tip, base = (4.5, 10.5) if up else (11.5, 5.5)
    pic.paint(grow(polygon([(3.0, base), (13.0, base), (8.0, tip)]), 0.6), ACCENT_DARK)
    return pic


def write_pane_icons(out):
    for name, up in (('paneexpanded.ico', True), ('panecollapsed.ico', False)):
        write_icon_rect(os.path.join(out, name), pane_arrow(up))

# ---- the tool box's buttons: entering cut-out mode (148), leaving it (281), building the matte
# from the two contours (159, 64x26) and the small choose buttons (160, 16x16) ----

def write_icon_rect(path, pic):
    """One image of any size up to 256 x 255, 32 bits with alpha, from a Picture."""
    w, h = pic.w, pic.h
    pixels = bytearray()
    for y in reversed(range(h)):
        for x in range(w):
            i = y * w + x
            pixels += bytes((pic.byte(i, 2), pic.byte(i, 1), pic.byte(i, 0), pic.byte(i, 3)))
    mask = and_mask(w, h, lambda x, y: pic.byte(y * w + x, 3) > 0)
    data = bmp_info_header(w, 2 * h, 32, len(pixels) + len(mask)) + bytes(pixels) + mask
    out = struct.pack('<HHH', 0, 1, 1)
    out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(data), 6 + 16)
    with open(path, 'wb') as f:
        f.write(out + data)


def dashed_ring(shape, w, period, phase=0.0):
    """A ring along shape, cut into dashes by the angle around the picture's middle."""
    def f(x, y):
        d = abs(shape(x, y)) - w / 2
        a = math.atan2(y - 16, x - 16) * 16 / math.pi * 2
        gap = ((a + phase) % period) - period / 2
        return max(d, gap * 1.2 if gap > 0 else d)
    return f


def icon_enter_cutout():
    """A subject on its photograph with the marching dashes of a selection hugging its outline."""
    pic = Picture(32, 32)
    card = rrect(2, 3, 30, 29, 3.0)
    pic.paint(card, LINE)
    pic.paint(grow(card, -1), vertical(3, (104, 152, 212), 29, (60, 108, 180)))
    figure(pic, 16, 7, 22, (248, 248, 248), grow(card, -1))
    outline = union(circle(16, 7 + 22 * 0.22, 22 * 0.2 + 1.6),
                    intersect(ellipse(16, 7 + 22 * 0.98, 22 * 0.4 + 1.6, 22 * 0.48 + 1.6), above(28)))
    pic.paint(intersect(ring(outline, 1.3), grow(card, -1)), INK)
    pic.paint(intersect(dashed_ring(outline, 1.3, 4.0), grow(card, -1)), WARM)
    # the spark of a tool that finds the edge by itself
    pic.paint(union(segment(25, 4, 25, 12, 1.4), segment(21, 8, 29, 8, 1.4)), SNOW)
    pic.paint(circle(25, 8, 1.4), WARM)
    return pic


def icon_leave_cutout():
    """The cut-out subject laid back on the stack of layers, with an arrow turning back."""
    pic = Picture(32, 32)
    for i, shade in enumerate(((196, 214, 210), None)):
        x0, y0 = 4 + 6 * (1 - i), 10 + 6 * i
        sheet = rrect(x0, y0, x0 + 20, y0 + 14, 2.5)
        pic.paint(sheet, ACCENT_DARK)
        if shade:
            pic.paint(grow(sheet, -1), shade)
        else:
            pic.paint(grow(sheet, -1), vertical(y0, ACCENT_PALE, y0 + 14, ACCENT_LIGHT))
            figure(pic, x0 + 10, y0 + 2, 12, ACCENT, grow(sheet, -1))
    # the arrow: an arc from the upper right back to the left, with its head
    pic.paint(arc(20, 11, 7.5, 200, 340, 2.4), CONTOUR)
    pic.paint(polygon([(8.0, 8.0), (15.5, 9.0), (10.5, 14.5)]), CONTOUR)
    return pic


def icon_build_selection():
    """Left: the outer and inner contours drawn round the subject; an arrow; right: the matte
    that the program works out between them, white subject on black."""
    pic = Picture(64, 26)
    left = rrect(1, 1, 25, 25, 3.0)
    pic.paint(left, LINE)
    pic.paint(grow(left, -1), (236, 240, 240))
    figure(pic, 13, 4, 21, (128, 138, 140), grow(left, -1))
    pic.paint(ring(rrect(3.5, 2.5, 22.5, 25, 7), 1.6), ACCENT)
    pic.paint(ring(rrect(10, 11, 16, 23, 3), 1.4), CONTOUR)
    pic.paint(segment(28, 13, 35, 13, 2.2), INK)
    pic.paint(polygon([(34, 8.5), (39.5, 13), (34, 17.5)]), INK)
    right = rrect(39, 1, 63, 25, 3.0)
    pic.paint(right, LINE)
    pic.paint(grow(right, -1), (20, 22, 24))
    figure(pic, 51, 4, 21, SNOW, grow(right, -1))
    return pic


def icon_small_button():
    """Three dots: the button opens a chooser."""
    pic = Picture(16, 16)
    for cx in (4.0, 8.0, 12.0):
        pic.paint(circle(cx, 10.5, 1.5), INK)
    return pic


def write_toolbox_icons(out):
    for name, draw in (('toolcutout.ico', icon_enter_cutout), ('toolcompose.ico', icon_leave_cutout),
                       ('toolbuildsel.ico', icon_build_selection), ('toolsmall.ico', icon_small_button)):
        write_icon_rect(os.path.join(out, name), draw())

# ---- the workspace's hide button while the panel is hidden (icon 140): a chevron pointing
# left, towards where the panel comes back ----

def panel_hidden_pixel(x, y):
    """RGBA of the 16x16 icon at (x, y): a two-pixel chevron in the middle column."""
    cy = 7.5
    # the chevron's point at x = 5.5, its arms reaching to x = 9.5
    d = abs(y - cy)
    arm_x = 5.5 + d
    if d <= 4.0 and abs(x - arm_x) <= 1.0:
        return (40, 70, 60, 255)
    return (0, 0, 0, 0)


def write_panel_icons(out):
    write_icon_file(os.path.join(out, 'panelshow.ico'), [(16, icon_image(16, panel_hidden_pixel))])

# ---- the single-colour pane's level markers (icons 294 and 295), 14x16: a triangle pointing up
# at the level it stands for, black for the low level and white for the high one, outlined so
# that both read on the pane's light pattern ----

def level_marker(fill):
    pic = Picture(14, 16)
    pic.paint(grow(polygon([(7.0, 1.0), (13.0, 12.0), (1.0, 12.0)]), 0.8), (40, 40, 40))
    pic.paint(grow(polygon([(7.0, 3.2), (11.4, 11.2), (2.6, 11.2)]), 0.0), fill)
    return pic


def write_level_markers(out):
    for name, fill in (('levellow.ico', (0, 0, 0)), ('levelhigh.ico', (255, 255, 255))):
        write_icon_rect(os.path.join(out, name), level_marker(fill))


# ---- the background picker: icon 179, an eyedropper over a swatch of the backdrop's colour;
# cursors 183 (pick) and 185 (a click puts the picture back: the same with a curved back-arrow) ----

def dropper_shapes(s):
    """The eyedropper drawn on a 32-unit square scaled by s, its tip at the bottom left:
    (glass tube with its tip, collar, rubber bulb) as shapes."""
    def seg(ax, ay, bx, by, w):
        return segment(ax * s, ay * s, bx * s, by * s, w * s)
    tube = union(seg(2.5, 29.5, 7, 25, 3.0), seg(6, 26, 19, 13, 6.0))
    collar = seg(16, 10, 22, 16, 3.2)
    bulb = circle(24 * s, 8 * s, 5.2 * s)
    return tube, collar, bulb


def icon_bk_picker(n):
    s = n / 32.0
    pic = Picture(n, n)
    swatch = rrect(1 * s, 1 * s, 22 * s, 22 * s, 2.5 * s)
    pic.paint(swatch, INK)
    pic.paint(grow(swatch, -1.0), vertical(1 * s, (96, 150, 224), 22 * s, (40, 88, 176)))
    tube, collar, bulb = dropper_shapes(s)
    body = union(tube, collar, bulb)
    # a light halo keeps the dropper apart from the swatch
    pic.paint(grow(body, 1.0), SNOW)
    pic.paint(tube, INK)
    pic.paint(grow(tube, -1.0), (214, 232, 238))
    # the picked colour inside the glass, near the tip
    pic.paint(intersect(grow(tube, -1.2), lambda x, y: x + y - 22 * s), BACKDROP_BLUE)
    pic.paint(collar, (120, 130, 132))
    pic.paint(bulb, ACCENT_DARK)
    pic.paint(circle(22.6 * s, 6.6 * s, 1.5 * s), ACCENT_LIGHT)
    return pic


def picture_icon_image(pic):
    n = pic.w
    return icon_image(n, lambda x, y: tuple(pic.byte(y * n + x, k) for k in range(4)))


PICK_HOT_SPOT = (2, 29)  # the dropper's tip


def pick_cursor_cell(x, y, restore):
    """'#' black, 'w' white, None transparent, for the pick cursor (restore: with the arrow)."""
    cx, cy = x + 0.5, y + 0.5
    if restore:
        # a curved arrow over the top, from right to left, its head pointing down at the left
        arrow = union(arc(9, 9, 4.5, 180, 360, 1.6),
                      polygon([(1.6, 8.2), (7.4, 8.2), (4.5, 12.8)]))
        d = arrow(cx, cy)
        if d <= 0.3:
            return '#'
        if d <= 1.4:
            return 'w'
    tube, collar, bulb = dropper_shapes(1.0)
    if min(bulb(cx, cy), collar(cx, cy)) <= 0.5:
        return '#'
    d = tube(cx, cy)
    if d <= -1.0:
        return 'w'
    if d <= 0.5:
        return '#'
    return None


def write_mono_cursor(path, cell, hot_spot):
    """A 32x32 two-colour cursor; cell(x, y) gives '#' black, 'w' white or None."""
    n = 32
    colour = bytearray()
    for y in reversed(range(n)):
        row = bytearray(4)
        for x in range(n):
            if cell(x, y) == 'w':
                row[x // 8] |= 0x80 >> (x % 8)
        colour += row
    mask = and_mask(n, n, lambda x, y: cell(x, y) is not None)
    palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    data = bmp_info_header(n, 2 * n, 1, len(colour) + len(mask), 2) + palette + bytes(colour) + mask
    out = struct.pack('<HHH', 0, 2, 1)
    out += struct.pack('<BBBBHHII', n, n, 2, 0, hot_spot[0], hot_spot[1], len(data), 6 + 16)
    with open(path, 'wb') as f:
        f.write(out + data)


def write_picker_assets(out):
    write_icon_file(os.path.join(out, 'bkpicker.ico'),
                    [(n, picture_icon_image(icon_bk_picker(n))) for n in (32, 16)])
    write_mono_cursor(os.path.join(out, 'pickbk.cur'), lambda x, y: pick_cursor_cell(x, y, False), PICK_HOT_SPOT)
    write_mono_cursor(os.path.join(out, 'restorebk.cur'), lambda x, y: pick_cursor_cell(x, y, True), PICK_HOT_SPOT)


# ---- icons 247 and 248: the after-open wizard's answers, 32x32 ----
# A background is a photograph still waiting for its subject; a subject is a figure to be cut
# out of its backdrop, shown on the transparency squares it will end up on.

def write_after_open_icons(out):
    write_icon_rect(os.path.join(out, 'afterbk.ico'), icon_save_jpg())
    write_icon_rect(os.path.join(out, 'afterfore.ico'), icon_save_png())

# ---- the layer pane: the eye (194), its buttons new (195), merge down (197), open (204) and
# save (280), the move-up arrow (207), all 16x16; and the history pane's strip of step icons
# (bitmap 206, eight 16x16 icons on the mask grey 0x7B7B7B) ----

def layer_sheet(pic, x0, y0, fill=(236, 240, 240)):
    sheet = rrect(x0, y0, x0 + 9, y0 + 9, 1.2)
    pic.paint(sheet, ACCENT_DARK)
    pic.paint(grow(sheet, -1), fill)


def icon_layer_eye():
    pic = Picture(16, 16)
    lid = intersect(ellipse(8, 8, 7, 4.2), ellipse(8, 8, 7, 4.2))
    pic.paint(lid, INK)
    pic.paint(grow(lid, -1), SNOW)
    pic.paint(circle(8, 8, 2.4), ACCENT_DARK)
    pic.paint(circle(8, 8, 1.0), INK)
    return pic


def icon_layer_new():
    pic = Picture(16, 16)
    layer_sheet(pic, 1, 5)
    pic.paint(union(segment(12, 1.5, 12, 8.5, 1.6), segment(8.5, 5, 15.5, 5, 1.6)), CONTOUR)
    return pic


def icon_layer_merge_down():
    pic = Picture(16, 16)
    layer_sheet(pic, 1, 6, ACCENT_LIGHT)
    layer_sheet(pic, 4, 1)
    pic.paint(segment(13, 6, 13, 11, 1.6), CONTOUR)
    pic.paint(polygon([(10.0, 10.5), (16.0, 10.5), (13.0, 14.5)]), CONTOUR)
    return pic


def icon_layer_open():
    pic = Picture(16, 16)
    pic.paint(rrect(1, 4, 15, 14, 1.0), WARM_DARK)
    pic.paint(rrect(2, 5, 14, 13, 0.5), WARM)
    pic.paint(rrect(1, 2.5, 7, 5, 0.8), WARM_DARK)
    pic.paint(polygon([(3.0, 8.0), (15.5, 8.0), (13.5, 14.0), (1.0, 14.0)]), (246, 212, 130))
    return pic


def icon_layer_save():
    pic = Picture(16, 16)
    disk = rrect(1.5, 1.5, 14.5, 14.5, 1.2)
    pic.paint(disk, ACCENT_DARK)
    pic.paint(rrect(4, 2.5, 12, 6.5, 0.4), SNOW)
    pic.paint(rrect(3.5, 9, 12.5, 14, 0.4), (236, 240, 240))
    return pic


def icon_layer_move_up():
    pic = Picture(16, 16)
    pic.paint(grow(polygon([(3.0, 10.5), (13.0, 10.5), (8.0, 4.5)]), 0.6), ACCENT_DARK)
    return pic


def history_strip():
    """Eight 16x16 icons side by side: a snapshot, pixels, attributes, a new layer, (unused),
    a mask, a removed mask, a deleted layer."""
    pic = Picture(16 * 8, 16, (0x7B, 0x7B, 0x7B))
    def at(i, shape):
        return lambda x, y: shape(x - 16 * i, y)
    # 0: a full snapshot, a camera
    pic.paint(at(0, rrect(1.5, 4.5, 14.5, 13.5, 1.5)), INK)
    pic.paint(at(0, circle(8, 9, 2.8)), SNOW)
    pic.paint(at(0, rrect(5, 2.5, 10, 5, 0.5)), INK)
    # 1: pixels, a brush stroke
    pic.paint(at(1, segment(3, 13, 12, 3, 2.4)), WARM_DARK)
    pic.paint(at(1, circle(3.5, 12.5, 2.2)), CONTOUR)
    # 2: attributes, a sheet with lines
    pic.paint(at(2, rrect(2.5, 2.5, 13.5, 13.5, 1.0)), SNOW)
    for yy in (5.5, 8.5, 11.5):
        pic.paint(at(2, segment(4.5, yy, 11.5, yy, 1.0)), INK)
    # 3: a new layer
    pic.paint(at(3, rrect(1.5, 5.5, 10.5, 14.5, 1.0)), ACCENT_LIGHT)
    pic.paint(at(3, union(segment(12, 1.5, 12, 8.5, 1.6), segment(8.5, 5, 15.5, 5, 1.6))), CONTOUR)
    # 5: a mask, a dashed frame
    for k in range(6):
        pic.paint(at(5, segment(2 + 2 * k, 2.5, 3 + 2 * k, 2.5, 1.0)), SNOW)
        pic.paint(at(5, segment(2 + 2 * k, 13.5, 3 + 2 * k, 13.5, 1.0)), SNOW)
        pic.paint(at(5, segment(2.5, 2 + 2 * k, 2.5, 3 + 2 * k, 1.0)), SNOW)
        pic.paint(at(5, segment(13.5, 2 + 2 * k, 13.5, 3 + 2 * k, 1.0)), SNOW)
    # 6: a mask removed
    pic.paint(at(6, union(segment(3, 3, 13, 13, 1.8), segment(13, 3, 3, 13, 1.8))), (210, 60, 50))
    # 7: a layer deleted
    pic.paint(at(7, rrect(1.5, 3.5, 12.5, 12.5, 1.0)), ACCENT_LIGHT)
    pic.paint(at(7, segment(4, 8, 15, 8, 2.0)), (210, 60, 50))
    return pic


def write_layer_pane_icons(out):
    for name, draw in (('layereye.ico', icon_layer_eye), ('layernew.ico', icon_layer_new),
                       ('layermerge.ico', icon_layer_merge_down), ('layeropen.ico', icon_layer_open),
                       ('layersave.ico', icon_layer_save), ('layerup.ico', icon_layer_move_up)):
        write_icon_rect(os.path.join(out, name), draw())
    write_bmp24(os.path.join(out, 'historyicons.bmp'), history_strip())


# ---- the selection tools: the rectangle (170), the ellipse (171) and the lasso (172) in the tool
# box, 16x16 and 32x32; the mode panel's buttons new (174), add (175) and subtract (176), 32x32;
# the cross cursors of adding (263) and subtracting (264), and the lasso's cursors (168, with
# 261 adding and 262 subtracting) ----

def marching(shape, s, period):
    """The selection's outline: a dark ring with light dashes along it, by position."""
    ring_ = ring(shape, 1.6 * s)
    dashes = intersect(ring(shape, 1.2 * s), lambda x, y: ((x + y) / s % period) - period / 2)
    return ring_, dashes


def selection_icon(n, shape_of):
    s = n / 32.0
    pic = Picture(n, n)
    shape = shape_of(s)
    pic.paint(grow(shape, -0.8 * s), (*ACCENT_PALE, 200))
    ring_, dashes = marching(shape, s, 6.0)
    pic.paint(ring_, INK)
    pic.paint(dashes, SNOW)
    return pic


def lasso_loop(s):
    return ellipse(17 * s, 12 * s, 12 * s, 8 * s)


def icon_lasso(n):
    s = n / 32.0
    pic = selection_icon(n, lasso_loop)
    # the rope's tail hanging from the loop to the hand's end
    pic.paint(union(segment(10 * s, 19 * s, 7 * s, 25 * s, 1.8 * s), segment(7 * s, 25 * s, 10 * s, 30 * s, 1.8 * s)),
              INK)
    pic.paint(circle(10 * s, 30 * s, 1.6 * s), ACCENT_DARK)
    return pic


def mode_icon(sign):
    """The mode panel's picture: a selected square, with a plus (add) or a minus (subtract)
    badge, or none (a new selection). Drawn within the middle 22 pixels: the panel's buttons
    are smaller than the icon, which they centre."""
    pic = selection_icon(32, lambda s: rrect(6, 6, 21 if sign else 26, 21 if sign else 26, 1.0))
    if sign:
        badge = circle(21, 21, 6)
        pic.paint(badge, ACCENT_DARK if sign == '+' else WARM_DARK)
        pic.paint(rrect(17.5, 20, 24.5, 22, 0.5), SNOW)
        if sign == '+':
            pic.paint(rrect(20, 17.5, 22, 24.5, 0.5), SNOW)
    return pic


CROSS_HOT_SPOT = (15, 15)
LASSO_HOT_SPOT = (4, 29)  # the end of the rope


def badge_cell(x, y, sign):
    """A small plus or minus at the lower right of a cursor, black on a white rim."""
    if sign is None:
        return None
    cx, cy = x + 0.5, y + 0.5
    bar = rrect(20, 24, 29, 27, 0)
    mark = union(bar, rrect(23, 21, 26, 30, 0)) if sign == '+' else bar
    d = mark(cx, cy)
    if d <= 0:
        return '#'
    if d <= 1.0:
        return 'w'
    return None


def cross_cursor_cell(x, y, sign):
    b = badge_cell(x, y, sign)
    if b:
        return b
    cx, cy = CROSS_HOT_SPOT
    arm = (x == cx and 4 <= abs(y - cy) <= 11) or (y == cy and 4 <= abs(x - cx) <= 11)
    if arm or (x == cx and y == cy):
        return '#'
    rim = (abs(x - cx) == 1 and 4 <= abs(y - cy) <= 12) or (abs(y - cy) == 1 and 4 <= abs(x - cx) <= 12) or \
          (x == cx and abs(y - cy) == 12) or (y == cy and abs(x - cx) == 12) or \
          (abs(x - cx) <= 1 and abs(y - cy) <= 1)
    return 'w' if rim else None


def lasso_cursor_cell(x, y, sign):
    b = badge_cell(x, y, sign)
    if b:
        return b
    cx, cy = x + 0.5, y + 0.5
    rope = union(ring(ellipse(15, 10, 11, 7), 1.0), segment(8.5, 15.5, 5, 22, 1.0), segment(5, 22, 4.5, 29.5, 1.0))
    d = rope(cx, cy)
    if d <= 0.2:
        return '#'
    if d <= 1.3:
        return 'w'
    return None


def write_selection_assets(out):
    for name, draw in (('rectsel.ico', lambda n: selection_icon(n, lambda s: rrect(4 * s, 6 * s, 28 * s, 26 * s, 0))),
                       ('roundsel.ico', lambda n: selection_icon(n, lambda s: ellipse(16 * s, 16 * s, 13 * s, 10 * s))),
                       ('freesel.ico', icon_lasso)):
        write_icon_file(os.path.join(out, name), [(n, picture_icon_image(draw(n))) for n in (32, 16)])
    for name, sign in (('selnew.ico', None), ('seladd.ico', '+'), ('selsub.ico', '-')):
        write_icon_rect(os.path.join(out, name), mode_icon(sign))
    for name, sign in (('crossadd.cur', '+'), ('crosssub.cur', '-')):
        write_mono_cursor(os.path.join(out, name), lambda x, y, sg=sign: cross_cursor_cell(x, y, sg), CROSS_HOT_SPOT)
    for name, sign in (('lasso.cur', None), ('lassoadd.cur', '+'), ('lassosub.cur', '-')):
        write_mono_cursor(os.path.join(out, name), lambda x, y, sg=sign: lasso_cursor_cell(x, y, sg), LASSO_HOT_SPOT)


# ---- the magic wand: its icon in the tool box (173), 16x16 and 32x32, and its cursors of a new
# selection (201), adding (202) and subtracting (203), the hot spot at the wand's tip ----

def icon_magic_wand(n):
    s = n / 32.0
    pic = Picture(n, n)
    pic.paint(segment(7 * s, 27 * s, 19 * s, 15 * s, 2.6 * s), INK)
    pic.paint(segment(17 * s, 17 * s, 20.5 * s, 13.5 * s, 2.6 * s), WARM)
    # the sparkle at the tip
    sparkle = union(segment(23 * s, 3 * s, 23 * s, 15 * s, 1.0 * s), segment(17 * s, 9 * s, 29 * s, 9 * s, 1.0 * s))
    pic.paint(union(sparkle, circle(23 * s, 9 * s, 2.2 * s)), ACCENT_DARK)
    pic.paint(circle(23 * s, 9 * s, 1.0 * s), SNOW)
    return pic


WAND_HOT_SPOT = (6, 6)


def wand_cursor_cell(x, y, sign):
    b = badge_cell(x, y, sign)
    if b:
        return b
    cx, cy = x + 0.5, y + 0.5
    hx, hy = WAND_HOT_SPOT[0] + 0.5, WAND_HOT_SPOT[1] + 0.5
    shape = union(segment(hx + 3, hy + 3, 18.5, 18.5, 1.2),
                  union(segment(hx, hy - 5, hx, hy + 5, 0.2), segment(hx - 5, hy, hx + 5, hy, 0.2)))
    d = shape(cx, cy)
    if d <= 0.2:
        return '#'
    if d <= 1.3:
        return 'w'
    return None


def write_magic_wand_assets(out):
    write_icon_file(os.path.join(out, 'magicsel.ico'), [(n, picture_icon_image(icon_magic_wand(n))) for n in (32, 16)])
    for name, sign in (('wand.cur', None), ('wandadd.cur', '+'), ('wandsub.cur', '-')):
        write_mono_cursor(os.path.join(out, name), lambda x, y, sg=sign: wand_cursor_cell(x, y, sg), WAND_HOT_SPOT)

# ---- the polygon tools: icons 153 (selection), 156 (outer contour), 157 (inner contour) and
# 158 (matte), 32x32 and 16x16, a polygon outline with its vertices; and their cursors, a cross
# hair with a polygon (167), with a plus (164) or a minus (165), and a closed ring over the first
# vertex (166) ----

POLYGON_POINTS = [(4, 25), (9, 5), (27, 9), (22, 18), (28, 27)]


def icon_polygon(n, kind):
    s = n / 32.0
    pts = [(x * s, y * s) for x, y in POLYGON_POINTS]
    pic = Picture(n, n)
    fill = {'sel': (230, 236, 238), 'outer': (196, 220, 246), 'inner': (214, 238, 206),
            'matte': (120, 120, 120)}[kind]
    pic.paint(polygon(pts), fill)
    if kind == 'inner':
        # the surely-subject mark: a smaller polygon inside
        inner = [(x * s, y * s) for x, y in [(10, 20), (12, 11), (21, 12), (18, 19)]]
        pic.paint(polygon(inner), (64, 150, 72))
    if kind == 'outer':
        pic.paint(ring(polygon(pts), 2.2 * s), (40, 88, 176))
    edge = union(*[segment(pts[i][0], pts[i][1], pts[i - 1][0], pts[i - 1][1], max(1.2, 1.6 * s))
                   for i in range(len(pts))])
    pic.paint(edge, INK)
    for x, y in pts:
        pic.paint(rrect(x - 1.8 * s, y - 1.8 * s, x + 1.8 * s, y + 1.8 * s), SNOW)
        pic.paint(ring(rrect(x - 1.8 * s, y - 1.8 * s, x + 1.8 * s, y + 1.8 * s), 0.9), INK)
    return pic


POLYGON_HOT_SPOT = (7, 7)


def polygon_cursor_cell(x, y, kind):
    """'#' black, 'w' white, None transparent: a cross hair at the hot spot with a sign."""
    hx, hy = POLYGON_HOT_SPOT
    cx, cy = x + 0.5, y + 0.5
    if kind == 'close':
        # a small ring where the first vertex is
        d = abs(math.hypot(cx - hx, cy - hy) - 4.0)
        if d <= 0.6:
            return '#'
        if d <= 1.6:
            return 'w'
    else:
        on_h = y == hy and abs(x - hx) <= 7 and x != hx
        on_v = x == hx and abs(y - hy) <= 7 and y != hy
        if on_h or on_v:
            return '#'
        if (abs(y - hy) == 1 and abs(x - hx) <= 7 and abs(x - hx) > 1) or \
           (abs(x - hx) == 1 and abs(y - hy) <= 7 and abs(y - hy) > 1):
            return 'w'
    # the polygon beside the cross hair
    pts = [(14, 26), (17, 15), (27, 17), (25, 28)]
    d = polygon(pts)(cx, cy)
    if abs(d) <= 0.6:
        return '#'
    if abs(d) <= 1.5:
        return 'w'
    sx, sy = 26, 9
    if kind in ('add', 'subtract'):
        bar_h = abs(cy - sy) <= 1.0 and abs(cx - sx) <= 4.0
        bar_v = kind == 'add' and abs(cx - sx) <= 1.0 and abs(cy - sy) <= 4.0
        if bar_h or bar_v:
            return '#'
        if abs(cy - sy) <= 2.0 and abs(cx - sx) <= 5.0 or kind == 'add' and abs(cx - sx) <= 2.0 and abs(cy - sy) <= 5.0:
            return 'w'
    return None


def write_polygon_assets(out):
    for name, kind in (('polygonsel.ico', 'sel'), ('polygonout.ico', 'outer'), ('polygonin.ico', 'inner'),
                       ('polygonmatte.ico', 'matte')):
        write_icon_file(os.path.join(out, name), [(n, picture_icon_image(icon_polygon(n, kind))) for n in (32, 16)])
    for name, kind in (('polygon.cur', 'new'), ('polygonadd.cur', 'add'), ('polygonsub.cur', 'subtract'),
                       ('polygonclose.cur', 'close')):
        write_mono_cursor(os.path.join(out, name), lambda x, y, k=kind: polygon_cursor_cell(x, y, k),
                          POLYGON_HOT_SPOT)

# ---- the brush tools' icons, 32x32 and 16x16: the paint brush (180), a round brush with a
# wet tip over a stroke of paint; the erasers (162), a tilted eraser block with a pink sleeve
# over a faded stroke ----

def icon_paint_tool(n):
    s = n / 32.0
    pic = Picture(n, n)
    stroke = segment(3 * s, 27 * s, 15 * s, 25 * s, 5.0 * s)
    pic.paint(stroke, (200, 60, 50))
    handle = segment(14 * s, 16 * s, 28 * s, 3 * s, 3.4 * s)
    pic.paint(grow(handle, 1.0), INK)
    pic.paint(handle, (186, 132, 74))
    ferrule = segment(11 * s, 19 * s, 15 * s, 15 * s, 4.4 * s)
    pic.paint(grow(ferrule, 1.0), INK)
    pic.paint(ferrule, (190, 196, 200))
    tip = polygon([(5 * s, 26 * s), (9 * s, 18 * s), (13 * s, 22 * s)])
    pic.paint(grow(tip, 0.8), INK)
    pic.paint(tip, (200, 60, 50))
    return pic


def icon_erase_tool(n):
    s = n / 32.0
    pic = Picture(n, n)
    pic.paint(segment(3 * s, 28 * s, 20 * s, 28 * s, 2.0 * s), (200, 206, 210))
    block = polygon([(4 * s, 20 * s), (16 * s, 8 * s), (27 * s, 16 * s), (15 * s, 28 * s)])
    pic.paint(grow(block, 1.0), INK)
    pic.paint(block, (238, 236, 232))
    sleeve = polygon([(10 * s, 14 * s), (16 * s, 8 * s), (27 * s, 16 * s), (21 * s, 22 * s)])
    pic.paint(sleeve, (222, 90, 160))
    return pic


def write_brush_tool_icons(out):
    write_icon_file(os.path.join(out, 'painttool.ico'),
                    [(n, picture_icon_image(icon_paint_tool(n))) for n in (32, 16)])
    write_icon_file(os.path.join(out, 'erasetool.ico'),
                    [(n, picture_icon_image(icon_erase_tool(n))) for n in (32, 16)])


# ---- the desaturate (265), smart-adjust (234), clone stamp (231) and inner-contour sampling
# (233) tools' icons at 32 and 16 (the smart adjust's mode buttons show the selection panel's
# add and subtract pictures, 175 and 176); cursors 232 (the clone stamp's source pick: a target) and 236 (the smart
# adjust's background pick: the dropper with a hollow square) ----

def brush_shapes(s):
    """A paint brush lying from the top right to the bottom left on a 32-unit square scaled by
    s: (handle, ferrule, bristles) as shapes."""
    def seg(ax, ay, bx, by, w):
        return segment(ax * s, ay * s, bx * s, by * s, w * s)
    handle = seg(29, 3, 18, 14, 3.4)
    ferrule = seg(18.5, 13.5, 14, 18, 5.0)
    bristles = union(seg(14, 18, 7.5, 24.5, 5.6), seg(8, 24, 4, 28, 3.0))
    return handle, ferrule, bristles


def paint_brush(pic, s, tip_colour):
    handle, ferrule, bristles = brush_shapes(s)
    pic.paint(grow(union(handle, ferrule, bristles), 1.0), SNOW)
    pic.paint(handle, WARM_DARK)
    pic.paint(grow(handle, -1.0), WARM)
    pic.paint(ferrule, (120, 130, 132))
    pic.paint(bristles, INK)
    pic.paint(grow(bristles, -1.0), tip_colour)


def icon_desat(n):
    """A brush over a swatch whose colour turns grey from left to right."""
    s = n / 32.0
    pic = Picture(n, n)
    swatch = rrect(8 * s, 2 * s, 30 * s, 24 * s, 2.5 * s)
    pic.paint(swatch, INK)
    pic.paint(grow(swatch, -1.0), lambda x, y: mix((214, 80, 60), (150, 150, 150), (x / s - 9) / 20))
    paint_brush(pic, s, (150, 150, 150))
    return pic


def icon_smart_adjust(n):
    """A brush between the two reference colours: the subject's warm and the backdrop's blue."""
    s = n / 32.0
    pic = Picture(n, n)
    for cx, cy, colour in ((9, 9, WARM), (24, 24, BACKDROP_BLUE)):
        dot = circle(cx * s, cy * s, 6.5 * s)
        pic.paint(dot, INK)
        pic.paint(grow(dot, -1.0), colour)
    paint_brush(pic, s, ACCENT_LIGHT)
    return pic


def icon_clone(n):
    """A small camera: the brush that copies what it was shown."""
    s = n / 32.0
    pic = Picture(n, n)
    body = rrect(2 * s, 9 * s, 30 * s, 27 * s, 3.0 * s)
    hump = rrect(10 * s, 5 * s, 20 * s, 11 * s, 1.5 * s)
    pic.paint(union(body, hump), INK)
    pic.paint(grow(union(body, hump), -1.0), (176, 186, 188))
    lens = circle(16 * s, 18 * s, 7.0 * s)
    pic.paint(lens, INK)
    pic.paint(grow(lens, -1.2), vertical(11 * s, (120, 170, 226), 25 * s, BACKDROP_BLUE))
    pic.paint(circle(14 * s, 16 * s, 1.8 * s), SNOW)
    pic.paint(circle(26 * s, 13 * s, 1.6 * s), CONTOUR)
    return pic


def icon_inject(n):
    """The inner contour with one pixel being added to it."""
    s = n / 32.0
    pic = Picture(n, n)
    contour = rrect(3 * s, 5 * s, 22 * s, 29 * s, 6 * s)
    pic.paint(ring(contour, max(1.4, 2.2 * s)), CONTOUR)
    plus = union(segment(24 * s, 3 * s, 24 * s, 15 * s, 3.0 * s), segment(18 * s, 9 * s, 30 * s, 9 * s, 3.0 * s))
    pic.paint(grow(plus, 1.0), SNOW)
    pic.paint(plus, ACCENT_DARK)
    pic.paint(rrect(11 * s, 15 * s, 15 * s, 19 * s), INK)
    return pic


CLONE_HOT_SPOT = (15, 15)  # the target's middle


def clone_pick_cell(x, y):
    """A ring with a cross through the middle, black edged in white."""
    cx, cy = x + 0.5, y + 0.5
    shape = union(ring(circle(15.5, 15.5, 7.0), 1.0), segment(15.5, 3, 15.5, 12, 1.0), segment(15.5, 19, 15.5, 28, 1.0),
                  segment(3, 15.5, 12, 15.5, 1.0), segment(19, 15.5, 28, 15.5, 1.0))
    d = shape(cx, cy)
    if d <= 0.0:
        return '#'
    if d <= 1.0:
        return 'w'
    return None


def back_pick_cell(x, y):
    """The pick cursor with a hollow square at the top left: the backdrop's colour."""
    cx, cy = x + 0.5, y + 0.5
    box = ring(rrect(2, 2, 11, 11), 1.4)
    d = box(cx, cy)
    if d <= 0.2:
        return '#'
    if d <= 1.2:
        return 'w'
    return pick_cursor_cell(x, y, False)


def write_retouch_tool_assets(out):
    for name, draw in (('tooldesat.ico', icon_desat), ('toolsmartadj.ico', icon_smart_adjust),
                       ('toolclone.ico', icon_clone), ('toolinject.ico', icon_inject)):
        write_icon_file(os.path.join(out, name), [(n, picture_icon_image(draw(n))) for n in (32, 16)])
    write_mono_cursor(os.path.join(out, 'clonepick.cur'), clone_pick_cell, CLONE_HOT_SPOT)
    write_mono_cursor(os.path.join(out, 'backpick.cur'), back_pick_cell, PICK_HOT_SPOT)


# ---- the zoom tool: icon 177 (a magnifying glass), the panel's 32x32 button icons 191 (zoom
# out: the glass with a minus), 192 (zoom in: with a plus) and 193 (pan: the hand); cursors 134
# (zoom in), 132 (zoom out) and 133 (pan, the hand cursor's shape) ----

def magnifier_shapes(s):
    """The glass on a 32-unit square scaled by s: (rim, lens, handle); the lens centre is at
    (13, 13)."""
    lens = circle(13 * s, 13 * s, 8.5 * s)
    rim = ring(lens, 2.6 * s)
    handle = segment(19.5 * s, 19.5 * s, 28 * s, 28 * s, 4.4 * s)
    return rim, lens, handle


def icon_magnifier(n, sign):
    """sign: None, '+' or '-' drawn in the lens."""
    s = n / 32.0
    pic = Picture(n, n)
    rim, lens, handle = magnifier_shapes(s)
    pic.paint(grow(lens, -1.0), (222, 238, 246))
    pic.paint(handle, ACCENT_DARK)
    pic.paint(rim, INK)
    if sign:
        bar = segment(9 * s, 13 * s, 17 * s, 13 * s, 2.4 * s)
        pic.paint(union(bar, segment(13 * s, 9 * s, 13 * s, 17 * s, 2.4 * s)) if sign == '+' else bar, INK)
    return pic


def icon_hand(n):
    pic = Picture(n, n)
    off = (n - 18) // 2
    for y in range(n):
        for x in range(n):
            c = hand_cell(x - off, y - off // 2 - 4) if x >= off and y >= off // 2 + 4 else None
            if c is not None:
                pic.paint(lambda px, py: -1.0, INK if c == '#' else SNOW, box=(x, y, x + 1, y + 1))
    return pic


ZOOM_HOT_SPOT = (13, 13)  # the lens centre


def zoom_cursor_cell(x, y, sign):
    cx, cy = x + 0.5, y + 0.5
    rim, lens, handle = magnifier_shapes(1.0)
    if sign:
        bar = segment(9, 13, 17, 13, 2.0)
        mark = union(bar, segment(13, 9, 13, 17, 2.0)) if sign == '+' else bar
        if mark(cx, cy) <= 0:
            return '#'
    if min(rim(cx, cy), handle(cx, cy)) <= 0.3:
        return '#'
    if lens(cx, cy) <= 0:
        return 'w'
    return None


def write_zoom_assets(out):
    write_icon_file(os.path.join(out, 'zoomtool.ico'),
                    [(n, picture_icon_image(icon_magnifier(n, None))) for n in (32, 16)])
    write_icon_rect(os.path.join(out, 'zoomoutbtn.ico'), icon_magnifier(32, '-'))
    write_icon_rect(os.path.join(out, 'zoominbtn.ico'), icon_magnifier(32, '+'))
    write_icon_rect(os.path.join(out, 'zoompanbtn.ico'), icon_hand(32))
    write_mono_cursor(os.path.join(out, 'zoomin.cur'), lambda x, y: zoom_cursor_cell(x, y, '+'), ZOOM_HOT_SPOT)
    write_mono_cursor(os.path.join(out, 'zoomout.cur'), lambda x, y: zoom_cursor_cell(x, y, '-'), ZOOM_HOT_SPOT)
    write_mono_cursor(os.path.join(out, 'zoompan.cur'), hand_cell, HOT_SPOT)


# ---- the text tool: icon 210 (a serif "T"), the text dialog's 16x16 button icons 215 (align
# left), 216 (centre), 217 (right), 218 (bold), 219 (italic), 220 (underline), 221 (smoothing),
# and cursor 222 (outside the text box while a text is edited: a cross with a small tick, a
# click there finishes the text) ----

def icon_text_tool(n):
    s = n / 32.0
    pic = Picture(n, n)
    pic.paint(rrect(3 * s, 3 * s, 29 * s, 29 * s, 4 * s), ACCENT_PALE)
    bar = union(segment(8 * s, 8 * s, 24 * s, 8 * s, 3.4 * s), segment(16 * s, 8 * s, 16 * s, 25 * s, 3.6 * s))
    feet = union(segment(12 * s, 25 * s, 20 * s, 25 * s, 2.4 * s), segment(8 * s, 8 * s, 8 * s, 11 * s, 2.4 * s),
                 segment(24 * s, 8 * s, 24 * s, 11 * s, 2.4 * s))
    pic.paint(union(bar, feet), INK)
    return pic


def icon_text_align(align):
    """Four lines of text, set left (-1), centred (0) or right (1)."""
    pic = Picture(16, 16)
    for i, w in enumerate((12, 8, 12, 6)):
        y = 3 + i * 3.3
        x0 = 2 if align < 0 else (14 - w if align > 0 else 8 - w / 2.0)
        pic.paint(segment(x0, y, x0 + w, y, 1.6), INK)
    return pic


def icon_text_style(kind):
    pic = Picture(16, 16)
    if kind == 'bold':
        stem = segment(5, 3, 5, 13, 2.8)
        bowls = union(ring(rrect(5, 3, 11, 8, 2.5), 1.4), ring(rrect(5, 8, 12, 13, 2.5), 1.4))
        pic.paint(union(stem, bowls), INK)
    elif kind == 'italic':
        pic.paint(union(segment(7, 13, 10, 3, 1.6), segment(7, 3, 12, 3, 1.4), segment(5, 13, 10, 13, 1.4)), INK)
    elif kind == 'underline':
        u = union(segment(4.5, 2.5, 4.5, 8.5, 1.5), segment(11.5, 2.5, 11.5, 8.5, 1.5), arc(8, 8.5, 3.5, 0, 180, 1.5))
        pic.paint(u, INK)
        pic.paint(segment(3, 14, 13, 14, 1.4), ACCENT_DARK)
    else:  # smoothing: a soft round stroke beside a hard stepped one
        pic.paint(segment(3, 13, 8, 3, 2.2), ACCENT_DARK, soft=2.0)
        for i in range(5):
            pic.paint(rrect(9 + i, 12 - 2 * i, 10 + i, 14 - 2 * i), INK)
    return pic


TEXT_HOT_SPOT = (7, 7)  # the cross's centre


def text_cursor_cell(x, y):
    cx, cy = x + 0.5, y + 0.5
    cross = union(segment(7.5, 0.5, 7.5, 15, 1.0), segment(0.5, 7.5, 15, 7.5, 1.0))
    tick = union(segment(14, 17, 17, 20, 1.3), segment(17, 20, 23, 13, 1.3))
    if cross(cx, cy) <= 0 or tick(cx, cy) <= 0:
        return '#'
    if grow(cross, 1.0)(cx, cy) <= 0 or grow(tick, 1.0)(cx, cy) <= 0:
        return 'w'
    return None


def write_text_tool_assets(out):
    write_icon_file(os.path.join(out, 'texttool.ico'),
                    [(n, picture_icon_image(icon_text_tool(n))) for n in (32, 16)])
    for name, align in (('textleft.ico', -1), ('textcentre.ico', 0), ('textright.ico', 1)):
        write_icon_rect(os.path.join(out, name), icon_text_align(align))
    for kind in ('bold', 'italic', 'underline', 'smooth'):
        write_icon_rect(os.path.join(out, 'text%s.ico' % kind), icon_text_style(kind))
    write_mono_cursor(os.path.join(out, 'textcommit.cur'), text_cursor_cell, TEXT_HOT_SPOT)


# ---- the crop tool: icon 149 (two crossing corner brackets), the panel's 16x16 apply icon 199
# (a tick), cursors 150 (the brackets, hot spot where they cross) and 187 (a turning arrow, for
# rotating a frame); a frame's move cursor is the hand, 133 ----

def crop_brackets(s):
    """The two brackets on a 32-unit square scaled by s."""
    w = 3.0 * s
    upper = union(segment(8 * s, 3 * s, 8 * s, 24 * s, w), segment(8 * s, 24 * s, 29 * s, 24 * s, w))
    lower = union(segment(3 * s, 8 * s, 24 * s, 8 * s, w), segment(24 * s, 8 * s, 24 * s, 29 * s, w))
    return upper, lower


def icon_crop(n):
    s = n / 32.0
    pic = Picture(n, n)
    upper, lower = crop_brackets(s)
    pic.paint(lower, ACCENT_DARK)
    pic.paint(upper, INK)
    return pic


def icon_apply(n):
    s = n / 16.0
    pic = Picture(n, n)
    pic.paint(union(segment(3 * s, 8.5 * s, 6.5 * s, 12 * s, 2.2 * s), segment(6.5 * s, 12 * s, 13 * s, 4 * s, 2.2 * s)),
              ACCENT_DARK)
    return pic


CROP_HOT_SPOT = (8, 8)  # where the brackets cross


def crop_cursor_cell(x, y):
    upper, lower = crop_brackets(0.75)
    cx, cy = x + 2.5, y + 2.5
    if min(upper(cx, cy), lower(cx, cy)) <= 0:
        return '#'
    if min(upper(cx, cy), lower(cx, cy)) <= 1.0:
        return 'w'
    return None


ROTATE_HOT_SPOT = (16, 16)


def rotate_cursor_cell(x, y):
    cx, cy = x + 0.5, y + 0.5
    arc = ring(circle(16, 16, 9), 2.0)
    # three quarters of the circle, open at the upper right, with an arrow head at the opening
    keep = lambda px, py: -1.0 if not (px > 16 and py < 16) else 1.0
    head = polygon([(16, 2), (23, 7), (16, 12)])
    shape = union(lambda px, py: max(arc(px, py), keep(px, py)), head)
    if shape(cx, cy) <= 0:
        return '#'
    if shape(cx, cy) <= 1.0:
        return 'w'
    return None


def write_crop_assets(out):
    write_icon_file(os.path.join(out, 'croptool.ico'), [(n, picture_icon_image(icon_crop(n))) for n in (32, 16)])
    write_icon_rect(os.path.join(out, 'cropapply.ico'), icon_apply(16))
    write_mono_cursor(os.path.join(out, 'crop.cur'), crop_cursor_cell, CROP_HOT_SPOT)
    write_mono_cursor(os.path.join(out, 'croprotate.cur'), rotate_cursor_cell, ROTATE_HOT_SPOT)
# ---- the move tool's icon (208): a four-headed arrow; the free transform tool's (189): a
# tilted square frame with handles at its corners and a curved arrow of the turn ----

def icon_move_tool(n):
    s = n / 32.0
    pic = Picture(n, n)
    c = 16 * s
    arms = union(segment(5 * s, c, 27 * s, c, 2.4 * s), segment(c, 5 * s, c, 27 * s, 2.4 * s))
    heads = union(polygon([(c, 1.5 * s), (c - 5 * s, 7 * s), (c + 5 * s, 7 * s)]),
                  polygon([(c, 30.5 * s), (c - 5 * s, 25 * s), (c + 5 * s, 25 * s)]),
                  polygon([(1.5 * s, c), (7 * s, c - 5 * s), (7 * s, c + 5 * s)]),
                  polygon([(30.5 * s, c), (25 * s, c - 5 * s), (25 * s, c + 5 * s)]))
    shape = union(arms, heads)
    pic.paint(grow(shape, 0.8), INK)
    pic.paint(shape, ACCENT_DARK)
    return pic


def icon_trans_tool(n):
    s = n / 32.0
    pic = Picture(n, n)
    corners = [(12 * s, 4 * s), (28 * s, 12 * s), (20 * s, 28 * s), (4 * s, 20 * s)]
    frame = union(*[segment(corners[i][0], corners[i][1], corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 1.4 * s)
                    for i in range(4)])
    pic.paint(polygon(corners), (214, 226, 232))
    pic.paint(frame, INK)
    for (x, y) in corners:
        pic.paint(grow(circle(x, y, 2.2 * s), 0.6), INK)
        pic.paint(circle(x, y, 2.2 * s), WARM)
    pic.paint(circle(16 * s, 16 * s, 1.8 * s), ACCENT_DARK)
    return pic


def write_move_trans_icons(out):
    write_icon_file(os.path.join(out, 'movetool.ico'), [(n, picture_icon_image(icon_move_tool(n))) for n in (32, 16)])
    write_icon_file(os.path.join(out, 'transtool.ico'), [(n, picture_icon_image(icon_trans_tool(n))) for n in (32, 16)])


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make-assets.py OUTPUT_FOLDER')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_icon(os.path.join(out, 'fennlight.ico'))
    write_cursor(os.path.join(out, 'hand.cur'))
    write_toolbar(os.path.join(out, 'toolbar.bmp'))
    write_skin(out)
    # the save-and-export dialog's icons
    write_save_icons(out)

    # the selection bar's icons
    write_selbar_icons(out)

    # the side-panel stack's caption icons
    write_pane_icons(out)

    # the tool box's buttons
    write_toolbox_icons(out)

    # the workspace's hide button
    write_panel_icons(out)

    # the background picker's icon and cursors
    write_picker_assets(out)

    # the single-colour pane's level markers
    write_level_markers(out)

    # the after-open wizard's icons
    write_after_open_icons(out)

    # the layer and history panes' icons
    write_layer_pane_icons(out)

    # the selection tools' icons, their panel's buttons and their cursors
    write_selection_assets(out)

    # the magic wand's icon and cursors
    write_magic_wand_assets(out)

    # the polygon tools' icons and cursors
    write_polygon_assets(out)

    # the desaturate, smart-adjust, clone stamp and inner-contour sampling tools
    write_retouch_tool_assets(out)

    # the brush tools' icons
    write_brush_tool_icons(out)

    # the zoom tool's icon, cursors and panel buttons
    write_zoom_assets(out)

    # the text tool's icon, its dialog's button icons and its cursor
    write_text_tool_assets(out)

    # the crop tool's icons and cursors
    write_crop_assets(out)

    # the move and free transform tools' icons
    write_move_trans_icons(out)


if __name__ == '__main__':
    main()
